/*
 * Shows the shared import message log in a list: the constructor copies the lines already logged,
 * then hooks the log's onAdded callback so each new line is appended and scrolled into view, and
 * the destructor clears that hook so the log does not call into a destroyed window.
 */
#include "import/forms/message_log_form.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/qt_text.h"
#include "import/import_run.h"

namespace quarvel {

TMeld::TMeld(QWidget* parent) : QDialog(parent) {
  setObjectName("TMeld");
  setWindowTitle(QStringLiteral("System-Meldungen"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("lbMeldungen");
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  closeButton_ = new QPushButton(QStringLiteral("Schließen"), this);
  closeButton_->setObjectName("btnClose");
  closeButton_->setDefault(true);
  buttons->addWidget(closeButton_);
  layout->addLayout(buttons);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
  resize(440, 260);

  ImportMessageLog& log = importMessageLog();
  for (const auto& line : log.lines()) list_->addItem(toQString(line));
  // The log holds a single callback, so a second TMeld replaces this one, and destroying either
  // window clears it for both.
  log.onAdded = [this](const std::string& line) {
    list_->addItem(toQString(line));
    list_->scrollToBottom();
  };
}

TMeld::~TMeld() { importMessageLog().onAdded = nullptr; }

}  // namespace quarvel
