// The diagnostic log window "Debug": shows BuildLog's lines; "OK" hides it, "Löschen"
// clears the log. Shown only when the user presses Ctrl+Shift+D in the main window.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class TBuildLogForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBuildLogForm(QWidget* parent = nullptr);
  ~TBuildLogForm() override;

  QPlainTextEdit* text() const { return text_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* clearButton() const { return clearButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Appends the lines added since the last refresh, or starts over after a clear.
  void refresh();

  QPlainTextEdit* text_;
  QPushButton* okButton_;
  QPushButton* clearButton_;
  size_t shownLines_ = 0;
};

}  // namespace quarvel
