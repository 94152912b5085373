/*
 * Tests the article import against fresh catalogue tables: TProdGrp, which finds or creates
 * product groups from a "|"-separated path, and ImportRun, which reads the chosen text file,
 * evaluates each assignment row for every line and writes or updates catalogue records. Each
 * ImportTest case writes its source with chooseSource, sets rows with assign, runs the import and
 * reads the tables back through articles, groups, groupList or column, all in Count order. The
 * expectations pin down matching modes, decimal, boolean and integer conversion, sequence
 * numbering, stopping, failures and the counters of ImportRunResult.
 */
#include <gtest/gtest.h>

#include "core/event_pump.h"
#include "import/import_error.h"
#include "import/import_targets.h"
#include "import/product_group_path.h"
#include "import_fixture.h"

using namespace quarvel;
using test::ImportTest;

// ---- group paths ------------------------------------------------------------------

class GroupPathTest : public ImportTest {};

// Levels compare exactly, with case and blanks: "computer", "Computer " and " Drucker" each become
// new groups, and "|x|" makes an empty-named top group, "x" below it and another empty name below
// "x".
TEST_F(GroupPathTest, LevelsAreFoundOrCreatedExactly) {
  TProdGrp resolver(dataFolder());
  const long long import = resolver.ResolveGroupPath("Import");
  EXPECT_EQ(resolver.ResolveGroupPath("Import"), import);
  const long long computer = resolver.ResolveGroupPath("Computer");
  const long long drucker = resolver.ResolveGroupPath("Computer|Drucker");
  EXPECT_NE(drucker, computer);
  resolver.ResolveGroupPath("computer");
  resolver.ResolveGroupPath("Computer | Drucker");
  resolver.ResolveGroupPath("|x|");
  // Parent values refer to these numbers, and here they follow creation order: Computer is the
  // second group created, so Drucker's Parent is 2.
  EXPECT_EQ(computer, 2);
  // Tracing the calls: Import 1, Computer 2, Drucker 3 under 2, computer 4, "Computer " 5, "
  // Drucker" 6 under 5, "" 7, "x" 8 under 7 and "" 9 under 8. Each sequence counts on among its
  // parent's children.
  EXPECT_EQ(groupList(), "Import/0/1 Computer/0/2 Drucker/2/1 computer/0/3 Computer /0/4  Drucker/5/1 /0/5 x/7/1 /8/1");
  // A fresh resolver finds what the first created.
  TProdGrp again(dataFolder());
  // The lookup reads the stored table, so a resolver with no earlier calls still returns the same
  // number and adds no group.
  EXPECT_EQ(again.ResolveGroupPath("Computer|Drucker"), drucker);
  EXPECT_EQ(groups().size(), 9u);
}

// The groups are appended directly with chosen sequences, so the resolver meets a table it did not
// build.
TEST_F(GroupPathTest, SequenceFollowsTheChildCreatedLast) {
  {
    Table g(dataFolder(), productGroupsTableDef().fileName);
    g.open();
    for (auto [name, sequence] : {std::pair{"A", 9}, std::pair{"B", 4}}) {
      g.append();
      g["ProductGroup"].setString(name);
      g["Parent"].setInteger(0);
      g["Sequence"].setInteger(sequence);
      g.post();
    }
  }
  TProdGrp resolver(dataFolder());
  // B was appended last with sequence 4, so the next top-level sequence is 5, although A holds 9.
  EXPECT_EQ(resolver.NextGroupSequence(0), 5);  // after B, the most recent, not after A
  resolver.ResolveGroupPath("C");
  resolver.ResolveGroupPath("D");
  EXPECT_EQ(groupList(), "A/0/9 B/0/4 C/0/5 D/0/6");
  // A parent with no children starts its sequence at 1.
  EXPECT_EQ(resolver.NextGroupSequence(42), 1);
}

