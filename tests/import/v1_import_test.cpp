/*
 * Tests V1Import, which moves an old catalogue table (a Paradox katalog.db with its .mb memo file)
 * into the current catalogue through Tdm. The import also copies the pictures the records name
 * from the old OnlineShop folder and the attribute lists from the old attributes folder. It
 * reports progress through a status callback, results through V1ImportResult and problems through
 * the message sink. The fixture builds an empty target under neu/ and an old installation under
 * alt/ for each test. Helpers read the group and catalogue tables back in record order. The last
 * test drives the same import through quarvel-cli as a child process and checks exit codes and
 * German output.
 */
#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "import/v1_import.h"
#include "paradox_fixture.h"
#include "support/temp_dir.h"

using namespace quarvel;
using test::PxColumn;
using test::PxValue;

namespace {

// The fields of an old Professional table (22) and of a Standard table (11); REIHENFOLGE
// may be given another type to make a record fail.
std::vector<PxColumn> professionalColumns(char sequenceType = pxfShort) {
  // With sequenceType pxfAlpha, REIHENFOLGE becomes a 10-byte text column, so a record can carry a
  // position such as "zwei" that cannot be imported.
  return {{"ID", pxfLong, 4},          {"KATEGORIE", pxfAlpha, 40},   {"WARENGR", pxfAlpha, 40},
          {"REIHENFOLGE", sequenceType, sequenceType == pxfAlpha ? 10 : 2},
          {"ARTNR", pxfAlpha, 16},     {"ARTBESCHR", pxfAlpha, 60},   {"ARTBESLNK", pxfAlpha, 100},
          {"BILDFNM", pxfAlpha, 60},   {"BILDLINK", pxfAlpha, 100},   {"PREIS", pxfNumber, 8},
          {"Attribut1", pxfAlpha, 60}, {"Attribut2", pxfAlpha, 60},   {"Attribut3", pxfAlpha, 60},
          {"Staffelpreis1", pxfNumber, 8}, {"Staffelpreis2", pxfNumber, 8}, {"Menge1", pxfNumber, 8},
          {"Menge2", pxfNumber, 8},    {"NICHTAKTIV", pxfLogical, 1}, {"MARKIERT", pxfLogical, 1},
          {"TEXTEINGABE", pxfLogical, 1}, {"ARTMEMO", pxfMemoBLOb, 11}, {"GEAENDERT", pxfDate, 4}};
}

std::vector<PxValue> professionalRecord(const std::string& category, const std::string& group, PxValue sequence,
                                        const std::string& number, const std::string& picture, bool inactive,
                                        const std::string& memo) {
  // Only category, group, position, number, picture, NICHTAKTIV and memo vary. The rest is fixed,
  // so a column check can expect one value for every record: PREIS 12.5, Staffelpreis2 10.5,
  // Menge1 5.0, MARKIERT and TEXTEINGABE true, Attribut1 Farben.
  return {1L, category, group, sequence, number, "Artikel " + number, std::string("link.html"), picture,
          std::string("bild.html"), 12.5, std::string("Farben"), PxValue{}, PxValue{}, 11.0, 10.5, 5.0, 10.0,
          inactive, true, true, memo, 728783L};
}

// Lacks KATEGORIE, the attributes, the graduated prices and the flags. A Standard import fills
// those catalogue fields with defaults.
const std::vector<PxColumn> kStandardColumns = {
    {"ID", pxfLong, 4},         {"WARENGR", pxfAlpha, 40},    {"REIHENFOLGE", pxfShort, 2},
    {"ARTNR", pxfAlpha, 16},    {"ARTBESCHR", pxfAlpha, 60},  {"ARTBESLNK", pxfAlpha, 100},
    {"BILDFNM", pxfAlpha, 60},  {"BILDLINK", pxfAlpha, 100},  {"PREIS", pxfNumber, 8},
    {"ARTMEMO", pxfMemoBLOb, 11}, {"GEAENDERT", pxfDate, 4}};

class V1ImportTest : public ::testing::Test {
 protected:
  // The catalogue tables are created in the new data folder before Tdm opens it.
  void SetUp() override {
    folders.DataFolder = dir.path() + "neu/data/";
    folders.MediumImagesFolder = dir.path() + "neu/shop/images/medium/";
    folders.AttributesFolder = dir.path() + "neu/attributes/";
    createMissingCatalogueTables(folders.DataFolder);
    tdm = std::make_unique<Tdm>(folders.DataFolder);
    // The old installation: Data/katalog.db, onlineshop with pictures, attributes.
    test::writeFile(old("OnlineShop/bild1.jpg"), "alt-1");
    // The record names "Bilder\bild2.jpg", but the file is written as bilder/Bild2.JPG to test
    // lookup regardless of case.
    test::writeFile(old("OnlineShop/bilder/Bild2.JPG"), "alt-2");
    test::writeFile(old("attributes/Farben.TXT"), "rot\r\ngr\xFCn\r\n");
    // A list with a UTF-8 name must be copied. The file in the subfolder must not be.
    test::writeFile(old("attributes/Gr\xC3\xB6\xC3\x9F" "en.txt"), "S\r\nM\r\n");
    test::writeFile(old("attributes/unter/nicht.txt"), "x");
  }
  std::string old(const std::string& name) const { return dir.path() + "alt/" + name; }
  std::string table() const { return old("Data/katalog.db"); }

