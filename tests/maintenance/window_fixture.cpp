/*
 * Builds a program folder in a temporary directory, fills its group and catalogue tables through a
 * short-lived seed Tdm, and then opens the real main window over those tables. `tdm` first points
 * at the seed so that `addGroup` and `addArticle` write through it; once the window exists, it
 * points at the window's own data module. The remaining helpers drive that window: they read the
 * visible article numbers, select groups, and trigger actions. They also read posted values back
 * from the catalogue file through handles of their own. `TearDown` closes the window before it
 * drops the message sink.
 */
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>

#include "catalogue/catalogue_schema.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/shop_settings.h"
#include "catalogue/table_store.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"

namespace quarvel::test {




void WindowTest::SetUp() {
  ensureGuiApplication();
  // Routes every message box to `answers` for the whole test, so scripted replies answer questions
  // and each message lands in its log.
  sink = std::make_unique<ScopedMessageSink>(&answers);
  // The folders are derived from an executable path inside the temporary directory, so the data
  // and image folders of every test are fresh and separate.
  setAppFolders(AppFolders::fromExecutable(dir.path() + "quarvel"));
  // The tables must exist on disk before any Tdm opens them, both for the seed below and for the
  // window's data module later.
  createMissingCatalogueTables(appFolders().DataFolder);
  // Resets the process-wide shop values, so settings left by an earlier test in the same process
  // cannot change this one.
  shopSettings() = ShopSettings{};
  derivedShopValues() = DerivedShopValues{};

  // The seed opens the tables only to fill them; `tdm` points at it so the add helpers below write
  // through it.
  seed = std::make_unique<Tdm>(appFolders().DataFolder);
  tdm = seed.get();
  // Parent 0 puts a group at the root, and Sequence orders siblings: Bekleidung (0) comes before
  // Haushalt (1), and Schuhe (0) before Hosen (1) inside Bekleidung.
  clothes = addGroup("Bekleidung", 0, 0);
  shoes = addGroup("Schuhe", clothes, 0);
  trousers = addGroup("Hosen", clothes, 1);
  household = addGroup("Haushalt", 0, 1);
  addArticle(shoes, "S-100", "Wanderschuh Alpin", 129.9, "Wasserdicht, mit Profilsohle.");
  addArticle(shoes, "S-101", "Laufschuh Sprint", 89.5, "Leicht und atmungsaktiv.");
  addArticle(shoes, "S-102", "Sandale Strand", 34, "Schnell trocknend.");
  addArticle(shoes, "S-103", "Hausschuh Filz", 24.95);
  addArticle(shoes, "S-104", "Stiefel Winter", 149);
  addArticle(trousers, "H-200", "Jeans Classic", 59.9);
  addArticle(trousers, "H-201", "Chino Sommer", 49.9);
  // The seed is dropped before the window creates its data module, so the window reads the posted
  // rows through its own tables.
  tdm = nullptr;
  seed.reset();

  window = std::make_unique<TCatalogueForm>();
  // The data module has to exist before the windows that are bound to it are created.
  window->createDataModule();
  window->createWindows();
  window->resize(1200, 800);
  window->show();
  // Key clicks and focus-based lookups in the tests need the window both exposed and active, so
  // set-up stops with a fatal failure if either wait times out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // From here on, the helpers and the tests work on the window's own data module.
  tdm = window->dataModule();
  workspace = window->findChild<CatalogueWorkspace*>();
  // An ASSERT in `SetUp` only leaves `SetUp`, so derived fixtures check `HasFatalFailure` before
  // using `workspace`.
  ASSERT_NE(tdm, nullptr);
  ASSERT_NE(workspace, nullptr);
}

void WindowTest::TearDown() {
  // The window goes first, so messages raised while it shuts down still reach the sink and the
  // `answers` log.
  window.reset();
  sink.reset();
}

// Returns the Count value the table assigns on post; callers use it as the parent of sub-groups
// and to select the group later.
long long WindowTest::addGroup(const std::string& name, long long parent, int sequence) {
  Table& g = tdm->ProductGroups;
  g.append();
  g["ProductGroup"].setString(name);
  g["Parent"].setInteger(parent);
  g["Sequence"].setInteger(sequence);
  g.post();
  return g["Count"].asInteger();
}

long long WindowTest::addArticle(long long group, const std::string& number, const std::string& name, double price,
                                 const std::string& text) {
  Table& c = tdm->Catalogue;
  // The group link is switched off around the append and always switched on again afterwards,
  // whatever its state was before.
  tdm->setGroupLinkActive(false);
  c.append();
  c["ProductGroup"].setInteger(group);
  c["ItemNumber"].setString(number);
  c["ItemDescription"].setString(name);
  c["Price"].setFloat(price);
  c["ItemText"].setString(text);
  c.post();
  // Count is read while the posted row is still the current one, before the link is turned on
  // again.
  const long long count = c["Count"].asInteger();
  tdm->setGroupLinkActive(true);
  return count;
}

// Walks the Catalogue as the window currently sees it; the bookmark puts the cursor back
// afterwards, so calling this does not change `current()`.
std::string WindowTest::numbers() {
  Table& c = tdm->Catalogue;
  std::string out;
  const Table::Bookmark keep = c.bookmark();
  for (c.first(); !c.atEnd(); c.next()) out += (out.empty() ? "" : " ") + c["ItemNumber"].asString();
  // With no bookmark, for example on an empty view, the cursor stays where the loop left it.
  if (keep) c.gotoBookmark(keep);
  return out;
}

std::string WindowTest::current() { return tdm->Catalogue["ItemNumber"].asString(); }

// Selects through the tree object, not with a mouse click, so the view does not have to show the
// node.
void WindowTest::selectGroup(long long count) { workspace->tree().SelectGroupNode(count); }

void WindowTest::trigger(QAction* action) {
  // A disabled action fails the test with its text instead of silently doing nothing.
  ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
  action->trigger();
  // Lets queued updates from the action run before the test inspects the window.
  QApplication::processEvents();
}

// A separate handle on the file shows only what has been posted; edits still pending in the window
// are not visible here. The first row with a matching number wins, and "<no such article>" means
// that no row matched.
std::string WindowTest::stored(const std::string& itemNumber, const char* field) {
  Table c(appFolders().DataFolder, "Catalogue.DB");
  c.open();
  for (c.first(); !c.atEnd(); c.next())
    if (c["ItemNumber"].asString() == itemNumber) return c[field].asString();
  return "<no such article>";
}

// Returns -1 when no row carries the item number.
double WindowTest::storedNumber(const std::string& itemNumber, const char* field) {
  Table c(appFolders().DataFolder, "Catalogue.DB");
  c.open();
  for (c.first(); !c.atEnd(); c.next())
    if (c["ItemNumber"].asString() == itemNumber) return c[field].asFloat();
  return -1;
}

}  // namespace quarvel::test