// The stored name keeps only 255 of the 300 characters, so the second resolver compares the full
// name with the cut one, finds no match and creates a second group.
TEST_F(GroupPathTest, OverlongNameIsCutAndNeverFoundAgain) {
  const std::string name(300, 'n');
  TProdGrp first(dataFolder());
  first.ResolveGroupPath(name);
  TProdGrp second(dataFolder());
  second.ResolveGroupPath(name);
  const auto all = groups();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].at("ProductGroup").size(), 255u);
}

// ---- import run -----------------------------------------------------------------------

TEST_F(ImportTest, ImportsArticlesIntoGroups) {
  // The quoted name contains the delimiter, the price column mixes a dot, a comma and an empty
  // value, the text contains a bare double quote and one name has a single non-ASCII byte.
  chooseSource(
      "Nr;Gruppe;Name;Preis;Text\r\n"
      "1;Computer|Drucker;\"Laser; schwarz\";199.5;24\" Monitor\r\n"
      "2;Computer|Drucker;K\xE4" "bel;2,50;\r\n"
      "3;Computer;'Maus';;x\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Gruppe", "Warengruppe"}, {"Name", "Artikelbezeichnung"},
          {"Preis", "Preis"}, {"Text", "Artikelbeschreibung"}});
  std::vector<std::string> statuses;
  progress.setStatus = [&](const std::string& s) { statuses.push_back(s); };
  std::string progressText;
  progress.setProgressText = [&](const std::string& s) { progressText = s; };
  bool finished = false;
  progress.finished = [&] { finished = true; };

  const auto result = run();
  EXPECT_EQ(result.outcome, ImportRunResult::Outcome::Completed);
  EXPECT_EQ(result.written, 3);
  EXPECT_TRUE(answers.log.empty());
  EXPECT_EQ(groupList(), "Computer/0/1 Drucker/1/1");
  const auto a = articles();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].at("ItemDescription"), "Laser; schwarz");
  // Prices are read back with a decimal comma: "199.5" gives "199,5", "2,50" gives "2,5" and an
  // empty price stays empty.
  EXPECT_EQ(a[0].at("Price"), "199,5");
  // A double quote coming from a column becomes two apostrophes, as it does in expression
  // evaluation.
  EXPECT_EQ(a[0].at("ItemText"), "24'' Monitor");
  EXPECT_EQ(a[1].at("ItemDescription"), "K\xE4" "bel");
  // ProductGroup holds group numbers: both printers go into Drucker (2) with sequences 1 and 2,
  // and the mouse into Computer (1) with sequence 1.
  EXPECT_EQ(column("ProductGroup"), "2 2 1");
  EXPECT_EQ(column("Sequence"), "1 2 1");
  EXPECT_EQ(column("Price"), "199,5 2,5 ");
  // None of these fields has a row, so every new article gets these values.
  EXPECT_EQ(column("IsMarked"), "True True True");
  EXPECT_EQ(column("IsActive"), "True True True");
  EXPECT_EQ(column("HasDetail"), "False False False");
  EXPECT_EQ(column("VATRate"), "0 0 0");

  // The first status is shown before any record is written, and the status is cleared at the end
  // while the progress text keeps the count.
  EXPECT_EQ(statuses.front(), "Import l\xE4uft, 0 Datens\xE4tze...");
  EXPECT_EQ(statuses.back(), "");
  EXPECT_EQ(progressText, "3 Datens\xE4tze importiert.");
  EXPECT_TRUE(finished);
  EXPECT_EQ(importMessageLog().lines(),
            (std::vector<std::string>{"Import beginnt", "3 Datens\xE4tze importiert."}));
}

