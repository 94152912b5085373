// Quarvel Professional: start-up and shut-down of the program.
#include <unistd.h>

#include <QApplication>
#include <climits>
#include <memory>

#include "app/catalogue_form.h"
#include "app/qt_message_sink.h"
#include "app/splash_form.h"
#include "app/window_store.h"
#include "core/app_folders.h"
#include "core/event_pump.h"

namespace {

std::string executablePath(const char* argv0) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  return argv0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quarvel;
  // The folders come first: everything else is found through them.
  setAppFolders(AppFolders::fromExecutable(executablePath(argv[0])));

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvel Professional"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quarvel Professional"));
  installGermanQtTranslations();
  QtMessageSink sink;
  ScopedMessageSink installedSink(&sink);
  setEventPump([] { QCoreApplication::processEvents(); });

  auto splash = std::make_unique<TSplashForm>();
  splash->showSplash(TSplashForm::Closing::AfterTimeout);
  // Painted before the long work starts.
  for (int i = 0; i < 100; ++i) QCoreApplication::processEvents();

  auto mainWindow = std::make_unique<TCatalogueForm>();
  mainWindow->setSplash(splash.get());
  mainWindow->createDataModule();
  mainWindow->createWindows();
  mainWindow->show();
  // The splash stays in front of the main window until it closes, with or without a
  // window manager that keeps it there.
  if (splash->isVisible()) splash->raise();
  const int result = QApplication::exec();

  // Windows not saved since they were last shown are saved now, then the windows and
  // finally the data module (owned by the main window) go.
  WindowStore::saveUnsavedStores();
  mainWindow.reset();
  splash.reset();
  setEventPump(nullptr);
  return result;
}
