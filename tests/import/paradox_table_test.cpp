/*
 * Checks that ParadoxTable reads tables written by the pxlib fixture. A sample with every
 * converted column type and short, medium and long memos must come back as text. Alpha and memo
 * texts in code pages 850, 437 and 1252 must arrive as Windows-1252. Missing, non-table, cut and
 * randomly damaged files must end in ImportError rather than a crash. Each test writes into its
 * own TempDir, opens the table and then alternates next() with text() or logical(). The damage
 * tests read the written bytes, alter a copy and write it under another name before opening it.
 */
#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

#include <filesystem>
#include <random>

#include "import/import_error.h"
#include "import/paradox_table.h"
#include "paradox_fixture.h"
#include "support/temp_dir.h"

using namespace quarvel;
using test::PxColumn;
using test::PxValue;

namespace {

// One column of each type the reader converts. ARTMEMO's length of 30 leaves a 20-byte leader, by
// the fixture's leader-plus-10 rule. So "kurz" fits in the leader, and the 100- and 5000-character
// memos do not.
const std::vector<PxColumn> kColumns = {
    {"ARTNR", pxfAlpha, 16},     {"PREIS", pxfNumber, 8},      {"KURS", pxfCurrency, 8},
    {"REIHENFOLGE", pxfShort, 2}, {"MENGE", pxfLong, 4},        {"NICHTAKTIV", pxfLogical, 1},
    {"DATUM", pxfDate, 4},       {"ARTMEMO", pxfMemoBLOb, 30},
};

// Builds a repeating a-to-z text of the given length, so the assertions can rebuild each expected
// memo; memoOf(0) is empty.
std::string memoOf(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Three records with memos in the leader, in a shared block and in a block of their own,
// then enough records to need several data blocks.
std::vector<std::vector<PxValue>> sampleRecords() {
  // Record 1 fills every field. Record 2 has negative numbers and leaves KURS and DATUM empty.
  // Record 3 leaves most fields empty and puts 1e20 into KURS.
  std::vector<std::vector<PxValue>> records = {
      {std::string("A-1"), 12.5, 3.0, 7L, 100000L, true, 728783L, std::string("kurz")},
      {std::string("A-2"), -0.25, PxValue{}, -3L, -70000L, false, PxValue{}, memoOf(100)},
      {std::string(""), PxValue{}, 1e20, PxValue{}, PxValue{}, PxValue{}, PxValue{}, memoOf(5000)},
  };
  // Adds 200 records, 203 in all, as recordCount checks later. Their memo lengths cycle through 0
  // to 49, which is why the reading loop rebuilds them with n % 50.
  for (long i = 0; i < 200; ++i)
    records.push_back({"N" + std::to_string(i), static_cast<double>(i) / 4, PxValue{}, i, i, PxValue{}, PxValue{},
                       memoOf(static_cast<size_t>(i % 50))});
  return records;
}

}  // namespace

TEST(ParadoxTable, ReadsEveryFieldAsText) {
  test::TempDir dir;
  test::writeParadoxTable(dir.file("katalog.db"), kColumns, sampleRecords());
  ParadoxTable table;
  table.open(dir.file("katalog.db"));  // finds katalog.mb for KATALOG.MB
  EXPECT_EQ(table.fields().size(), 8u);
  EXPECT_EQ(table.recordCount(), 203u);
  EXPECT_EQ(table.codePage(), 1252);

  // PREIS 12.5 reads as "12,5", so numbers use a decimal comma; KURS 3.0 reads as "3", with no
  // fraction digits.
  ASSERT_TRUE(table.next());
  EXPECT_EQ(table.text("artnr"), "A-1");  // names compare without case
  EXPECT_EQ(table.text("PREIS"), "12,5");
  EXPECT_EQ(table.text("KURS"), "3");
  EXPECT_EQ(table.text("REIHENFOLGE"), "7");
  EXPECT_EQ(table.text("MENGE"), "100000");
  EXPECT_EQ(table.logical("NICHTAKTIV"), std::optional<bool>(true));
  // The date value 728783 written by the fixture reads back as 04.05.1996, day first with dots.
  EXPECT_EQ(table.text("DATUM"), "04.05.1996");
  EXPECT_EQ(table.text("ARTMEMO"), "kurz");
  // A field the table lacks reads as empty text instead of throwing. hasField is how a caller
  // tells it apart from an empty field.
  EXPECT_EQ(table.text("FEHLT"), "");
  EXPECT_FALSE(table.hasField("FEHLT"));

  ASSERT_TRUE(table.next());
  EXPECT_EQ(table.text("PREIS"), "-0,25");
  EXPECT_EQ(table.text("KURS"), "");
  EXPECT_EQ(table.text("REIHENFOLGE"), "-3");
  EXPECT_EQ(table.text("MENGE"), "-70000");
  EXPECT_EQ(table.logical("NICHTAKTIV"), std::optional<bool>(false));
  EXPECT_EQ(table.text("ARTMEMO"), memoOf(100));

  ASSERT_TRUE(table.next());
  EXPECT_EQ(table.text("ARTNR"), "");
  EXPECT_EQ(table.text("PREIS"), "");
  // 1e20 comes back as "1E20", with a capital E and no fraction digits.
  EXPECT_EQ(table.text("KURS"), "1E20");
  EXPECT_EQ(table.logical("NICHTAKTIV"), std::nullopt);
  EXPECT_EQ(table.text("ARTMEMO"), memoOf(5000));

  // The remaining 200 records must come in write order. n must reach exactly 200, and next() must
  // stay false after the end.
  long n = 0;
  while (table.next()) {
    EXPECT_EQ(table.text("ARTNR"), "N" + std::to_string(n));
    EXPECT_EQ(table.text("ARTMEMO"), memoOf(static_cast<size_t>(n % 50)));
    ++n;
  }
  EXPECT_EQ(n, 200);
  EXPECT_FALSE(table.next());
}

TEST(ParadoxTable, CodePagesBecomeWindows1252) {
  // "Grüße ä" in each code page; the 437 table also has a box drawing character.
  const struct {
    int codePage;
    std::string text;
    std::string expected;
  } cases[] = {
      {850, "Gr\x81\xE1" "e \x84", "Gr\xFC\xDF" "e \xE4"},
      {437, "Gr\x81\xE1" "e \x84\xC4", "Gr\xFC\xDF" "e \xE4?"},
      {1252, "Gr\xFC\xDF" "e \xE4", "Gr\xFC\xDF" "e \xE4"},
  };
  // Each code page gets its own directory and table. The memo is the text plus 40 dots, far longer
  // than the 1-byte leader of an 11-byte memo column. So conversion is checked both in the record
  // and in the memo file.
  for (const auto& c : cases) {
    test::TempDir dir;
    test::writeParadoxTable(dir.file("k.db"), {{"ARTBESCHR", pxfAlpha, 40}, {"ARTMEMO", pxfMemoBLOb, 11}},
                            {{c.text, c.text + std::string(40, '.')}}, c.codePage);
    ParadoxTable table;
    table.open(dir.file("k.db"));
    // codePage() reports the table's own code page, while text() returns the converted bytes.
    EXPECT_EQ(table.codePage(), c.codePage);
    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.text("ARTBESCHR"), c.expected) << c.codePage;
    EXPECT_EQ(table.text("ARTMEMO"), c.expected + std::string(40, '.')) << c.codePage;
  }
}