  // Each call uses a new V1Import on the same Tdm and folders. statuses keeps the status lines of
  // this run only.
  V1ImportResult run(V1Edition edition, const std::string& path) {
    statuses.clear();
    V1Import import(*tdm, folders, edition);
    return import.run(path, [&](const std::string& s) { statuses.push_back(s); });
  }
  // "Name/Parent/Sequence" of every group in Count order.
  std::string groupList() {
    Table g(folders.DataFolder, productGroupsTableDef().fileName);
    g.open();
    std::string out;
    // Count order is record order of the opened groups table, and groupList compares against it as
    // one string.
    for (g.first(); !g.atEnd(); g.next())
      out += (out.empty() ? "" : " ") + g["ProductGroup"].asString() + "/" + g["Parent"].asString() + "/" +
             g["Sequence"].asString();
    return out;
  }
  // Joins one field of every catalogue record with '|' in table order. An empty catalogue gives
  // "", which the failure cases compare against.
  std::string column(const std::string& field) {
    Table c(folders.DataFolder, catalogueTableDef().fileName);
    c.open();
    std::string out;
    bool firstRecord = true;
    for (c.first(); !c.atEnd(); c.next(), firstRecord = false) out += (firstRecord ? "" : "|") + c[field].asString();
    return out;
  }

  test::TempDir dir;
  // Declared before sink, so it exists when sink is built with its address. Every message the
  // import shows lands in answers.log.
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  AppFolders folders;
  // Built in SetUp only after the tables exist, hence the pointer.
  std::unique_ptr<Tdm> tdm;
  std::vector<std::string> statuses;
};

}  // namespace

