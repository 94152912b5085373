/*
 * Asks for the FTP password of a single run. ask() empties and focuses the field, runs the dialog
 * modally and, only when it closes with Ok, hands back the text converted by fromQString. ask()
 * then empties the field again. The overridden reject() empties it as well, so no typed password
 * stays in the widget between runs. A proxy style sets the echo character for the field.
 */
#include "publish/forms/password_form.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/qt_text.h"

namespace quarvel {

namespace {

// Each typed character shows as "*", whatever the platform style would draw.
class StarEchoStyle : public QProxyStyle {
 public:
  // Only two hints change: the mask character becomes '*', and a mask delay of 0 stops the last
  // typed character from showing briefly. Every other hint comes from the platform style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

TPasswordForm::TPasswordForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TPasswordForm");
  setWindowTitle(QStringLiteral("FTP Passwort"));
  auto* group = new QGroupBox(QStringLiteral("Passwort eingeben"), this);
  auto* text = new QLabel(QStringLiteral("Sie haben in den Einstellungen kein FTP Passwort für die Datenübertragung "
                                         "auf Ihren Web Server festgelegt. Bitte geben Sie jetzt das FTP Passwort "
                                         "ein. Das FTP Passwort wird nicht auf Ihrem Rechner gespeichert."),
                          group);
  text->setWordWrap(true);
  field_ = new QLineEdit(group);
  field_->setObjectName("edPassword");
  field_->setEchoMode(QLineEdit::Password);
  auto* style = new StarEchoStyle;
  // setStyle() does not take ownership, so the field becomes the style's parent and deletes it.
  style->setParent(field_);
  field_->setStyle(style);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(text);
  groupLayout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Rejected goes to the overridden reject(), so Abbrechen and Escape both empty the field.
  connect(buttons, &QDialogButtonBox::rejected, this, &TPasswordForm::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // With a fixed width, the word-wrapped explanation decides the height.
  setFixedWidth(420);
}

bool TPasswordForm::ask(std::string& password) {
  field_->clear();
  field_->setFocus();
  const bool ok = exec() == QDialog::Accepted;
  // On cancel the caller's string is left as it was.
  if (ok) password = fromQString(field_->text());
  // Used for this run only: nothing stays in the window.
  field_->clear();
  return ok;
}

void TPasswordForm::reject() {
  field_->clear();
  QDialog::reject();
}

}  // namespace quarvel
