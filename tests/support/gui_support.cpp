/*
 * Process-wide GUI helpers: one QApplication created on demand, widget screenshots saved under the
 * build folder, and a polling hook that finds a modal window and drives it while the test is
 * blocked in exec.
 */
#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

namespace quarvel::test {

void ensureGuiApplication() {
  if (QApplication::instance()) return;
  // Static, because QApplication keeps references to argc and argv for its whole lifetime.
  static int argc = 1;
  static char name[] = "quarvel-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Quarvel Professional"));
}

std::string saveScreenshot(QWidget* widget, const std::string& name) {
  const QString folder = QStringLiteral(QUARVEL_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  widget->grab().save(path);
  return path.toStdString();
}

std::shared_ptr<bool> whenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> action,
                                int timeoutMs) {
  auto ran = std::make_shared<bool>(false);
  // Every 10 ms the timer checks the active modal widget; on a match or a timeout it stops and
  // deletes itself, so each call acts at most once.
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, match, action, timeoutMs, ran] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && match(modal)) {
      // Stopped before the action runs, so a window the action opens cannot be matched again by
      // this timer.
      timer->stop();
      timer->deleteLater();
      *ran = true;
      action(modal);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected modal window did not appear"
                    << (modal ? " (open: " + modal->objectName().toStdString() + ")" : std::string());
      // Closing the window that is open lets its exec return instead of hanging.
      if (modal) modal->close();
    }
  });
  timer->start(10);
  return ran;
}

std::shared_ptr<bool> whenModalNamed(const char* objectName, std::function<void(QWidget*)> action, int timeoutMs) {
  const QString name = QString::fromLatin1(objectName);
  return whenModal([name](QWidget* w) { return w->objectName() == name; }, std::move(action), timeoutMs);
}

}  // namespace quarvel::test
