/*
 * Edits one content of the pool in a modal dialog. edit() loads the pool's current record, or
 * blank fields for a new one, into the name field and the memo, and accept() posts them through
 * saveContent only when something changed or the target is new. The flags loading_ and modified_
 * work together: loading_ masks the memo's textChanged while edit() fills it, and user edits,
 * imports and inserted pictures set modified_. The memo's popup adds a picture entry whose chooser
 * is one function shared by all editors and replaced through setPictureChooser.
 */
#include "catalogue/content_forms/content_edit_form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {

// A function-local static, so one chooser serves every editor; while it is empty, addPicture falls
// back to the file dialog.
TContentEditForm::PictureChooser& pictureChooser() {
  static TContentEditForm::PictureChooser chooser;
  return chooser;
}

QString linesToText(const std::vector<std::string>& lines) { return toQString(joinLines(lines, "\n")); }

// Empty text yields no lines at all, so a cleared memo posts an empty line list whatever
// splitLines does with empty input.
std::vector<std::string> textToLines(const QString& text) {
  if (text.isEmpty()) return {};
  return splitLines(fromQString(text));
}

}  // namespace

TContentEditForm::TContentEditForm(Tdm& tdm, QWidget* parent) : QDialog(parent), tdm_(tdm) {
  setObjectName("TContentEditForm");
  setWindowTitle(QStringLiteral("Content editieren"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Content editieren"), this);
  QFont font = heading->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.4);
  heading->setFont(font);
  layout->addWidget(heading);

  name_ = new QLineEdit(this);
  name_->setObjectName("edName");
  name_->setMaxLength(64);
  auto* nameLabel = new QLabel(QStringLiteral("Content Name:"), this);
  nameLabel->setBuddy(name_);
  layout->addWidget(nameLabel);
  layout->addWidget(name_);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("memoText");
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* memoLabel = new QLabel(QStringLiteral("Inhalt:"), this);
  memoLabel->setBuddy(memo_);
  layout->addWidget(memoLabel);
  layout->addWidget(memo_, 1);

  auto* buttons = new QHBoxLayout;
  importButton_ = new QPushButton(QStringLiteral("&Importieren..."), this);
  importButton_->setObjectName("btnImport");
  exportButton_ = new QPushButton(QStringLiteral("&Exportieren..."), this);
  exportButton_->setObjectName("btnExport");
  okButton_ = new QPushButton(QStringLiteral("Ok"), this);
  okButton_->setObjectName("btnOk");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnCancel");
  buttons->addWidget(importButton_);
  buttons->addWidget(exportButton_);
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);

  connect(okButton_, &QPushButton::clicked, this, &TContentEditForm::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &TContentEditForm::reject);
  connect(importButton_, &QPushButton::clicked, this, &TContentEditForm::importText);
  connect(exportButton_, &QPushButton::clicked, this, &TContentEditForm::exportText);
  connect(memo_, &QPlainTextEdit::customContextMenuRequested, this, &TContentEditForm::showMemoMenu);
  // textEdited fires only for user typing, not for setText, so the name needs no loading_ check.
  // The memo's textChanged does fire for setPlainText, so it needs one.
  connect(name_, &QLineEdit::textEdited, this, [this] { modified_ = true; });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) modified_ = true;
  });
  resize(560, 440);
}

void TContentEditForm::setPictureChooser(PictureChooser chooser) { pictureChooser() = std::move(chooser); }

bool TContentEditForm::edit(ContentTarget target) {
  Table& pool = tdm_.ContentPool;
  // An empty pool has no current record to edit, so Current falls back to New. For example,
  // edit(Current) on an empty pool shows blank fields and appends on Ok.
  target_ = target == ContentTarget::New || pool.isEmpty() ? ContentTarget::New : ContentTarget::Current;
  loading_ = true;
  if (target_ == ContentTarget::New) {
    name_->clear();
    memo_->clear();
  } else {
    name_->setText(toQString(pool["Name"].asString()));
    memo_->setPlainText(linesToText(pool["Text"].lines()));
  }
  loading_ = false;
  // Reset after filling, so the editor starts unmodified and Ok on an untouched existing content
  // posts nothing.
  modified_ = false;
  name_->setFocus();
  return QDialog::exec() == QDialog::Accepted;
}

bool TContentEditForm::exec(Tdm& tdm, ContentTarget target, QWidget* parent) {
  TContentEditForm form(tdm, parent);
  return form.edit(target);
}

void TContentEditForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the frame on the primary screen's available area on every show; without a primary
  // screen the position is left as it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  name_->setFocus();
}

void TContentEditForm::accept() {
  // An unchanged content has nothing to post; a new one is posted even when empty.
  if (modified_ || target_ == ContentTarget::New) {
    // A refused save, such as a duplicate name or a table error already reported by saveContent,
    // keeps the dialog open with the name focused.
    if (!saveContent(tdm_.ContentPool, target_, fromQString(name_->text()), textToLines(memo_->toPlainText()))) {
      name_->setFocus();
      return;
    }
  }
  modified_ = false;
  QDialog::accept();
}

void TContentEditForm::importText() {
  const auto lines = importContentText();
  // nullopt covers both a cancelled dialog and a read error, which importContentText has already
  // shown.
  if (!lines) return;
  memo_->setPlainText(linesToText(*lines));
  modified_ = true;
}

void TContentEditForm::exportText() { exportContentText(textToLines(memo_->toPlainText())); }

void TContentEditForm::addPicture() {
  const auto picture = pictureChooser() ? pictureChooser()(this) : chooseContentPicture(appFolders());
  if (!picture) return;
  const QString text = toQString(contentImageText(appFolders(), *picture));
  QTextCursor cursor = memo_->textCursor();
  const int start = cursor.selectionStart();
  cursor.insertText(text);  // replaces the selection
  // Reselects the inserted tag with the anchor at its start: a 30-character tag inserted at
  // position 10 leaves 10 to 40 selected.
  cursor.setPosition(start);
  cursor.setPosition(start + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
  memo_->setTextCursor(cursor);
  modified_ = true;
}

void TContentEditForm::showMemoMenu(const QPoint& position) {
  // The standard menu is created for each request and belongs to the caller, hence the delete
  // after the modal exec returns.
  QMenu* menu = memo_->createStandardContextMenu(position);
  menu->setObjectName("pmContentText");
  menu->addSeparator();
  QAction* picture = menu->addAction(QStringLiteral("Bild hinzufügen..."));
  picture->setObjectName("miAddPicture");
  connect(picture, &QAction::triggered, this, &TContentEditForm::addPicture);
  menu->exec(memo_->viewport()->mapToGlobal(position));
  delete menu;
}

}  // namespace quarvel