// Each case sets the header option, rewrites the source and imports a single column into empty
// tables.
TEST_F(ImportTest, HeaderOnlyEmptyAndOneLineFiles) {
  const struct {
    const char* content;
    bool header;
    long long written;
  } cases[] = {
      {"Nr\r\n1\r\n", true, 1},
      {"Nr\r\n", true, 0},
      {"Nr", true, 0},
      {"", true, 0},
      {"", false, 0},
      {"1\r\n2\r\n", false, 2},
      {"Nr\r\n\r\n", true, 1},  // an empty line is imported like any other
  };
  for (const auto& c : cases) {
    settings.setColumnHeader(c.header);
    chooseSource(c.content);
    // Without a header line the columns are named "Field[1]", "Field[2]" and so on.
    assign({{c.header ? "Nr" : "Field[1]", "Artikelnummer"}});
    EXPECT_EQ(run().written, c.written) << c.content;
  }
  settings.setColumnHeader(true);
}

// The rows stay the same throughout; only the source text and the matching mode change between
// runs.
TEST_F(ImportTest, MatchingModes) {
  chooseSource("Nr;Gruppe;Name;Preis\r\n1;A;Eins;1\r\n2;A;Zwei;2\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Gruppe", "Warengruppe"}, {"Name", "Artikelbezeichnung"}, {"Preis", "Preis"}});
  run();
  run();
  // ImportAll never looks for existing articles, so the second run appends both lines again.
  EXPECT_EQ(column("ItemNumber"), "1 2 1 2");  // "alle importieren" doubles

  rewriteSource("Nr;Gruppe;Name;Preis\r\n1;A;Eins;5\r\n3;A;Drei;3\r\n");
  run(ArticleMatching::GroupAndItemNumber, ExistingArticles::Overwrite);
  // Only the first stored article with group A and number 1 gets price 5; the second copy keeps 1,
  // and number 3 is appended.
  EXPECT_EQ(column("Price"), "5 2 1 2 3");  // the first match is updated, 3 is new
  // With Ignore, both lines match existing articles and nothing is written or changed.
  run(ArticleMatching::GroupAndItemNumber, ExistingArticles::Ignore);
  EXPECT_EQ(column("ItemNumber"), "1 2 1 2 3");

  rewriteSource("Nr;Gruppe;Name;Preis\r\n9;A;Zwei;7\r\n");
  // Group A with description "Zwei" matches the first such article, which takes number 9 and price
  // 7.
  run(ArticleMatching::GroupAndDescription);
  EXPECT_EQ(column("ItemNumber"), "1 9 1 2 3");
  rewriteSource("Nr;Gruppe;Name;Preis\r\n9;B;Zwei;7\r\n");
  run(ArticleMatching::GroupAndDescription);  // another group: a new article
  EXPECT_EQ(articles().size(), 6u);

  // A key written earlier in the same run, and a stored key with an umlaut, are matched.
  rewriteSource("Nr;Gruppe;Name;Preis\r\n\xC4" "1;B;Neu;1\r\n\xC4" "1;B;Neu;4\r\n");
  // The second line finds the article the first line just wrote, so only one is added and its
  // price becomes 4.
  run(ArticleMatching::GroupAndItemNumber, ExistingArticles::Overwrite);
  EXPECT_EQ(articles().size(), 7u);
  rewriteSource("Nr;Gruppe;Name;Preis\r\n\xC4" "1;B;Neu;8\r\n\xE4" "1;B;Neu;9\r\n");
  // The upper-case key updates that article to 8, while the lower-case key finds no match and is
  // appended with 9.
  run(ArticleMatching::GroupAndItemNumber, ExistingArticles::Overwrite);
  EXPECT_EQ(column("ItemNumber"), "1 9 1 2 3 9 \xC4" "1 \xE4" "1");  // the number compares exactly
  EXPECT_EQ(column("Price"), "5 7 1 2 3 7 8 9");
}