TEST(ParadoxTable, FilesThatAreNoTablesGiveGermanMessages) {
  test::TempDir dir;
  // Reads every record's memo, so errors raised only when a memo is fetched are caught too. It
  // returns the ImportError text, or an empty string when nothing threw, which makes the find
  // below fail.
  auto messageOf = [&](const std::string& path) -> std::string {
    ParadoxTable table;
    try {
      table.open(path);
      while (table.next()) table.text("ARTMEMO");
    } catch (const ImportError& e) {
      return e.what();
    }
    return {};
  };
  EXPECT_NE(messageOf(dir.file("fehlt.db")).find("Datei nicht gefunden"), std::string::npos);
  test::writeFile(dir.file("text.db"), "Nr;Name\r\n1;Kabel\r\n");
  EXPECT_NE(messageOf(dir.file("text.db")).find("keine Paradox-Tabelle"), std::string::npos);
  // An empty file counts as a non-table, not as a missing file.
  test::writeFile(dir.file("leer.db"), "");
  EXPECT_NE(messageOf(dir.file("leer.db")).find("keine Paradox-Tabelle"), std::string::npos);

  test::writeParadoxTable(dir.file("k.db"), kColumns, sampleRecords());
  // The table still has a memo column, so opening it without its .mb file must fail with its own
  // message.
  std::filesystem::remove(dir.file("k.mb"));
  EXPECT_NE(messageOf(dir.file("k.db")).find("fehlt die Memodatei"), std::string::npos);
}