TEST_F(V1ImportTest, ProfessionalCatalogueWithGroupsPicturesAndAttributes) {
  test::writeParadoxTable(
      table(), professionalColumns(),
      {professionalRecord("Technik", "Kabel", 3L, "K1", "bild1.jpg", true, "Gr\x81\xE1" "e " + std::string(300, 'x')),
       professionalRecord("Technik", "Kabel", PxValue{}, "K2", "Bilder\\bild2.jpg", false, "kurz"),
       professionalRecord("Haushalt", "", 1L, "H1", "fehlt.jpg", false, ""),
       professionalRecord("Technik", "Stecker", 1L, "S1", "..\\..\\geheim.txt", false, "")},
      850);
  test::writeFile(folders.MediumImagesFolder + "bild1.jpg", "neu");  // replaced by the old picture

  const auto result = run(V1Edition::Professional, table());
  EXPECT_TRUE(answers.log.empty());
  EXPECT_EQ(result.imported, 4);
  // Groups count 1 to 5 in creation order: Technik, Kabel under 1, Haushalt, an unnamed group
  // under 3 for H1's empty WARENGR, and Stecker under 1. Sequence counts siblings, so Haushalt and
  // Stecker are second.
  EXPECT_EQ(groupList(), "Technik/0/1 Kabel/1/1 Haushalt/0/2 /3/1 Stecker/1/2");
  EXPECT_EQ(column("ItemNumber"), "K1|K2|H1|S1");
  // The numbers are group counts from the list above: Kabel 2, unnamed 4, Stecker 5.
  EXPECT_EQ(column("ProductGroup"), "2|2|4|5");
  EXPECT_EQ(column("Sequence"), "3|4|1|1");  // an empty position goes to the end of the group
  // The memo was written in code page 850 and arrives as Windows-1252. Empty memos give empty
  // ItemText.
  EXPECT_EQ(column("ItemText"), "Gr\xFC\xDF" "e " + std::string(300, 'x') + "|kurz||");
  // IsActive is the inverse of NICHTAKTIV.
  EXPECT_EQ(column("IsActive"), "False|True|True|True");
  EXPECT_EQ(column("IsMarked"), "True|True|True|True");
  EXPECT_EQ(column("IsTextInput"), "True|True|True|True");
  EXPECT_EQ(column("Price"), "12,5|12,5|12,5|12,5");
  EXPECT_EQ(column("GraduateQty1"), "5|5|5|5");
  EXPECT_EQ(column("GraduatePriceScale2"), "10,5|10,5|10,5|10,5");
  EXPECT_EQ(column("Attribute1"), "Farben|Farben|Farben|Farben");
  // Picture names are stored as written, even the one that climbs out of the folder. The checks
  // below show that file is not copied.
  EXPECT_EQ(column("MediumImageFile"), "bild1.jpg|Bilder\\bild2.jpg|fehlt.jpg|..\\..\\geheim.txt");
  EXPECT_EQ(column("HasDetail"), "False|False|False|False");

  // The old bild1.jpg overwrote the file placed there before the run. bild2 came from
  // bilder/Bild2.JPG and is stored under the lower-case name.
  EXPECT_EQ(test::readFile(folders.MediumImagesFolder + "bild1.jpg"), "alt-1");
  EXPECT_EQ(test::readFile(folders.MediumImagesFolder + "bild2.jpg"), "alt-2");  // found whatever the case
  // Two of four: fehlt.jpg does not exist, and geheim.txt is not copied.
  EXPECT_EQ(result.picturesCopied, 2);
  EXPECT_FALSE(std::filesystem::exists(folders.MediumImagesFolder + "geheim.txt"));

  // Lists keep their bytes and get lower-case names, the UTF-8 name included. The subfolder is not
  // copied.
  EXPECT_EQ(test::readFile(folders.AttributesFolder + "farben.txt"), "rot\r\ngr\xFCn\r\n");
  EXPECT_TRUE(std::filesystem::exists(folders.AttributesFolder + "gr\xC3\xB6\xC3\x9F" "en.txt"));
  EXPECT_FALSE(std::filesystem::exists(folders.AttributesFolder + "unter"));

  // Professional reports a start line, a count of records read so far, and a final count ending
  // with a full stop.
  EXPECT_EQ(statuses.front(), "Daten werden importiert...");
  EXPECT_EQ(statuses[1], "0 Datens\xE4tze von 4 gelesen...");
  EXPECT_EQ(statuses.back(), "4 Datens\xE4tze importiert.");
  // The group link is on after the run.
  EXPECT_TRUE(tdm->groupLinkActive());

  // A second run appends again and reuses the groups.
  run(V1Edition::Professional, table());
  EXPECT_EQ(column("ItemNumber"), "K1|K2|H1|S1|K1|K2|H1|S1");
  EXPECT_EQ(groupList(), "Technik/0/1 Kabel/1/1 Haushalt/0/2 /3/1 Stecker/1/2");
}