// The first run puts both articles into group A (1) with sequences 1 and 2.
TEST_F(ImportTest, ItemNumberOnlyKeepsGroupAndSequence) {
  chooseSource("Nr;Gruppe;Preis\r\n1;A;1\r\n2;A;2\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Gruppe", "Warengruppe"}, {"Preis", "Preis"}});
  run();
  // Without a "Warengruppe" row the update keeps the article where it is.
  chooseSource("Nr;Preis\r\n2;20\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Preis", "Preis"}});
  // Matching uses the number alone, so article 2 is found although no group is given.
  run(ArticleMatching::ItemNumberOnly);
  const auto a = articles();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1].at("Price"), "20");
  EXPECT_EQ(a[1].at("ProductGroup"), "1");
  EXPECT_EQ(a[1].at("Sequence"), "2");
  // A new article without a group row lands in "Import".
  rewriteSource("Nr;Preis\r\n3;30\r\n");
  // Number 3 is new, has no group value and so gets the group "Import", created as the second
  // top-level group.
  run(ArticleMatching::ItemNumberOnly);
  EXPECT_EQ(groupList(), "A/0/1 Import/0/2");
  EXPECT_EQ(column("ProductGroup"), "1 1 2");
}

// The stored number keeps 16 of the 20 digits, so the second run compares the full number with the
// cut one and appends a second article.
TEST_F(ImportTest, LongItemNumberIsCutAndNeverMatches) {
  chooseSource("Nr\r\n12345678901234567890\r\n");
  assign({{"Nr", "Artikelnummer"}});
  run(ArticleMatching::ItemNumberOnly);
  run(ArticleMatching::ItemNumberOnly);
  EXPECT_EQ(column("ItemNumber"), "1234567890123456 1234567890123456");
}

// Both the empty and the blank-only group value go to "Import", which is created first and so gets
// number 1.
TEST_F(ImportTest, EmptyGroupValueLandsInImport) {
  chooseSource("Nr;Gruppe\r\n1;\r\n2;  \r\n3;X\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Gruppe", "Warengruppe"}});
  run();
  EXPECT_EQ(groupList(), "Import/0/1 X/0/2");
  EXPECT_EQ(column("ProductGroup"), "1 1 2");
}

// Four articles with price 7 are created first, then updated by number with other price notations.
TEST_F(ImportTest, DecimalRule) {
  chooseSource("Nr;Preis\r\n1;7\r\n2;7\r\n3;7\r\n4;7\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Preis", "Preis"}});
  run();
  rewriteSource("Nr;Preis\r\n1;12.5\r\n2;1.234,50\r\n3;\r\n4;3,14159\r\n");
  run(ArticleMatching::ItemNumberOnly);
  // "12.5" becomes 12,5, "1.234,50" leaves the price at 7, an empty value empties it and "3,14159"
  // is kept to two decimals.
  EXPECT_EQ(column("Price"), "12,5 7  3,14");
}

// Each case has one faulty or valid value between two plain lines, so a failure shows whether the
// lines before and after were written.
TEST_F(ImportTest, ConversionErrorsEndTheRun) {
  const struct {
    const char* value;
    const char* target;
    const char* message;  // empty: stored
    const char* stored;
  } cases[] = {
      {"5,5", "Staffelmenge 1", "", "5,5"},
      {"5.5", "Staffelmenge 1", "'5.5' ist kein g\xFCltiger Flie\xDFkommawert f\xFCr Feld 'GraduateQty1'", ""},
      {"falsch", "Aktiv", "", "False"},
      {"W", "Aktiv", "", "True"},
      {"X", "Aktiv", "'X' ist kein g\xFCltiger boolescher Wert f\xFCr Feld 'IsActive'", ""},
      {"True", "Detail", "'True' ist kein g\xFCltiger boolescher Wert f\xFCr Feld 'HasDetail'", ""},
      {"1,5", "Reihenfolge", "'1,5' ist kein g\xFCltiger Integerwert f\xFCr Feld 'Sequence'", ""},
  };
  for (const auto& c : cases) {
    // The tables go into a fresh folder per case, while the source file is still written to the
    // fixture's folder.
    test::TempDir fresh;  // each case on empty tables
    createMissingCatalogueTables(fresh.path());
    chooseSource(std::string("Nr;Wert\r\nvorher;\r\nneu;") + c.value + "\r\nnachher;\r\n");
    assign({{"Nr", "Artikelnummer"}, {"Wert", c.target}});
    answers.log.clear();
    options.matching = ArticleMatching::ImportAll;
    const auto result = ImportRun(fresh.path(), setup, options, progress);
    Table t(fresh.path(), catalogueTableDef().fileName);
    t.open();
    // An empty message means the value must be stored as given in stored.
    if (*c.message) {
      EXPECT_EQ(result.outcome, ImportRunResult::Outcome::ConversionFailed) << c.value;
      EXPECT_EQ(result.written, 1);
      ASSERT_EQ(answers.log.size(), 1u);
      EXPECT_EQ(answers.log[0].text, c.message);
      EXPECT_EQ(t.recordCount(), 1);  // the article before stays, the faulty one is gone
    } else {
      EXPECT_EQ(result.outcome, ImportRunResult::Outcome::Completed) << c.value;
      ASSERT_EQ(t.recordCount(), 3);
      t.first();
      t.next();
      // The second record holds the case's value; findImportTarget maps the target label to its
      // catalogue field.
      EXPECT_EQ(t[findImportTarget(c.target)->field].asString(), c.stored) << c.value;
    }
  }
}

