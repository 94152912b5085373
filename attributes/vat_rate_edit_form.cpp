/*
 * A modal dialog edits the VAT rate list, one rate per line in a plain text editor, under an
 * explanation and a bold warning. edit fills the editor with the caller's rates, runs the dialog,
 * and copies the editor's lines back only when it was accepted. accept checks the lines with
 * checkVatRateLines and puts the checked lines back into the editor, even when one fails. It
 * closes only when every line is a number; otherwise it shows the message for the first bad line
 * and stays open.
 */
#include "attributes/vat_rate_edit_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "attributes/vat_rates.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

TVatRateEditForm::TVatRateEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TVatRateEditForm");
  setWindowTitle(QStringLiteral("Umsatzstersätze"));
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(QStringLiteral("Geben Sie hier die Liste der in Ihrem Shop verwendeteten\n"
                                                "Umsatzsteuersätze ein. Der erste Wert in der Liste ist der\n"
                                                "Standardwert, der für jeden neuen Datensatz verwendet wird."),
                                 this);
  auto* warning = new QLabel(QStringLiteral("Eine Änderung wirkt sich unmittelbar auf alle Artikel aus!"), this);
  QFont bold = warning->font();
  bold.setBold(true);
  warning->setFont(bold);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("memo");
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(explanation);
  layout->addWidget(warning);
  layout->addWidget(memo_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName("btnOK");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnCancel");
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &TVatRateEditForm::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &TVatRateEditForm::reject);
  resize(380, 300);
}

void TVatRateEditForm::setRates(const std::vector<std::string>& rates) {
  QStringList lines;
  for (const auto& rate : rates) lines << toQString(rate);
  // Joined with a bare "\n"; rates() splits the editor text again when reading.
  memo_->setPlainText(lines.join('\n'));
}

std::vector<std::string> TVatRateEditForm::rates() const {
  const QString text = memo_->toPlainText();
  // An empty editor gives an empty list and never reaches splitLines.
  if (text.isEmpty()) return {};
  return splitLines(fromQString(text));
}

bool TVatRateEditForm::edit(std::vector<std::string>& rates) {
  setRates(rates);
  memo_->setFocus();
  if (exec() != QDialog::Accepted) return false;
  // This is read after accept has put the checked lines into the editor, so the caller gets them
  // without empty lines and with "," for ".". For example, "19.0", "" and "7" come back as "19,0"
  // and "7".
  rates = this->rates();
  return true;
}

void TVatRateEditForm::accept() {
  const VatRateListCheck check = checkVatRateLines(rates());
  // Lines above a bad one keep their conversion, as the user sees them.
  setRates(check.lines);
  // On a bad line the message is shown and focus returns to the editor. The dialog stays open with
  // the lines above the bad one already converted.
  if (!check.ok()) {
    showInformation(check.message);
    memo_->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace quarvel
