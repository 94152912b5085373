/*
 * Tests the import set-up without any catalogue tables: ImportAssignments builds rows pairing a
 * source expression with a target label from two pick lists, lbImport holding the file's columns
 * in sorted order and lbKatalog the target labels. Choosing a column or target moves it out of its
 * list into a row, and deleting a row puts it back. ImportSetup handles the source kind, delimiter
 * preset, file filter and source file, and saves or loads a configuration file whose exact bytes
 * exampleConfiguration spells out.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/text.h"
#include "import/import_error.h"
#include "import/import_setup.h"
#include "import/import_targets.h"
#include "support/temp_dir.h"

using namespace quarvel;
using Values = std::vector<std::string>;

namespace {

// setRowExpression takes a line to check an expression against; these tests pass one without names
// or values.
const Values noNames;
const ImportLine noLine{noNames, noNames};

// The example of a complete configuration file: a CSV source with Nr, Name and Preis.
std::string exampleConfiguration(const std::string& sourceFile) {
  // Each list is written as its item count followed by its items: three source expressions, three
  // targets, three display rows and the 20 targets still unassigned, in alphabetical order.
  return std::string(
      "Katalyx 2 Pro Import-Spezifikation\r\nCSV\r\n" + sourceFile + "\r\n" + sourceFile +
      "\r\n;\r\n0\r\n3\r\nNr\r\nPreis\r\n'Import|'+Name\r\n3\r\nArtikelnummer\r\nPreis\r\nWarengruppe\r\n3\r\n"
      "Nr ---> Artikelnummer\r\nPreis ---> Preis\r\n'Import|'+Name ---> Warengruppe\r\n20\r\nAktiv\r\n"
      "Artikelbeschreibung\r\nArtikelbezeichnung\r\nAttribut1\r\nAttribut2\r\nAttribut3\r\n"
      "Dateiname gro\xDF" "es Bildes\r\nDateiname mittleres Bildes\r\nDetail\r\nDetailtext 1\r\nDetailtext 2\r\n"
      "Link gro\xDF" "es Bild\r\nLink mittleres Bild\r\nLink zur Artikelbezeichnung\r\nReihenfolge\r\n"
      "Staffelmenge 1\r\nStaffelmenge 2\r\nStaffelpreis 1\r\nStaffelpreis 2\r\nTexteingabe\r\n");
}

// Accepting the copy that prepareSourceFile returns is the same step as confirming the settings
// window.
void chooseFile(ImportSetup& setup, const std::string& path) {
  setup.acceptSourceFile(setup.prepareSourceFile(path));
}

}  // namespace

// addColumns keeps lbImport sorted whatever order the columns arrive in.
TEST(ImportAssignments, RowsAreFilledAtTheEnd) {
  ImportAssignments a;
  a.refillTargets();
  a.addColumns({"Nr", "Name", "Preis"});
  EXPECT_EQ(a.lbImport, (Values{"Name", "Nr", "Preis"}));

  // A target with no source yet starts a row of its own, which is not enough to import.
  EXPECT_TRUE(a.MakeZuordnung(AssignmentSide::Target, "Preis"));
  EXPECT_FALSE(a.isImportPossible());  // one row with only a target
  // A second target for the incomplete row replaces the first, which goes back.
  EXPECT_TRUE(a.MakeZuordnung(AssignmentSide::Target, "Aktiv"));
  // After refillTargets there are 23 labels; "Preis" went back and "Aktiv" left, so 22 remain.
  EXPECT_EQ(a.lbKatalog.size(), 22u);
  EXPECT_EQ(a.lboxZuordnungen, (Values{" ---> Aktiv"}));
  EXPECT_TRUE(a.MakeZuordnung(AssignmentSide::Source, "Nr"));
  EXPECT_EQ(a.lboxZuordnungen, (Values{"Nr ---> Aktiv"}));
  EXPECT_TRUE(a.isImportPossible());

  // A source click with no incomplete row open starts a new row, and one complete row is enough to
  // import.
  EXPECT_TRUE(a.MakeZuordnung(AssignmentSide::Source, "Preis"));
  EXPECT_EQ(a.lboxZuordnungen[1], "Preis ---> ");
  EXPECT_TRUE(a.isImportPossible());  // two rows, the second still incomplete
  EXPECT_EQ(a.lbImport, (Values{"Name"}));
  // A name not in lbImport starts no row.
  EXPECT_FALSE(a.MakeZuordnung(AssignmentSide::Source, "Unbekannt"));

  // Deleting the row "Nr ---> Aktiv" returns "Nr" to lbImport in sorted place and "Aktiv" to the
  // 23 targets.
  a.ZuordnungLoeschen(0);
  EXPECT_EQ(a.lbImport, (Values{"Name", "Nr"}));
  EXPECT_EQ(a.lbKatalog.size(), 23u);
  // The incomplete "Preis" row is now row 0, and deleting it returns its column too.
  a.ZuordnungLoeschen(0);
  EXPECT_EQ(a.rowCount(), 0u);
  EXPECT_FALSE(a.isImportPossible());
  EXPECT_EQ(a.lbImport.size(), 3u);
}

// With no columns in lbImport a target click cannot start a row and is refused.
TEST(ImportAssignments, NoRowStartsWhenTheOtherSideIsEmpty) {
  ImportAssignments a;
  a.refillTargets();  // a file with an empty first line offers no column
  EXPECT_FALSE(a.MakeZuordnung(AssignmentSide::Target, "Preis"));
  EXPECT_EQ(a.rowCount(), 0u);
}

TEST(ImportAssignments, ExpressionReplacesTheSourceAndGoesBackOnDelete) {
  ImportAssignments a;
  a.refillTargets();
  a.addColumns({"Kategorie", "Gruppe"});
  a.MakeZuordnung(AssignmentSide::Source, "Gruppe");
  a.MakeZuordnung(AssignmentSide::Target, "Warengruppe");
  EXPECT_EQ(a.rowExpression(0), "Gruppe");
  // The refused expression leaves the row's source as it was.
  EXPECT_FALSE(a.setRowExpression(0, "'Import", noLine));  // "Fehlerhafter Ausdruck"
  EXPECT_EQ(a.lbImportZuord[0], "Gruppe");
  ASSERT_TRUE(a.setRowExpression(0, "Kategorie+'|'+Gruppe", noLine));
  EXPECT_EQ(a.lboxZuordnungen[0], "Kategorie+'|'+Gruppe ---> Warengruppe");
  EXPECT_EQ(a.lbImport, (Values{"Kategorie"}));  // the replaced column is not put back
  a.ZuordnungLoeschen(0);
  // On delete the expression text itself is put into lbImport, sorted after "Kategorie".
  EXPECT_EQ(a.lbImport, (Values{"Kategorie", "Kategorie+'|'+Gruppe"}));
}

// Before any kind is chosen the label, the "," preset and the text-file filter are the defaults.
TEST(ImportSetup, SourceKindPresetsAndReset) {
  TextImportSettings settings;
  ImportSetup setup(settings);
  setup.openWindow();
  EXPECT_EQ(setup.sourceLabel(), "<keine Auswahl>");
  EXPECT_EQ(setup.delimiterPreset(), ",");
  EXPECT_EQ(setup.fileFilter(), "Text Dateien (*.txt)|*.TXT|Alle Dateien (*.*)|*.*");

  test::TempDir dir;
  test::writeFile(dir.file("a.csv"), "Nr;Name\r\n1;x\r\n");
  EXPECT_TRUE(setup.chooseSourceKind("CSV"));
  EXPECT_EQ(setup.fileFilter(), "CSV Dateien (*.csv)|*.CSV|Alle Dateien (*.*)|*.*");
  ASSERT_FALSE(settings.setDelimiter("|"));  // replaced by the preset at the next choice
  chooseFile(setup, dir.file("a.csv"));
  // Choosing the file applies the CSV preset ";", overriding the "|" set just before.
  EXPECT_EQ(settings.delimiter(), ";");
  EXPECT_EQ(setup.assignments.lbImport, (Values{"Name", "Nr"}));
  EXPECT_EQ(setup.sourceLabel(), dir.file("a.csv"));

  // Choosing the current kind again returns false and keeps the lists, while another kind clears
  // them.
  EXPECT_FALSE(setup.chooseSourceKind("CSV"));  // the same kind keeps the lists
  EXPECT_EQ(setup.assignments.lbImport.size(), 2u);
  EXPECT_TRUE(setup.chooseSourceKind("Text"));
  EXPECT_TRUE(setup.assignments.lbImport.empty());

  // Cancelling the settings window (dropping the copy) keeps the previous source.
  chooseFile(setup, dir.file("a.csv"));
  test::writeFile(dir.file("b.txt"), "X,Y,Z\r\n");
  // The returned copy is not applied, so the set-up keeps "a.csv".
  TextImportSettings copy = setup.prepareSourceFile(dir.file("b.txt"));
  EXPECT_EQ(copy.columnNames().size(), 3u);
  EXPECT_EQ(setup.sourceFile(), dir.file("a.csv"));
  EXPECT_THROW(setup.prepareSourceFile(dir.file("fehlt.txt")), ImportError);
  // The earlier choice of "a.csv" under the Text kind used the "," delimiter, so its whole header
  // is one column.
  EXPECT_EQ(setup.assignments.lbImport.size(), 1u);  // "Nr;Name" read with "," is one column
}

// Alternating source and target clicks build three rows, and the third then gets an expression in
// place of "Name".
TEST(ImportConfigurationFile, ExampleByteForByteAndRoundTrip) {
  test::TempDir dir;
  const std::string source = dir.file("artikel.csv");
  test::writeFile(source, "Nr;Name;Preis\r\n1;Kabel;2,50\r\n");
  TextImportSettings settings;
  ImportSetup setup(settings);
  setup.openWindow();
  setup.chooseSourceKind("CSV");
  chooseFile(setup, source);
  auto& a = setup.assignments;
  a.MakeZuordnung(AssignmentSide::Source, "Nr");
  a.MakeZuordnung(AssignmentSide::Target, "Artikelnummer");
  a.MakeZuordnung(AssignmentSide::Source, "Preis");
  a.MakeZuordnung(AssignmentSide::Target, "Preis");
  a.MakeZuordnung(AssignmentSide::Source, "Name");
  a.MakeZuordnung(AssignmentSide::Target, "Warengruppe");
  ASSERT_TRUE(a.setRowExpression(2, "'Import|'+Name", noLine));

  const std::string spec = dir.file("artikel.sbi");
  setup.saveConfiguration(spec);
  // The saved file must match the example byte for byte.
  EXPECT_EQ(test::readFile(spec), exampleConfiguration(source));

  TextImportSettings otherSettings;
  ImportSetup loaded(otherSettings);
  loaded.openWindow();
  // An empty string means loading succeeded without any message.
  EXPECT_EQ(loaded.loadConfiguration(spec), "");
  EXPECT_EQ(loaded.sourceKind(), "CSV");
  EXPECT_EQ(loaded.sourceFile(), source);
  EXPECT_EQ(otherSettings.delimiter(), ";");
  EXPECT_EQ(otherSettings.columnNames(), (Values{"Nr", "Name", "Preis"}));
  EXPECT_TRUE(loaded.isImportEnabled());
  loaded.saveConfiguration(dir.file("again.sbi"));
  // Saving the loaded set-up gives the same bytes, so nothing is lost in the round trip.
  EXPECT_EQ(test::readFile(dir.file("again.sbi")), test::readFile(spec));
}

TEST(ImportConfigurationFile, LoadingDetectsColumnsWithTheCurrentHeaderOption) {
  test::TempDir dir;
  const std::string source = dir.file("artikel.csv");
  test::writeFile(source, "Nr;Name;Preis\r\n");
  test::writeFile(dir.file("a.sbi"), exampleConfiguration(source));
  TextImportSettings settings;
  settings.setColumnHeader(false);
  ImportSetup setup(settings);
  setup.openWindow();
  setup.loadConfiguration(dir.file("a.sbi"));
  // Columns are detected with the header option off, so the names are generic although the file
  // has a header line.
  EXPECT_EQ(settings.columnNames(), (Values{"Field[1]", "Field[2]", "Field[3]"}));

  // The source file is gone: the lists load, no column is known, the reason is returned.
  settings.setColumnHeader(true);
  test::writeFile(dir.file("b.sbi"), exampleConfiguration(dir.file("weg.csv")));
  const std::string message = setup.loadConfiguration(dir.file("b.sbi"));
  EXPECT_NE(message.find("Datei nicht gefunden"), std::string::npos);
  // The three rows load from the file even though no column of the source is known.
  EXPECT_EQ(setup.assignments.rowCount(), 3u);
  EXPECT_TRUE(settings.columnNames().empty());
}

TEST(ImportConfigurationFile, FaultyFilesChangeNothing) {
  const std::string good = exampleConfiguration("C:\\Daten\\artikel.csv");
  // withLine copies the good file with one line replaced.
  auto withLine = [&](size_t index, const std::string& text) {
    Values lines = splitLines(good);
    lines[index] = text;
    return joinLines(lines) + "\r\n";
  };
  const std::string faulty[] = {
      withLine(0, "Katalyx 2 Pro Import-Spezifikation "),  // trailing blank after the header
      withLine(1, "HTML"),
      withLine(5, "x"),
      withLine(6, "2"),                                     // row lists of different length
      good.substr(0, good.size() / 2),                      // cut off
      "",
  };
  test::TempDir dir;
  TextImportSettings settings;
  ImportSetup setup(settings);
  setup.openWindow();
  for (const auto& content : faulty) {
    test::writeFile(dir.file("x.sbi"), content);
    try {
      setup.loadConfiguration(dir.file("x.sbi"));
      ADD_FAILURE() << content;
    } catch (const ImportError& e) {
      EXPECT_STREQ(e.what(), "Dies ist keine g\xFCltige Import-Spezifikation!");
    }
    // A refused file leaves no rows and no source chosen, as before the call.
    EXPECT_EQ(setup.assignments.rowCount(), 0u);
    EXPECT_EQ(setup.sourceLabel(), "<keine Auswahl>");
  }
  test::writeFile(dir.file("lower.sbi"), withLine(1, "csv"));
  // The kind is compared without case and stored as "CSV".
  EXPECT_NO_THROW(setup.loadConfiguration(dir.file("lower.sbi")));
  EXPECT_EQ(setup.sourceKind(), "CSV");
}

TEST(ImportConfigurationFile, ExpressionWithLineBreakIsRefused) {
  test::TempDir dir;
  TextImportSettings settings;
  ImportSetup setup(settings);
  setup.openWindow();
  test::writeFile(dir.file("a.txt"), "A,B\r\n");
  chooseFile(setup, dir.file("a.txt"));
  setup.assignments.MakeZuordnung(AssignmentSide::Source, "A");
  setup.assignments.MakeZuordnung(AssignmentSide::Target, "Preis");
  // The expression with a line break is accepted as a row, and only saving refuses it.
  ASSERT_TRUE(setup.assignments.setRowExpression(0, "A+\r\nB", noLine));
  try {
    setup.saveConfiguration(dir.file("a.sbi"));
    FAIL();
  } catch (const ImportError& e) {
    // The error names the row, counting from 1.
    EXPECT_NE(std::string(e.what()).find("Zuordnung 1"), std::string::npos) << e.what();
  }
  // Nothing is written, not even a partial file.
  EXPECT_FALSE(std::ifstream(dir.file("a.sbi")).good());
}