// Two articles in group 1 with sequences 4 and 20000, and a group "A" without a sequence, are
// written straight into the tables.
TEST_F(ImportTest, SequenceRowOrComputedNumber) {
  {
    Table c(dataFolder(), catalogueTableDef().fileName);
    c.open();
    for (long long s : {4, 20000}) {
      c.append();
      c["ProductGroup"].setInteger(1);
      c["Sequence"].setInteger(s);
      c.post();
    }
    Table g(dataFolder(), productGroupsTableDef().fileName);
    g.open();
    g.append();
    g["ProductGroup"].setString("A");
    g["Parent"].setInteger(0);
    g.post();
  }
  chooseSource("Nr;Gruppe;Pos\r\n1;A;7\r\n2;A;\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Gruppe", "Warengruppe"}});
  // Without a "Reihenfolge" row the sequence is computed from the stored ones in the group.
  run();
  EXPECT_EQ(column("Sequence"), "4 20000 5 6");  // values above 10000 do not count
  assign({{"Nr", "Artikelnummer"}, {"Gruppe", "Warengruppe"}, {"Pos", "Reihenfolge"}});
  // ImportAll appends again; now the sequence comes from the "Pos" column, 7 for the first line
  // and empty for the second.
  run();
  EXPECT_EQ(column("Sequence"), "4 20000 5 6 7 0");  // the store reads an empty number as 0
}

TEST_F(ImportTest, FaultyExpressionDiscardsTheLine) {
  chooseSource("Nr;Gruppe\r\n1;A\r\n2;B\r\n");
  // The unclosed literal "'x" fails to evaluate on the first line.
  assign({{"Nr", "Artikelnummer"}, {"'x", "Artikelbeschreibung"}});
  auto result = run();
  EXPECT_EQ(result.outcome, ImportRunResult::Outcome::ExpressionFailed);
  EXPECT_EQ(result.written, 0);
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "Fehler beim Import der Daten.");
  EXPECT_EQ(answers.log[0].kind, MessageKind::Error);
  EXPECT_TRUE(articles().empty());
  // The group came from the key values before the faulty expression was met, so it stays although
  // no article is written.
  EXPECT_EQ(groupList(), "Import/0/1");  // the key values were fine, so the group exists

  // Started with a second argument: only the log hears of it.
  answers.log.clear();
  // failuresToLogOnly sends the error only to the import log, with no message to the user.
  options.failuresToLogOnly = true;
  // "#x" is not a valid character code, so the group expression itself fails.
  assign({{"Nr", "Artikelnummer"}, {"Gruppe+#x", "Warengruppe"}});
  result = run();
  EXPECT_EQ(result.outcome, ImportRunResult::Outcome::ExpressionFailed);
  EXPECT_TRUE(answers.log.empty());
  const auto& lines = importMessageLog().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Fehler beim Import der Daten."), lines.end());
  EXPECT_EQ(groupList(), "Import/0/1");  // a failed group path creates no group
}

