/*
 * Shows the BuildLog's lines in a non-modal dialog. The constructor registers an observer that
 * refreshes the text only while the dialog is visible. showEvent catches up on anything logged
 * while the dialog was hidden. The destructor removes the observer, so the log stops calling into
 * the window once it is gone.
 */
#include "app/build_log_form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/build_log.h"
#include "core/qt_text.h"

namespace quarvel {

TBuildLogForm::TBuildLogForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TBuildLogForm");
  setWindowTitle(QStringLiteral("Debug"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("memoLog");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFont("DejaVu Sans Mono", 9));
  layout->addWidget(text_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  clearButton_ = new QPushButton(QStringLiteral("Löschen"), this);
  buttons->addWidget(okButton_);
  buttons->addWidget(clearButton_);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::hide);
  connect(clearButton_, &QPushButton::clicked, this, [] { BuildLog::instance().clear(); });
  BuildLog::instance().setObserver([this] {
    if (isVisible()) refresh();
  });
  resize(640, 400);
}

TBuildLogForm::~TBuildLogForm() { BuildLog::instance().setObserver(nullptr); }

void TBuildLogForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  refresh();
}

void TBuildLogForm::refresh() {
  const auto& lines = BuildLog::instance().lines();
  if (lines.size() < shownLines_) {
    text_->clear();
    shownLines_ = 0;
  }
  for (; shownLines_ < lines.size(); ++shownLines_) text_->appendPlainText(toQString(lines[shownLines_]));
}

}  // namespace quarvel
