// The editor of the VAT rate list ("Umsatzstersätze"), opened from the settings window.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class TVatRateEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TVatRateEditForm(QWidget* parent = nullptr);

  // One rate per line (Windows-1252).
  void setRates(const std::vector<std::string>& rates);
  std::vector<std::string> rates() const;

  // Shows the editor modally on `rates`; true and the checked list in `rates` when it
  // was closed with "OK", false and `rates` unchanged otherwise.
  bool edit(std::vector<std::string>& rates);

  QPlainTextEdit* memo() const { return memo_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 public slots:
  // Closes with "OK" only when every line is a number; else names the first bad line.
  void accept() override;

 private:
  QPlainTextEdit* memo_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace quarvel