TEST_F(V1ImportTest, StandardCatalogueTakesItsDefaults) {
  test::writeParadoxTable(table(), kStandardColumns,
                          {{1L, std::string("Kabel"), 2L, std::string("K1"), std::string("Kabel rot"),
                            PxValue{}, std::string("bild1.jpg"), PxValue{}, 3.25, std::string("Memo"), PxValue{}}});
  // A single record whose fields from PREIS on are not written stay empty.
  const auto result = run(V1Edition::Standard, table());
  EXPECT_TRUE(answers.log.empty());
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(groupList(), "Kabel/0/1");
  // The defaults Standard gives to fields its table lacks: active, not marked, no text input, no
  // attribute.
  EXPECT_EQ(column("IsActive"), "True");
  EXPECT_EQ(column("IsMarked"), "False");
  EXPECT_EQ(column("IsTextInput"), "False");
  EXPECT_EQ(column("Attribute1"), "");
  EXPECT_EQ(column("Price"), "3,25");
  EXPECT_EQ(column("ItemText"), "Memo");
  // Standard has no start line. Its first status is the read count, and its final line ends with
  // '!'.
  EXPECT_EQ(statuses.front(), "0 Datens\xE4tze von 1 gelesen...");
  EXPECT_EQ(statuses.back(), "1 Datens\xE4tze importiert!");
  // A Standard import copies no attribute lists.
  EXPECT_FALSE(std::filesystem::exists(folders.AttributesFolder + "farben.txt"));
}

TEST_F(V1ImportTest, StandardTableInTheProfessionalWindow) {
  test::writeParadoxTable(table(), kStandardColumns, {{1L, std::string("Kabel")}});
  const auto result = run(V1Edition::Professional, table());
  // A Standard table run as Professional gives exactly one message, of kind Error, and imports
  // nothing.
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "Dies ist keine Artikel-Datendatei!");
  EXPECT_EQ(answers.log[0].kind, MessageKind::Error);
  EXPECT_EQ(result.imported, 0);
  EXPECT_EQ(column("ItemNumber"), "");
  // The attribute lists of the old installation arrive all the same.
  EXPECT_TRUE(std::filesystem::exists(folders.AttributesFolder + "farben.txt"));
}

TEST_F(V1ImportTest, PathAndFileMessages) {
  const struct {
    V1Edition edition;
    std::string path;
    std::string content;  // empty: no file
    std::string message;
  } cases[] = {
      {V1Edition::Professional, old("Data/fehlt.db"), "",
       "Datei " + old("Data/fehlt.db") + " nicht vorhanden!\n Bitte geben Sie einen g\xFCltigen Dateinamen und Pfad an!"},
      {V1Edition::Professional, old("Data/katalog.txt"), "x",
       old("Data/katalog.txt") + " ist keine Katalyx-Datendatei;\nbitte w\xE4hlen Sie eine Datei mit der Endung .db!"},
      {V1Edition::Standard, old("Data/katalog.txt"), "x",
       old("Data/katalog.txt") + " ist keine Datendatei;\nbitte w\xE4hlen Sie eine Datei mit der Endung .db!"},
      {V1Edition::Professional, old("Data/text.DB"), "Nr;Name\r\n",
       "Das ist keine Daten-Datei!\nBitte w\xE4hlen Sie eine andere Datei!"},
      {V1Edition::Standard, old("Data/text.DB"), "Nr;Name\r\n",
       "Das ist keine Katalyx Daten-Datei!\nBitte w\xE4hlen Sie eine andere Datei!"},
  };
  // A file is written only when content is given. canStart is true just for existing files,
  // whatever their extension or content. Each run must show exactly one message, and the wording
  // depends on the edition.
  for (const auto& c : cases) {
    if (!c.content.empty()) test::writeFile(c.path, c.content);
    answers.log.clear();
    EXPECT_EQ(V1Import::canStart(c.path), !c.content.empty());
    run(c.edition, c.path);
    ASSERT_EQ(answers.log.size(), 1u) << c.path;
    EXPECT_EQ(answers.log[0].text, c.message);
  }
  // None of the failed runs added an article, and the group link is still on.
  EXPECT_EQ(column("ItemNumber"), "");
  EXPECT_TRUE(tdm->groupLinkActive());
}

