// The splash window: borderless, centred, always on top; a picture with the line
// "Version " + ProgramVersion. At start-up it closes itself after 4000 ms; shown again
// by "&Über..." it stays until its picture is clicked or the application is minimized.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace quarvel {

class TSplashForm : public QWidget {
  Q_OBJECT

 public:
  explicit TSplashForm(QWidget* parent = nullptr);

  enum class Closing { AfterTimeout, OnClickOnly };
  void showSplash(Closing closing);
  QLabel* versionLabel() const { return version_; }
  QLabel* picture() const { return picture_; }
  bool timerActive() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* picture_;
  QLabel* version_;
  QTimer* timer_;
};

}  // namespace quarvel
