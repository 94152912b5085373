/*
 * Builds the shared setup for the window tests and helpers that act on dialogs and popups once
 * they appear. The constructor starts the GUI application, places the program folders in the
 * temporary directory and registers them, creates the catalogue tables, and routes messages to the
 * scripted answers before the Tdm opens the data folder. Polling does not block, so it must be set
 * up before the code that opens the window.
 */
#include "window_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QPixmap>
#include <QTimer>

#include "catalogue/catalogue_schema.h"

namespace quarvel::test {

namespace {


// Checks find every 10 ms and runs action once with the widget found. After timeoutMs it records a
// failure and closes any active modal widget. The timer deletes itself, and the clock is shared so
// that every copy of the lambda sees one start time.
void poll(std::function<QWidget*()> find, std::function<void(QWidget*)> action, int timeoutMs, const char* what) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, find, action, timeoutMs, what] {
    if (QWidget* w = find()) {
      timer->stop();
      timer->deleteLater();
      action(w);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << what << " did not appear";
      // Don't leave the test hanging in an exec() nobody answers.
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  });
  timer->start(10);
}

}  // namespace

WindowTest::WindowTest() {
  ensureGuiApplication();
  folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  setAppFolders(folders);
  createMissingCatalogueTables(folders.DataFolder);
  sink = std::make_unique<ScopedMessageSink>(&answers);
  tdm = std::make_unique<Tdm>(folders.DataFolder);
}

WindowTest::~WindowTest() = default;

long long WindowTest::addGroup(const std::string& name) {
  Table& g = tdm->ProductGroups;
  g.append();
  g["ProductGroup"].setString(name);
  g["Parent"].setInteger(0);
  g["Sequence"].setInteger(g.recordCount());
  g.post();
  // Count is read after post, so it holds the value assigned on posting.
  return g["Count"].asInteger();
}

long long WindowTest::addArticle(const std::string& number) {
  Table& c = tdm->Catalogue;
  c.append();
  c["ItemNumber"].setString(number);
  c.post();
  return c["Count"].asInteger();
}


// Accepts the dialog with the given text, or rejects it if text is nullptr.
void answerInput(const QString* text) {
  const QString answer = text ? *text : QString();
  const bool ok = text != nullptr;
  whenDialog<QInputDialog>([answer, ok](QInputDialog* d) {
    if (!ok) {
      d->reject();
      return;
    }
    d->setTextValue(answer);
    d->accept();
  });
}

void whenPopup(std::function<void(QWidget*)> action, int timeoutMs) {
  poll([]() -> QWidget* { return QApplication::activePopupWidget(); }, action, timeoutMs, "popup menu");
}


}  // namespace quarvel::test