TEST_F(V1ImportTest, MissingMemoFileIsAnOpenError) {
  test::writeParadoxTable(table(), professionalColumns(),
                          {professionalRecord("Technik", "Kabel", 1L, "K1", "", false, std::string(100, 'm'))});
  // The table keeps its memo column but loses its memo file. The user gets the general
  // not-a-data-file message, while result.detail names the memo file.
  std::filesystem::remove(old("Data/katalog.mb"));
  const auto result = run(V1Edition::Professional, table());
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "Das ist keine Daten-Datei!\nBitte w\xE4hlen Sie eine andere Datei!");
  EXPECT_NE(result.detail.find("Memodatei"), std::string::npos);
  EXPECT_EQ(column("ItemNumber"), "");
}

TEST_F(V1ImportTest, FailingRecordIsSkippedSilently) {
  // The current catalogue keeps what it had.
  tdm->Catalogue.append();
  tdm->Catalogue["ItemNumber"].setString("alt");
  tdm->Catalogue.post();
  // REIHENFOLGE as text lets the second record carry "zwei", which cannot become a position. That
  // record is skipped without a message, and the other two follow the existing article.
  test::writeParadoxTable(table(), professionalColumns(pxfAlpha),
                          {professionalRecord("T", "K", std::string("1"), "A", "", false, ""),
                           professionalRecord("T", "K", std::string("zwei"), "B", "", false, ""),
                           professionalRecord("T", "K", std::string("3"), "C", "", false, "")});
  const auto result = run(V1Edition::Professional, table());
  EXPECT_TRUE(answers.log.empty());
  // read counts all three; imported and skipped split them 2 and 1.
  EXPECT_EQ(result.read, 3);
  EXPECT_EQ(result.imported, 2);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(column("ItemNumber"), "alt|A|C");
  EXPECT_EQ(statuses.back(), "3 Datens\xE4tze importiert.");  // the Professional count is of records read
}

TEST_F(V1ImportTest, LinkStaysOffWhenItWasOff) {
  test::writeParadoxTable(table(), kStandardColumns, {{1L, std::string("Kabel")}});
  // With the link switched off before the run, the import leaves it off; the other tests find it
  // on before and after.
  tdm->setGroupLinkActive(false);
  run(V1Edition::Standard, table());
  EXPECT_FALSE(tdm->groupLinkActive());
}

