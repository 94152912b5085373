/*
 * A modal dialog shows one attribute list file as plain text and writes the edited lines back on
 * "OK". editFile stores the path, fills the editor from readAttributeListFile and runs the dialog.
 * accept, which "OK" calls, writes to that stored path, so editFile must have set it before the
 * dialog can be accepted. "Laden..." only replaces the editor's text with another file's lines,
 * and the list file changes only when "OK" succeeds.
 */
#include "attributes/text_edit_form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "attributes/attribute_lists.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {
// Joined with a bare "\n", because the editor holds plain line feeds; writeAttributeListFile
// writes the lines back with CR LF.
QString linesToText(const std::vector<std::string>& lines) { return toQString(joinLines(lines, "\n")); }
}  // namespace

TTextEdit::TTextEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("TTextEdit");
  setWindowTitle(QStringLiteral("Attributliste editieren"));
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("memoText");
  // Without wrapping, each editor line stays one list value on screen.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(memo_, 1);
  auto* buttons = new QHBoxLayout;
  loadButton_ = new QPushButton(QStringLiteral("Laden..."), this);
  loadButton_->setObjectName("btnLoad");
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName("btnOK");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnCancel");
  buttons->addWidget(loadButton_);
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);
  connect(loadButton_, &QPushButton::clicked, this, &TTextEdit::loadText);
  connect(okButton_, &QPushButton::clicked, this, &TTextEdit::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &TTextEdit::reject);
  resize(360, 420);
}

bool TTextEdit::editFile(const std::string& path) {
  path_ = path;
  memo_->setPlainText(linesToText(readAttributeListFile(path)));
  memo_->setFocus();
  // exec blocks until accept or reject. It gives true only when accept reached QDialog::accept,
  // which happens only after a successful write.
  return exec() == QDialog::Accepted;
}

void TTextEdit::loadText() {
  if (const auto lines = loadAttributeListText()) memo_->setPlainText(linesToText(*lines));
}

void TTextEdit::accept() {
  const QString text = memo_->toPlainText();
  // An empty editor becomes an empty list without going through splitLines, so the file is written
  // with no lines.
  const std::vector<std::string> lines = text.isEmpty() ? std::vector<std::string>{} : splitLines(fromQString(text));
  // The dialog stays open after a failed write: writeAttributeListFile has already shown its
  // message, and the user's text is kept.
  if (!writeAttributeListFile(path_, lines)) return;
  QDialog::accept();
}

}  // namespace quarvel
