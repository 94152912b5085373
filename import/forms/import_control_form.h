// Timportcontrol, the progress window of the text import ("Datenimport"): a text line, a
// bar, and at the same place "Abbrechen" while the run works or "OK" after it ended.
//
// States: hidden -> start() shown with "Abbrechen" -> finish() "OK" shown -> "OK" or a
// confirmed "Abbrechen" hides it.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quarvel {

struct ImportProgress;

class Timportcontrol : public QDialog {
  Q_OBJECT

 public:
  explicit Timportcontrol(QWidget* parent = nullptr);

  // Shown for a run; a confirmed "Abbrechen" sets the run's stop request.
  void start(ImportProgress& progress);
  void setText(const std::string& text);
  // The run ended: "OK" instead of "Abbrechen".
  void finish();

  QLabel* textLine() const { return text_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* okButton() const { return okButton_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void cancelClicked();

  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancelButton_;
  QPushButton* okButton_;
  ImportProgress* progress_ = nullptr;
};

}  // namespace quarvel
