// The import commands in the main window's menu: enabled, and around the text import
// window the shared tables are closed and opened again.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/catalogue_form.h"
#include "catalogue/tdm.h"
#include "import/forms/import_form.h"
#include "import_window_fixture.h"

using namespace quarvel;
using quarvel::test::whenModalShown;

namespace {

// The fixture's program folder; the main window brings its own data module and commands.
class MainWindowImportTest : public test::ImportWindowTest {};

}  // namespace

TEST_F(MainWindowImportTest, MenuOpensTheImportWindowsAroundTheTables) {
  TCatalogueForm window;
  window.createDataModule();
  window.createWindows();
  window.show();
  QMenu* import = window.findChild<QMenu*>("miImport");
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->title(), "Katalogdaten &importieren...");
  QStringList captions;
  for (QAction* a : import->actions()) {
    captions << a->text();
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_EQ(captions, QStringList({"Aus Datenbank importieren...", "Import aus Trelmo Quarvel 1 Professional",
                                   "Import aus Trelmo Quarvel 1"}));

  Tdm* data = window.dataModule();
  bool closedMeanwhile = false;
  auto shown = whenModalShown("TImportForm", [&](QWidget* form) {
    closedMeanwhile = !data->Catalogue.isOpen() && !data->ProductGroups.isOpen();
    QTest::mouseClick(static_cast<TImportForm*>(form)->cancelButton(), Qt::LeftButton);
  });
  window.commands().importFromDatabase->trigger();
  EXPECT_TRUE(*shown);
  EXPECT_TRUE(closedMeanwhile);
  EXPECT_TRUE(data->Catalogue.isOpen());
  EXPECT_TRUE(data->FTPLog.isOpen());
  EXPECT_FALSE(data->Catalogue.controlsDisabled());

  for (auto [action, name] : {std::pair{window.commands().importVersion1Professional, "TImportV1Form"},
                              std::pair{window.commands().importVersion1, "TImportV1StdForm"}}) {
    shown = whenModalShown(name, [](QWidget* form) { form->close(); });
    action->trigger();
    EXPECT_TRUE(*shown) << name;
  }
  EXPECT_TRUE(data->Catalogue.isOpen());
}
