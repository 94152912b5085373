// The progress window of the build run, captioned "Status": what the run is doing, the
// file it works on, the pieces written so far, a bar, and "Abbrechen" (also Esc).
#pragma once

#include <QDialog>

#include "generator/shop_build.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quarvel {

class TStatusForm : public QDialog, public BuildProgressView {
  Q_OBJECT

 public:
  explicit TStatusForm(QWidget* parent = nullptr);

  // BuildProgressView
  void showProgress(bool* abortRequested) override;
  void setCancelEnabled(bool enabled) override;
  void setStatusLine(const std::string& text) override;
  void setFileLine(const std::string& text) override;
  void setLineTotal(long long pieces) override;
  void setProgressMaximum(int maximum) override;
  void setProgressPosition(int position) override;
  void startCloseTimer() override;
  void detach() override { abortRequested_ = nullptr; }

  QLabel* statusLine() const { return status_; }
  QLabel* fileLine() const { return file_; }
  QLabel* lineTotal() const { return total_; }
  QProgressBar* progressBar() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }
  QTimer* closeTimer() const { return timer_; }

 public slots:
  void cancelClicked();  // "Abbrechen"

 protected:
  void reject() override;  // Esc

 private:
  QLabel* status_;
  QLabel* file_;
  QLabel* total_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  QTimer* timer_;
  bool* abortRequested_ = nullptr;
};

}  // namespace quarvel
