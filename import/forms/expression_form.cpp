/*
 * Builds the modal expression editor: explanation lines with a bold line for the target field, a
 * text box for the expression, and Ok, Abbruch and Hilfe buttons. edit() fills in the target and
 * the expression, keeps the caller's check in accepts_ and runs exec(). On Ok, accept() turns the
 * box's line breaks back into CR LF and passes the text to the check, closing the dialog only when
 * the check takes it. accepts_ is emptied once exec() returns, so whatever the check captured is
 * not held past the call.
 */
#include "import/forms/expression_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/qt_text.h"

namespace quarvel {

TfrmEditAusdruck::TfrmEditAusdruck(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmEditAusdruck");
  setWindowTitle(QStringLiteral("Ausdruck bearbeiten"));
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QVBoxLayout;
  explanation->setSpacing(1);
  auto line = [&](const QString& text) {
    auto* label = new QLabel(text, this);
    explanation->addWidget(label);
    return label;
  };
  line(QStringLiteral("Geben Sie hier einen Zeichenkettenausdruck an,"));
  line(QStringLiteral("mit dem bestimmt wird, wie die Daten für das Zielfeld"));
  // The third explanation line is left empty here; edit() writes the target label into it on each
  // call.
  target_ = line({});
  target_->setObjectName("lblZielfeld");
  QFont bold = target_->font();
  bold.setBold(true);
  target_->setFont(bold);
  line(QStringLiteral("zusammengesetz werden soll, z.B:"));
  line(QStringLiteral("Kategorie+'|'+Warengruppe"));
  layout->addLayout(explanation);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("memoAusdruck");
  // Tab moves the focus instead of typing a tab character into the expression.
  memo_->setTabChangesFocus(true);
  layout->addWidget(memo_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  okButton_ = new QPushButton(QStringLiteral("Ok"), this);
  okButton_->setObjectName("btnOk");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbruch"), this);
  cancelButton_->setObjectName("btnAbbruch");
  helpButton_ = new QPushButton(QStringLiteral("Hilfe"), this);
  helpButton_->setObjectName("btnHilfe");
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(helpButton_);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &TfrmEditAusdruck::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 300);
}

bool TfrmEditAusdruck::edit(const std::string& targetLabel, const std::string& expression,
                            std::function<bool(const std::string&)> accepts) {
  target_->setText(toQString(targetLabel));
  QString text = toQString(expression);
  // The box uses only LF; for example "A+\r\nB" shows as "A+\nB", and accept() turns it back into
  // "A+\r\nB".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memo_->setPlainText(text);
  memo_->selectAll();
  memo_->setFocus();
  accepts_ = std::move(accepts);
  // Only a close through accept(), which happens only after the check has taken the text, counts
  // as a change; Abbruch or closing the window returns false.
  const bool changed = exec() == QDialog::Accepted;
  accepts_ = nullptr;
  return changed;
}

void TfrmEditAusdruck::accept() {
  // A line break typed in the box is a CR LF in the import's texts.
  std::string text = fromQString(memo_->toPlainText());
  std::string expression;
  for (char c : text) {
    if (c == '\n') expression += '\r';
    expression += c;
  }
  // With no check set, any text is taken; a rejected text keeps the dialog open with the focus
  // back in the box so it can be corrected.
  if (accepts_ && !accepts_(expression)) {
    memo_->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace quarvel
