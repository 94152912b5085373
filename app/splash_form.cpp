/*
 * Builds and shows the splash window: a painted picture with a version label laid over it, closed
 * by a single-shot timer, a click on the picture, or the application being hidden. showSplash
 * decides on each call whether the timer runs, so the same window serves both the timed start-up
 * showing and the click-only one.
 */
#include "app/splash_form.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/program_version.h"

namespace quarvel {

namespace {

// Paints the 420×220 picture itself, so the window needs no image file; the version label added in
// the constructor covers a strip near its bottom edge.
QPixmap splashPicture() {
  QPixmap pixmap(420, 220);
  QPainter p(&pixmap);
  QLinearGradient gradient(0, 0, 420, 220);
  gradient.setColorAt(0, QColor(24, 72, 128));
  gradient.setColorAt(1, QColor(90, 150, 200));
  p.fillRect(pixmap.rect(), gradient);
  p.setPen(Qt::white);
  QFont title("DejaVu Sans", 24, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(0, 50, 420, 50), Qt::AlignCenter, QStringLiteral("Quarvel Professional"));
  p.setFont(QFont("DejaVu Sans", 11));
  p.drawText(QRect(0, 105, 420, 30), Qt::AlignCenter, QStringLiteral("Produktkatalog und Onlineshop"));
  return pixmap;
}

}  // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("TSplashForm");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  picture_ = new QLabel(this);
  picture_->setPixmap(splashPicture());
  // Sends the picture's events through eventFilter, which turns a mouse release into a close.
  picture_->installEventFilter(this);
  version_ = new QLabel(QStringLiteral("Version ") + QString::fromLatin1(ProgramVersion), picture_);
  version_->setObjectName("lblVersion");
  version_->setStyleSheet("color: white;");
  // The label is a child of the picture, so these coordinates lie inside the 420×220 picture; a
  // width of 410 leaves a 10-pixel margin between the right-aligned text and the right edge.
  version_->setGeometry(0, 180, 410, 24);
  version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(picture_);
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QWidget::close);
  // Minimizing the application takes the splash away.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationHidden) close();
  });
  // Sizes the window to the picture, which showSplash needs before it centres on rect().
  adjustSize();
}

void TSplashForm::showSplash(Closing closing) {
  // Centres on the primary screen: on 1920×1080 the screen centre (960,540) minus the window
  // centre (209,109) puts the top-left corner at (751,431).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  if (closing == Closing::AfterTimeout)
    timer_->start(4000);
  else
    timer_->stop();
  show();
  raise();
}

bool TSplashForm::timerActive() const { return timer_->isActive(); }

bool TSplashForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
    timer_->stop();
    close();
    // Returning true keeps the release from reaching the label.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quarvel
