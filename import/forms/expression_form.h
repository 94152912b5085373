// TfrmEditAusdruck, "Ausdruck bearbeiten": the source of one assignment row as an
// expression over the columns, checked by evaluating it once before it is taken.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class TfrmEditAusdruck : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmEditAusdruck(QWidget* parent = nullptr);

  // Shows the dialog modally for the row with this target label and expression. "Ok"
  // hands the text to `accepts`, which takes it into the row or says why not; the dialog
  // closes only when it was taken, so a faulty expression can be corrected. Returns true
  // when the row changed.
  bool edit(const std::string& targetLabel, const std::string& expression,
            std::function<bool(const std::string&)> accepts);

  QLabel* targetLabel() const { return target_; }
  QPlainTextEdit* expressionBox() const { return memo_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* helpButton() const { return helpButton_; }

 public slots:
  void accept() override;

 private:
  QLabel* target_;
  QPlainTextEdit* memo_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* helpButton_;
  std::function<bool(const std::string&)> accepts_;
};

}  // namespace quarvel
