// The plain-text editor "Attributliste editieren" for a whole attribute list file.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class TTextEdit : public QDialog {
  Q_OBJECT

 public:
  explicit TTextEdit(QWidget* parent = nullptr);

  // Shows the file's content (empty when it cannot be read) modally; true when "OK"
  // wrote the text back to the file.
  bool editFile(const std::string& path);

  QPlainTextEdit* memo() const { return memo_; }
  QPushButton* loadButton() const { return loadButton_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 public slots:
  void accept() override;  // "OK": writes the lines; stays open when that fails
  void loadText();         // "Laden..."

 private:
  std::string path_;
  QPlainTextEdit* memo_;
  QPushButton* loadButton_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace quarvel
