/*
 * Builds the shared setting for the import window tests. The constructor makes a program folder
 * inside the temporary directory, creates the catalogue tables, routes messages to the scripted
 * answers and opens the data module on that folder. It then builds the import commands on a bare
 * widget, whose hooks only count or record their calls. The helpers read table fields back as
 * UTF-8 text.
 */
#include "import_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "catalogue/catalogue_schema.h"
#include "core/event_pump.h"
#include "core/text.h"
#include "import/import_run.h"

namespace quarvel::test {

std::string cp(const char* utf8) { return utf8ToCp1252(utf8); }

// The tables are created before the data module is built on the same data folder. The hooks only
// bump counters or store help topics, so tests can assert how often a tree rebuild or attribute
// refresh was asked for.
ImportWindowTest::ImportWindowTest() {
  ensureGuiApplication();
  folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  setAppFolders(folders);
  createMissingCatalogueTables(folders.DataFolder);
  sink_ = std::make_unique<ScopedMessageSink>(&messages);
  setEventPump([] { QCoreApplication::processEvents(); });
  importMessageLog().clear();
  tdm = std::make_unique<Tdm>(folders.DataFolder);
  mainWindow = std::make_unique<QWidget>();
  mainWindow->resize(200, 100);
  ImportCommands::Hooks hooks;
  hooks.buildGroupTree = [this] { ++treeBuilds; };
  hooks.attributeListsChanged = [this] { ++attributeRefreshes; };
  hooks.showHelp = [this](const std::string& topic) { helpTopics.push_back(topic); };
  commands = new ImportCommands(*tdm, folders, mainWindow.get(), hooks);
}

// The event pump is cleared last, so no later code calls processEvents through a pump that belongs
// to a finished test.
ImportWindowTest::~ImportWindowTest() {
  mainWindow.reset();
  tdm.reset();
  setEventPump(nullptr);
}

std::string ImportWindowTest::column(const std::string& tableFile, const std::string& field) {
  Table t(folders.DataFolder, tableFile);
  t.open();
  std::string out;
  bool first = true;
  // The loop clears `first` in its step, so only records after the first get a "|" prefix. For
  // example, three records K1, K2 and K3 give "K1|K2|K3", and an empty table gives "". Each value
  // is converted from Windows-1252.
  for (t.first(); !t.atEnd(); t.next(), first = false) out += (first ? "" : "|") + cp1252ToUtf8(t[field].asString());
  return out;
}

std::string ImportWindowTest::articles(const std::string& field) {
  return column(catalogueTableDef().fileName, field);
}
std::string ImportWindowTest::groups(const std::string& field) {
  return column(productGroupsTableDef().fileName, field);
}

std::vector<std::string> ImportWindowTest::shownMessages() const {
  std::vector<std::string> out;
  for (const auto& entry : messages.log) out.push_back(cp1252ToUtf8(entry.text));
  return out;
}



}  // namespace quarvel::test