// Fifty numbered lines, with a stop requested from inside the event pump while the import runs.
TEST_F(ImportTest, ConfirmedStopKeepsTheLineInProgress) {
  std::string content = "Nr\r\n";
  for (int i = 1; i <= 50; ++i) content += std::to_string(i) + "\r\n";
  chooseSource(content);
  assign({{"Nr", "Artikelnummer"}});
  int lines = 0;
  // The callback counts its calls and requests the stop on the third.
  setEventPump([&] {
    if (++lines == 3) progress.stopRequested = true;
  });
  options.matching = ArticleMatching::ImportAll;
  const auto result = ImportRun(dataFolder(), setup, options, progress);
  // The pump is reset so later code does not keep calling this lambda.
  setEventPump(nullptr);
  EXPECT_EQ(result.outcome, ImportRunResult::Outcome::Stopped);
  // Three articles are written, marked like any other, and the remaining lines are not read.
  EXPECT_EQ(column("ItemNumber"), "1 2 3");
  EXPECT_EQ(column("IsMarked"), "True True True");
}

// The configuration is saved, then the source is rewritten with its columns reordered and a new
// one in front.
TEST_F(ImportTest, ColumnsAreFoundByNameAfterLoadingAConfiguration) {
  chooseSource("Nr;Preis\r\n1;2\r\n");
  assign({{"Nr", "Artikelnummer"}, {"Preis", "Preis"}});
  setup.saveConfiguration(dir.file("a.sbi"));
  test::writeFile(setup.sourceFile(), "Neu;Preis;Nr\r\nx;9;7\r\n");
  TextImportSettings otherSettings;
  ImportSetup loaded(otherSettings);
  loaded.openWindow();
  ASSERT_EQ(loaded.loadConfiguration(dir.file("a.sbi")), "");
  ImportRun(dataFolder(), loaded, options, progress);
  // The rows are resolved by header name, so "Nr" and "Preis" read the third and second values of
  // the new file.
  EXPECT_EQ(column("ItemNumber"), "7");
  EXPECT_EQ(column("Price"), "9");
}

TEST_F(ImportTest, FileProblemsKeepWhatWasImported) {
  chooseSource("Nr\r\n1\r\n");
  assign({{"Nr", "Artikelnummer"}});
  // The length 14 keeps the NUL byte inside the text and ends it after the final "4".
  test::writeFile(setup.sourceFile(), std::string("Nr\r\n1\r\n2\r\n\0\r\n4\r\n", 14));
  auto result = run();
  EXPECT_EQ(result.outcome, ImportRunResult::Outcome::Failed);
  // The two lines before the NUL are written, then the run fails with a message naming the file as
  // not text.
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(column("ItemNumber"), "1 2");
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_NE(answers.log[0].text.find("keine Textdatei"), std::string::npos);

  // With the file removed the run fails at once, and the two articles already stored remain.
  std::remove(setup.sourceFile().c_str());
  answers.log.clear();
  result = run();
  EXPECT_EQ(result.outcome, ImportRunResult::Outcome::Failed);
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_NE(answers.log[0].text.find("Datei nicht gefunden"), std::string::npos);
  EXPECT_EQ(articles().size(), 2u);
}

// Each wide line has 110 values, 10 more than a line may carry.
TEST_F(ImportTest, LinesWithMoreThanHundredValuesAreCutAndCounted) {
  std::string wide;
  for (int i = 1; i <= 110; ++i) wide += std::to_string(i) + ";";
  chooseSource("Nr\r\n" + wide + "\r\n" + wide + "\r\n2\r\n");
  assign({{"Nr", "Artikelnummer"}});
  // Both wide lines are imported cut to their first values, and only they are counted in cutLines
  // and in the log.
  EXPECT_EQ(run().cutLines, 2);
  const auto& lines = importMessageLog().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "2 Zeilen hatten mehr als 100 Werte; die weiteren Werte wurden nicht importiert."),
            lines.end());
}
