// The version 1 import windows on old catalogues written with pxlib: texts and presets,
// the browse dialog, the enabling of "Import starten", and the imports themselves into the
// shared catalogue tables, with pictures and attribute lists.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <filesystem>

extern "C" {
#include <paradox.h>
}

#include "core/text.h"
#include "import/forms/v1_import_form.h"
#include "import/paradox_fixture.h"
#include "import_window_fixture.h"

using namespace quarvel;
using quarvel::test::PxColumn;
using quarvel::test::PxValue;
using quarvel::test::saveScreenshot;
using quarvel::test::whenModalShown;

namespace {

// Column layout of a Professional 1.x article table, written through pxlib. professionalRecord
// fills these 22 columns by position.
const std::vector<PxColumn> kProfessionalColumns = {
    {"ID", pxfLong, 4},           {"KATEGORIE", pxfAlpha, 40},     {"WARENGR", pxfAlpha, 40},
    {"REIHENFOLGE", pxfShort, 2}, {"ARTNR", pxfAlpha, 16},         {"ARTBESCHR", pxfAlpha, 60},
    {"ARTBESLNK", pxfAlpha, 100}, {"BILDFNM", pxfAlpha, 60},       {"BILDLINK", pxfAlpha, 100},
    {"PREIS", pxfNumber, 8},      {"Attribut1", pxfAlpha, 60},     {"Attribut2", pxfAlpha, 60},
    {"Attribut3", pxfAlpha, 60},  {"Staffelpreis1", pxfNumber, 8}, {"Staffelpreis2", pxfNumber, 8},
    {"Menge1", pxfNumber, 8},     {"Menge2", pxfNumber, 8},        {"NICHTAKTIV", pxfLogical, 1},
    {"MARKIERT", pxfLogical, 1},  {"TEXTEINGABE", pxfLogical, 1},  {"ARTMEMO", pxfMemoBLOb, 11},
    {"GEAENDERT", pxfDate, 4}};

// `inactive` goes into NICHTAKTIV, so passing true gives an article that is expected to come back
// with IsActive False.
std::vector<PxValue> professionalRecord(const std::string& category, const std::string& group,
                                        const std::string& number, bool inactive) {
  // Every record gets ID 1 and REIHENFOLGE 1, so ID and order are not unique here. An empty
  // PxValue{} leaves its field empty. Attribut1 names "Farben", which matches the attribute list
  // file written by the fixture constructor. MARKIERT is true and TEXTEINGABE is false for every
  // record.
  return {1L,  category, group, 1L, number, "Artikel " + number, std::string("link.html"), std::string("bild1.jpg"),
          PxValue{}, 9.95, std::string("Farben"), PxValue{}, PxValue{}, PxValue{}, PxValue{}, PxValue{},
          PxValue{}, inactive, true, false, std::string("Beschreibung von ") + number, 728783L};
}

// Standard 1.x layout: it has no category, attribute, graduated price or flag columns. Records may
// give fewer values than there are columns.
const std::vector<PxColumn> kStandardColumns = {
    {"ID", pxfLong, 4},           {"WARENGR", pxfAlpha, 40},   {"REIHENFOLGE", pxfShort, 2},
    {"ARTNR", pxfAlpha, 16},      {"ARTBESCHR", pxfAlpha, 60}, {"ARTBESLNK", pxfAlpha, 100},
    {"BILDFNM", pxfAlpha, 60},    {"BILDLINK", pxfAlpha, 100}, {"PREIS", pxfNumber, 8},
    {"ARTMEMO", pxfMemoBLOb, 11}, {"GEAENDERT", pxfDate, 4}};

// Records what the windows ask of the file dialog, and answers like the scripted sink.
class RecordingMessages : public ScriptedMessages {
 public:
  // The title and filter are converted to UTF-8 so they can be compared with the test's literals.
  // The folder is kept as given. The base class still picks the answer from fileAnswers.
  std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override {
    asked.push_back({cp1252ToUtf8(title), folder, cp1252ToUtf8(filter)});
    return ScriptedMessages::chooseOpenFile(title, folder, filter);
  }
  // The filter index is stored first, and the call then goes through chooseOpenFile so each
  // question is recorded exactly once in `asked`.
  std::optional<std::string> chooseOpenFileWithFilter(const std::string& title, const std::string& folder,
                                                      const std::string& filter, int selected) override {
    selectedFilter = selected;
    return chooseOpenFile(title, folder, filter);
  }
  // Stays -1 unless a window uses the variant that takes a selected filter.
  int selectedFilter = -1;
  struct Question {
    std::string title, folder, filter;
  };
  std::vector<Question> asked;
};

class V1ImportWindowTest : public test::ImportWindowTest {
 protected:
  // Writes the old installation next to the new program folder. The medium images folder already
  // holds a "neues Bild" file, so the later checks show whether the import replaced it.
  V1ImportWindowTest() {
    // The old installation: Data/katalog.db, a shop folder with a picture, attribute lists.
    test::writeFile(old("onlineshop/bild1.jpg"), "altes Bild");
    test::writeFile(old("attributes/Farben.TXT"), "rot\r\nblau\r\n");
    test::writeFile(folders.MediumImagesFolder + "bild1.jpg", "neues Bild");
  }
  // Paths of the old installation under "alt/" in the temporary directory.
  std::string old(const std::string& name) const { return dir.path() + "alt/" + name; }
  std::string table() const { return old("Data/katalog.db"); }

