// The password window "FTP Passwort": asks for the FTP password of one run when the
// settings hold none. The password is never stored.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace quarvel {

class TPasswordForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPasswordForm(QWidget* parent = nullptr);

  // Shows the window modally with the field emptied; true and the text (Windows-1252)
  // when it was closed with "Ok". The field is emptied again either way.
  bool ask(std::string& password);

  QLineEdit* field() const { return field_; }

 public slots:
  void reject() override;  // "Abbrechen" empties the field

 private:
  QLineEdit* field_;
};

}  // namespace quarvel
