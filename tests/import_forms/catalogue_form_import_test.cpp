// The import commands in the main window's menu: enabled, and around the text import
// window the shared tables are closed and opened again.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/catalogue_form.h"
#include "app/qt_message_sink.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/tdm.h"
#include "import/forms/import_form.h"
#include "import/forms/v1_import_form.h"
#include "support/temp_dir.h"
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

// The Professional version 1 import copies attribute lists; the article pages' attribute
// boxes offer them right after the window closes. The file dialog of the real program
// opens on the second filter entry.
TEST_F(MainWindowImportTest, Version1ImportRefreshesTheAttributeBoxesAndBrowsesForTheCatalogue) {
  test::writeFile(dir.path() + "alt/attributes/Farben.TXT", "rot\r\nblau\r\n");
  test::writeFile(dir.path() + "alt/Data/katalog.db", "keine Paradox-Tabelle");  // the lists come all the same
  TCatalogueForm window;
  window.createDataModule();
  window.createWindows();
  window.show();
  auto* workspace = window.findChild<CatalogueWorkspace*>();
  ASSERT_NE(workspace, nullptr);
  for (QComboBox* box : workspace->attributeChoosers()) EXPECT_EQ(box->count(), 0);

  QtMessageSink qtDialogs;
  QString activeFilter, presetName;
  auto shown = whenModalShown("TImportV1Form", [&](QWidget* w) {
    auto* form = static_cast<TImportV1Form*>(w);
    {
      // Only the browse dialog goes through the Qt sink.
      ScopedMessageSink real(&qtDialogs);
      QTimer::singleShot(200, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
          activeFilter = dialog->selectedNameFilter();
          if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) presetName = name->text();
          dialog->reject();
        }
      });
      QTest::mouseClick(form->browseButton(), Qt::LeftButton);
    }
    form->pathBox()->setText(QString::fromStdString(dir.path() + "alt/Data/katalog.db"));
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
  });
  window.commands().importVersion1Professional->trigger();
  EXPECT_TRUE(*shown);
  EXPECT_EQ(activeFilter, "Katalyx 1 Katalog (katalog.db)");
  EXPECT_EQ(presetName, "katalog.db");
  EXPECT_EQ(shownMessages(), std::vector<std::string>{"Das ist keine Daten-Datei!\nBitte wählen Sie eine andere Datei!"});
  for (QComboBox* box : workspace->attributeChoosers()) {
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), "farben.txt");
  }
}