namespace {

// The result of one quarvel-cli run.
struct CliRun {
  int exitCode;
  std::string output;  // stdout and stderr, UTF-8
};

// Runs the built quarvel-cli through the shell with stderr merged into stdout, then reads the pipe
// to its end before pclose waits for the child. exitCode stays -1 when popen fails or the child
// does not exit normally.
CliRun importV1Cli(const std::string& programFolder, const std::string& arguments) {
  const std::string command = std::string(QUARVEL_BINARY_DIR) + "/program/quarvel-cli --program-folder '" +
                              programFolder + "' import-v1 " + arguments + " 2>&1";
  CliRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

// quarvel-cli import-v1: the same import without windows, its exit codes and German lines.
TEST_F(V1ImportTest, CommandLineImportsAndReportsInGerman) {
  const std::string program = dir.path() + "programm/";
  // Derives the folders the CLI uses for this program folder, so the test can check the same
  // places.
  const AppFolders target = AppFolders::fromExecutable(program + "quarvel");
  createMissingCatalogueTables(target.DataFolder);
  test::writeParadoxTable(table(), professionalColumns(),
                          {professionalRecord("Technik", "Kabel", 1L, "K1", "bild1.jpg", true, std::string(400, 'm')),
                           professionalRecord("Technik", "Kabel", 2L, "K2", "", false, "kurz")});
  const std::string standardTable = old("Std/Data/katalog.db");
  test::writeParadoxTable(standardTable, kStandardColumns,
                          {{1L, std::string("Kabel"), 2L, std::string("K3"), std::string("Kabel blau")}});
  // A file ending in .db that is no Paradox table.
  test::writeFile(old("Data/kaputt.db"), "keine Paradox-Tabelle");
  auto articleCount = [&] {
    Table c(target.DataFolder, catalogueTableDef().fileName);
    c.open();
    return c.recordCount();
  };

  // The cases run in order on the same target. So articlesAfter runs on, 2 then 3, and the failing
  // cases must leave 3.
  struct Case {
    std::string arguments;
    int exitCode;
    std::vector<std::string> lines;  // each somewhere in the output
    long long articlesAfter;
  };
  // Expected lines are UTF-8, because the CLI writes UTF-8, unlike the Windows-1252 strings
  // elsewhere. Failing imports exit with 1 and wrong usage with 2. "2 Attributlisten" does not
  // count the file in the subfolder.
  const Case cases[] = {
      {"--professional '" + table() + "'", 0,
       {"2 Datens\xC3\xA4tze importiert.\n", "1 Bilder kopiert\n", "2 Attributlisten kopiert\n"}, 2},
      {"--standard '" + standardTable + "'", 0, {"1 Datens\xC3\xA4tze importiert!\n", "0 Bilder kopiert\n"}, 3},
      {"--professional '" + old("Data/fehlt.db") + "'", 1,
       {"Datei " + old("Data/fehlt.db") + " nicht vorhanden!\n Bitte geben Sie einen g\xC3\xBCltigen Dateinamen"}, 3},
      {"--professional '" + old("Data/kaputt.db") + "'", 1,
       {"Fehler: Das ist keine Daten-Datei!\nBitte w\xC3\xA4hlen Sie eine andere Datei!"}, 3},
      {"--standard '" + old("Data/kaputt.db") + "'", 1, {"Das ist keine Katalyx Daten-Datei!"}, 3},
      {"'" + table() + "'", 2, {"Aufruf: quarvel-cli import-v1 --professional|--standard KATALOG.DB"}, 3},
      {"--professional", 2, {"Aufruf: quarvel-cli import-v1"}, 3},
  };
  for (const Case& c : cases) {
    const CliRun run = importV1Cli(program, c.arguments);
    // The arguments and full output are streamed so a failing case can be read from the log.
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
    for (const std::string& line : c.lines) EXPECT_NE(run.output.find(line), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_EQ(articleCount(), c.articlesAfter) << c.arguments;  // nothing of the catalogue is lost
  }
  // The Professional run brought the picture, the lists in lower case and the memo text.
  EXPECT_EQ(test::readFile(target.MediumImagesFolder + "bild1.jpg"), "alt-1");
  EXPECT_EQ(test::readFile(target.AttributesFolder + "farben.txt"), "rot\r\ngr\xFCn\r\n");
  // The first catalogue record is K1 from the Professional run. It carries its 400-character memo,
  // and its NICHTAKTIV true gives IsActive False.
  Table c(target.DataFolder, catalogueTableDef().fileName);
  c.open();
  c.first();
  EXPECT_EQ(c["ItemText"].asString(), std::string(400, 'm'));
  EXPECT_EQ(c["IsActive"].asString(), "False");
}
