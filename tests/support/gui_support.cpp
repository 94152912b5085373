#include "support/gui_support.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace quarvel::test {

void ensureGuiApplication() {
  if (QApplication::instance()) return;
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

}  // namespace quarvel::test