  // `recording` is declared before the sink that points at it. It is therefore built first and
  // destroyed last, so the sink never outlives its target.
  RecordingMessages recording;
  ScopedMessageSink recordingSink{&recording};
};

}  // namespace

TEST_F(V1ImportWindowTest, ProfessionalCatalogueThroughTheWindow) {
  // Three articles in two groups under one category. Two of them share the group Kabel, so the
  // import has to reuse that group.
  test::writeParadoxTable(table(), kProfessionalColumns,
                          {professionalRecord("Technik", "Kabel", "K1", true),
                           professionalRecord("Technik", "Kabel", "K2", false),
                           professionalRecord("Technik", "Stecker", "S1", false)});
  TImportV1Form* window = commands->v1ProfessionalForm();
  // The lambda runs while the modal window is shown. All checks after importVersion1Professional
  // returns see the state after the window closed.
  const auto shown = whenModalShown("TImportV1Form", [&](QWidget*) {
    EXPECT_EQ(window->windowTitle(), "Import aus Trelmo Quarvel Professional 1.x");
    EXPECT_EQ(window->pathLabel()->text(),
              "Datei mit der Katalog-Datenbank Ihres Quarvel Professional Version 1.x\n"
              "z.B. C:\\Programme\\QVLPro\\Data\\katalog.db");
    EXPECT_EQ(window->pathBox()->text(), "C:\\Programme\\QVLPro\\Data\\katalog.db");
    // The preset names no file here.
    EXPECT_FALSE(window->startButton()->isEnabled());
    // As the default button, "Import starten" also reacts to Enter.
    EXPECT_TRUE(window->startButton()->isDefault());

    // The queued answer is used up by the next browse.
    recording.fileAnswers = {table()};
    QTest::mouseClick(window->browseButton(), Qt::LeftButton);
    ASSERT_EQ(recording.asked.size(), 1u);
    EXPECT_EQ(recording.asked[0].title, "Katalog-Datei suchen");
    EXPECT_EQ(recording.asked[0].filter, "Paradox-Dateien (*.db)|*.db|Katalyx 1 Katalog|katalog.db");
    // The preset path does not point to a file here, so the dialog is given only the bare file
    // name. After a real path has been chosen, the second browse gets the full path.
    EXPECT_EQ(recording.asked[0].folder, "katalog.db");
    // The filter is a list of "description|pattern" pairs, so index 1 is the second pair, the one
    // matching katalog.db by name.
    EXPECT_EQ(recording.selectedFilter, 1);  // the catalogue file by name
    EXPECT_EQ(window->pathBox()->text().toStdString(), table());
    EXPECT_TRUE(window->startButton()->isEnabled());

    // Browsing again starts in the folder of the path.
    QTest::mouseClick(window->browseButton(), Qt::LeftButton);
    EXPECT_EQ(recording.asked[1].folder, old("Data/katalog.db"));
    EXPECT_EQ(window->pathBox()->text().toStdString(), table());

    // After a finished run the start button stays disabled until the path box is edited.
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    EXPECT_EQ(window->statusLine()->currentMessage(), QStringLiteral("3 Datensätze importiert."));
    EXPECT_FALSE(window->startButton()->isEnabled());
    saveScreenshot(window, "import_v1_professional");
    // A change of the path enables it again.
    window->pathBox()->setText(window->pathBox()->text());
    window->pathBox()->insert(" ");
    window->pathBox()->backspace();
    EXPECT_TRUE(window->startButton()->isEnabled());
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
  });
  commands->importVersion1Professional();
  EXPECT_TRUE(*shown);

  // No message at all was shown during the whole run.
  EXPECT_TRUE(recording.log.empty());
  EXPECT_EQ(treeBuilds, 1);
  // The Professional import asked for exactly one attribute refresh. The standard import asks for
  // none.
  EXPECT_EQ(attributeRefreshes, 1);
  EXPECT_FALSE(tdm->Catalogue.controlsDisabled());
  // The articles follow the selected group again.
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_EQ(groups("ProductGroup"), "Technik|Kabel|Stecker");
  EXPECT_EQ(groups("Parent"), "0|1|1");
  EXPECT_EQ(articles("ItemNumber"), "K1|K2|S1");
  // Groups are listed as Technik, Kabel, Stecker with Technik as parent. The article group numbers
  // 2, 2 and 3 fit Kabel and Stecker numbered in that order.
  EXPECT_EQ(articles("ProductGroup"), "2|2|3");
  // K1 was written with NICHTAKTIV true, which is why only the first article is inactive.
  EXPECT_EQ(articles("IsActive"), "False|True|True");
  EXPECT_EQ(articles("ItemText"), "Beschreibung von K1|Beschreibung von K2|Beschreibung von S1");
  // The picture from the old shop folder replaced the "neues Bild" file the constructor wrote.
  EXPECT_EQ(test::readFile(folders.MediumImagesFolder + "bild1.jpg"), "altes Bild");
  // Farben.TXT arrives under the lower-case name farben.txt.
  EXPECT_EQ(test::readFile(folders.AttributesFolder + "farben.txt"), "rot\r\nblau\r\n");
}

