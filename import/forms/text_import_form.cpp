/*
 * Implements the text import settings window, which works on its own copy of TextImportSettings.
 * edit() copies the caller's settings in, fills the boxes, the preview and the column list, runs
 * the window modally and copies the result back only when it is accepted. Each user edit to the
 * delimiter, code, header or encoding goes straight to the copy through its setters and redraws
 * the views that depend on it. A delimiter or code that the setter refuses is reported with the
 * setter's own message.
 */
#include "import/forms/text_import_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/qt_text.h"

namespace quarvel {

TfrmTextImport::TfrmTextImport(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmTextImport");
  setWindowTitle(QStringLiteral("Einstellungen für Textimport"));

  auto* layout = new QVBoxLayout(this);
  auto* contentLabel = new QLabel(QStringLiteral("Textinhalt:"), this);
  memoText_ = new QPlainTextEdit(this);
  memoText_->setObjectName("memoText");
  memoText_->setReadOnly(true);
  memoText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A fixed-width font keeps the characters of the preview lines aligned with one another.
  memoText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  contentLabel->setBuddy(memoText_);
  layout->addWidget(contentLabel);
  layout->addWidget(memoText_, 1);

  auto* lower = new QHBoxLayout;
  auto* namesColumn = new QVBoxLayout;
  auto* namesLabel = new QLabel(QStringLiteral("Spaltennamen"), this);
  lbColumnNames_ = new QListWidget(this);
  lbColumnNames_->setObjectName("lbColumnNames");
  namesLabel->setBuddy(lbColumnNames_);
  namesColumn->addWidget(namesLabel);
  namesColumn->addWidget(lbColumnNames_);
  lower->addLayout(namesColumn, 1);

  auto* group = new QGroupBox(QStringLiteral("Einstellungen"), this);
  group->setObjectName("gbEinstellungen");
  auto* form = new QFormLayout(group);
  edDelimiter_ = new QLineEdit(group);
  edDelimiter_->setObjectName("edDelimiter");
  edDelimiter_->setMaximumWidth(60);
  edASCII_ = new QLineEdit(group);
  edASCII_->setObjectName("edASCII");
  edASCII_->setMaximumWidth(60);
  cbxEncoding_ = new QComboBox(group);
  cbxEncoding_->setObjectName("cbxEncoding");
  cbxEncoding_->addItem(QStringLiteral("Windows-1252 (ANSI)"));
  cbxEncoding_->addItem(QStringLiteral("UTF-8"));
  cbxColumnHeader_ = new QCheckBox(QStringLiteral("Feldnamen in erster &Zeile"), group);
  cbxColumnHeader_->setObjectName("cbxColumnHeader");
  form->addRow(QStringLiteral("&Feldbegrenzer:"), edDelimiter_);
  form->addRow(QStringLiteral("&ACSII-Wert:"), edASCII_);
  form->addRow(QStringLiteral("Zeichensatz:"), cbxEncoding_);
  form->addRow(cbxColumnHeader_);
  lower->addWidget(group, 1);
  layout->addLayout(lower);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  okButton_ = new QPushButton(QStringLiteral("Ok"), this);
  okButton_->setObjectName("btnOk");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnAbbrechen");
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);

  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  // Only the user's own edits: the boxes are also filled from the settings.
  connect(edDelimiter_, &QLineEdit::textEdited, this, &TfrmTextImport::delimiterEdited);
  connect(edASCII_, &QLineEdit::textEdited, this, &TfrmTextImport::asciiEdited);
  // clicked, unlike toggled, is not emitted by setChecked in showSettings, so filling the box does
  // not write back into the settings.
  connect(cbxColumnHeader_, &QCheckBox::clicked, this, [this](bool on) {
    settings_.setColumnHeader(on);
    showColumnNames();
  });
  // activated fires only on the user's choice, not on setCurrentIndex. Index 1 is the UTF-8 entry,
  // added second; any other index means Windows-1252. The encoding changes how the file's bytes
  // are decoded, so both the preview and the column names are redrawn.
  connect(cbxEncoding_, &QComboBox::activated, this, [this](int index) {
    settings_.setEncoding(index == 1 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
    showPreview();
    showColumnNames();
  });
  resize(620, 520);
}

bool TfrmTextImport::edit(TextImportSettings& settings) {
  // The window edits this copy, so the caller's settings stay as they were until acceptance.
  settings_ = settings;
  showSettings();
  showPreview();
  showColumnNames();
  okButton_->setFocus();
  // Closing the window or pressing Escape also counts as rejection and returns false.
  if (exec() != QDialog::Accepted) return false;
  settings = settings_;
  return true;
}

void TfrmTextImport::showSettings() {
  edDelimiter_->setText(toQString(settings_.delimiter()));
  edASCII_->setText(toQString(settings_.asciiCode()));
  cbxColumnHeader_->setChecked(settings_.columnHeader());
  cbxEncoding_->setCurrentIndex(settings_.encoding() == TextEncoding::Utf8 ? 1 : 0);
}

void TfrmTextImport::showPreview() {
  QStringList lines;
  for (const auto& line : settings_.previewLines()) lines << toQString(line);
  memoText_->setPlainText(lines.join('\n'));
}

void TfrmTextImport::showColumnNames() {
  lbColumnNames_->clear();
  for (const auto& name : settings_.columnNames()) lbColumnNames_->addItem(toQString(name));
}

void TfrmTextImport::delimiterEdited(const QString& text) {
  // setDelimiter returns a message when it refuses the text; the box is then reset to the
  // delimiter the copy still holds.
  if (const auto refused = settings_.setDelimiter(fromQString(text))) {
    showInformation(*refused);
    edDelimiter_->setText(toQString(settings_.delimiter()));
    return;
  }
  // Delimiter and code are two views of one value, so the code box is rewritten from the settings
  // and the column names are split again.
  edASCII_->setText(toQString(settings_.asciiCode()));
  showColumnNames();
}

void TfrmTextImport::asciiEdited(const QString& text) {
  // Unlike a refused delimiter, a refused code leaves the typed text in the box, and neither the
  // delimiter box nor the column list is redrawn.
  if (const auto refused = settings_.setAsciiCode(fromQString(text))) {
    showError(*refused);
    return;
  }
  // setText does not emit textEdited, so rewriting the delimiter box does not re-enter
  // delimiterEdited.
  edDelimiter_->setText(toQString(settings_.delimiter()));
  showColumnNames();
}

}  // namespace quarvel