TEST(ParadoxTable, CutFilesGiveMessagesNotCrashes) {
  test::TempDir dir;
  test::writeParadoxTable(dir.file("k.db"), kColumns, sampleRecords());
  const std::string db = test::readFile(dir.file("k.db"));
  const std::string mb = test::readFile(dir.file("k.mb"));
  // Every cut of the .DB file, from inside the header to 1500 bytes short of the end, must throw
  // during open or reading. A cut that reads quietly to the end would leave failures below 6.
  int failures = 0;
  for (size_t cut : {size_t{10}, size_t{0x60}, size_t{0x300}, size_t{0x800}, size_t{0x900}, db.size() - 1500}) {
    test::writeFile(dir.file("c.db"), db.substr(0, cut));
    test::writeFile(dir.file("c.mb"), mb);
    ParadoxTable table;
    try {
      table.open(dir.file("c.db"));
      while (table.next()) table.text("ARTMEMO");
    } catch (const ImportError&) {
      ++failures;
    }
  }
  EXPECT_EQ(failures, 6);
  // Inside the header, inside a shared block, inside the long memo's own block.
  const size_t longMemo = mb.find(std::string("\x88\x13\0\0", 4));
  ASSERT_NE(longMemo, std::string::npos);
  // Here the .DB file is whole and only the memo file is cut. Streaming cut names the case that
  // did not throw.
  for (size_t cut : {size_t{100}, size_t{0x1100}, longMemo + 1000}) {
    test::writeFile(dir.file("c.db"), db);
    test::writeFile(dir.file("c.mb"), mb.substr(0, cut));
    ParadoxTable table;
    EXPECT_THROW(
        {
          table.open(dir.file("c.db"));
          while (table.next()) table.text("ARTMEMO");
        },
        ImportError)
        << cut;
  }
}

TEST(ParadoxTable, RandomDamageNeverReadsOutsideTheFiles) {
  test::TempDir dir;
  test::writeParadoxTable(dir.file("k.db"), kColumns, sampleRecords());
  const std::string db = test::readFile(dir.file("k.db"));
  const std::string mb = test::readFile(dir.file("k.mb"));
  // A fixed seed makes the 300 rounds of damage the same on every run.
  std::mt19937 random(4711);
  for (int round = 0; round < 300; ++round) {
    std::string badDb = db;
    std::string badMb = mb;
    // Odd rounds damage the .DB copy and even rounds the .MB copy. Every third round may hit
    // anywhere; the others hit only the first 0x900 bytes.
    std::string& victim = round % 2 ? badDb : badMb;
    // Damage the headers more often than the bulk of the data.
    const size_t span = round % 3 == 0 ? victim.size() : std::min<size_t>(victim.size(), 0x900);
    // Overwrites four random bytes. The round passes whether reading ends normally or throws
    // ImportError; any other exception or a crash fails the test.
    for (int k = 0; k < 4; ++k) victim[random() % span] = static_cast<char>(random());
    test::writeFile(dir.file("r.db"), badDb);
    test::writeFile(dir.file("r.mb"), badMb);
    ParadoxTable table;
    try {
      table.open(dir.file("r.db"));
      // Fetches every field of every record, so damage in any column or memo gets reached.
      while (table.next())
        for (const auto& field : table.fields()) table.text(field.name);
    } catch (const ImportError&) {
    }
  }
}