TEST_F(V1ImportWindowTest, StandardTableInTheProfessionalWindowStillCopiesAttributeLists) {
  // The single record fills only ID and WARENGR, which is not enough to count as an article table.
  test::writeParadoxTable(table(), kStandardColumns, {{1L, std::string("Kabel")}});
  TImportV1Form* window = commands->v1ProfessionalForm();
  const auto shown = whenModalShown("TImportV1Form", [&](QWidget*) {
    window->pathBox()->setText(QString::fromStdString(table()));
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
  });
  commands->importVersion1Professional();
  EXPECT_TRUE(*shown);
  // The run ends with a single error message and imports no article.
  ASSERT_EQ(recording.log.size(), 1u);
  EXPECT_EQ(recording.log[0].kind, MessageKind::Error);
  EXPECT_EQ(cp1252ToUtf8(recording.log[0].text), "Dies ist keine Artikel-Datendatei!");
  EXPECT_EQ(articles("ItemNumber"), "");
  EXPECT_EQ(test::readFile(folders.AttributesFolder + "farben.txt"), "rot\r\nblau\r\n");
  // Even though no article was imported, the attribute lists were copied and the refresh hook was
  // called once.
  EXPECT_EQ(attributeRefreshes, 1);
}

TEST_F(V1ImportWindowTest, StandardCatalogueThroughItsWindow) {
  // The first record fills all 11 columns. The second fills only ID, group, order and number, so
  // its price is expected to stay empty.
  test::writeParadoxTable(table(), kStandardColumns,
                          {{1L, std::string("Kabel"), 1L, std::string("K1"), std::string("Kabel 2 m"), PxValue{},
                            std::string("bild1.jpg"), PxValue{}, 4.5, std::string("lang"), 728783L},
                           {2L, std::string("Kabel"), 2L, std::string("K2")}});
  test::writeFile(dir.file("keine-tabelle.txt"), "x");
  TImportV1StdForm* window = commands->v1StandardForm();
  const auto shown = whenModalShown("TImportV1StdForm", [&](QWidget*) {
    EXPECT_EQ(window->windowTitle(), "Import aus Trelmo Quarvel 1.x");
    EXPECT_EQ(window->pathLabel()->text(),
              "Datei mit der Katalog-Datenbank Ihres Quarvel Version 1.x\n"
              "z.B. C:\\Programme\\Trelmo\\Quarvel Builder");
    EXPECT_EQ(window->pathBox()->text(), "C:\\Programme\\Trelmo\\Quarvel Builder");
    // A std::nullopt answer acts as a cancelled dialog.
    recording.fileAnswers = {std::nullopt};
    QTest::mouseClick(window->browseButton(), Qt::LeftButton);
    ASSERT_EQ(recording.asked.size(), 1u);
    EXPECT_EQ(recording.asked[0].title, "Katalyx 1 Daten suchen");
    EXPECT_EQ(recording.asked[0].filter,
              "Paradox-Dateien (*.db)|*.db|Katalog Datenbank (katalog.db)|katalog.db");
    // Cancelled: the path stays.
    EXPECT_EQ(window->pathBox()->text(), "C:\\Programme\\Trelmo\\Quarvel Builder");

    // A file without the .db extension is refused and the button stays enabled.
    window->pathBox()->setText(QString::fromStdString(dir.file("keine-tabelle.txt")));
    // The file is refused by its extension alone, and the message quotes the full path.
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    ASSERT_EQ(recording.log.size(), 1u);
    EXPECT_EQ(cp1252ToUtf8(recording.log[0].text),
              dir.file("keine-tabelle.txt") + " ist keine Datendatei;\nbitte wählen Sie eine Datei mit der Endung .db!");
    EXPECT_TRUE(window->startButton()->isEnabled());

    window->pathBox()->setText(QString::fromStdString(table()));
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    // Two records were written, and both are counted.
    EXPECT_EQ(window->statusLine()->currentMessage(), QStringLiteral("2 Datensätze importiert!"));
    saveScreenshot(window, "import_v1_standard");
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
  });
  commands->importVersion1();
  EXPECT_TRUE(*shown);
  // The standard window never calls the attribute refresh hook.
  EXPECT_EQ(attributeRefreshes, 0);
  EXPECT_EQ(treeBuilds, 1);
  EXPECT_EQ(groups("ProductGroup"), "Kabel");
  EXPECT_EQ(articles("ItemNumber"), "K1|K2");
  EXPECT_EQ(articles("IsActive"), "True|True");
  EXPECT_EQ(articles("IsMarked"), "False|False");
  EXPECT_EQ(articles("Price"), "4,5|");
  // The standard import also replaced the new picture with the one from the old shop folder.
  EXPECT_EQ(test::readFile(folders.MediumImagesFolder + "bild1.jpg"), "altes Bild");
  // Standard catalogues have no attribute lists to take over.
  EXPECT_FALSE(std::filesystem::exists(folders.AttributesFolder + "farben.txt"));
}
