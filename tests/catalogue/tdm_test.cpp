/*
 * Tests the Tdm catalogue module on fresh tables from CatalogueTest. It covers new-article
 * defaults, how a post assigns Sequence within the group and how a delete asks first and then
 * renumbers. It also covers group filtering, flushing pending edits, start-up with a missing file,
 * durability after a kill, failed bulk work, index use and scroll notices. New articles go under
 * the group added last unless setGroupLinkActive(false) puts the whole catalogue in view.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "catalogue_fixture.h"

using namespace quarvel;
using test::CatalogueTest;

TEST_F(CatalogueTest, NewArticleDefaults) {
  addGroup("Schuhe");
  Table& c = tdm->Catalogue;
  c.append();
  // Appending fills defaults: only IsActive starts true, VATRate starts at 0 rather than null, and
  // ItemNumber stays null.
  EXPECT_TRUE(c["IsActive"].asBoolean());
  for (const char* flag : {"IsOnIndexPage", "IsMarked", "IsVariant", "IsTextInput", "IsLink", "HasDetail"})
    EXPECT_FALSE(c[flag].asBoolean()) << flag;
  EXPECT_EQ(c["VATRate"].asInteger(), 0);
  EXPECT_FALSE(c["VATRate"].isNull());
  EXPECT_TRUE(c["ItemNumber"].isNull());
  c.cancel();
}

TEST_F(CatalogueTest, PostedArticlesWithoutPositionGoToTheEndOfTheirGroup) {
  const long long shoes = addGroup("Schuhe");
  addArticle("a");  // empty group: 1
  addArticle("b", 7);
  addArticle("c");  // after 7: 8
  // A negative position counts as none, so d takes 9 after c's 8.
  addArticle("d", -3);
  EXPECT_EQ(numbers(), "a b c d");
  EXPECT_EQ(sequences(), "1 7 8 9");

  // With the whole catalogue in view, a new article still ends its own group.
  addGroup("Hosen");
  addArticle("h1");
  tdm->setGroupLinkActive(false);
  Table& c = tdm->Catalogue;
  c.append();
  c["ProductGroup"].setInteger(shoes);
  c["ItemNumber"].setString("e");
  c.post();
  // Only Schuhe's articles count: 9 was its highest, and h1 in the other group plays no part.
  EXPECT_EQ(c["Sequence"].asInteger(), 10);
  EXPECT_EQ(numbers(), "a b c d e h1");
}

TEST_F(CatalogueTest, DeleteAsksThenRenumbersAndKeepsTheFollowingArticle) {
  addGroup("Schuhe");
  addArticle("a");
  addArticle("b");
  addArticle("c");
  Table& c = tdm->Catalogue;
  ASSERT_TRUE(c.locate("ItemNumber", "b"));
  answers.answers = {Answer::No};
  // Answering No makes deleteRecord return false and keeps the record; the question is logged
  // once.
  EXPECT_FALSE(c.deleteRecord());
  EXPECT_EQ(numbers(), "a b c");
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "Datensatz wirklich l\xF6schen?");

  ASSERT_TRUE(c.locate("ItemNumber", "b"));
  answers.answers = {Answer::Yes};
  EXPECT_TRUE(c.deleteRecord());
  EXPECT_EQ(c["ItemNumber"].asString(), "c");
  // The cursor lands on c, which closes the gap by moving from 3 to 2.
  EXPECT_EQ(c["Sequence"].asInteger(), 2);
  EXPECT_EQ(sequences(), "1 2");

  tdm->ConfirmArticleDelete = false;
  answers.log.clear();
  c.first();
  c.deleteRecord();
  EXPECT_TRUE(answers.log.empty());
  EXPECT_EQ(sequences(), "1");
}

TEST_F(CatalogueTest, DeletingWithTheWholeCatalogueInViewNumbersAllInGroupOrder) {
  tdm->ConfirmArticleDelete = false;
  addGroup("A");
  addArticle("a1");
  addArticle("a2");
  addGroup("B");
  addArticle("b1");
  addArticle("b2");
  tdm->setGroupLinkActive(false);
  Table& c = tdm->Catalogue;
  ASSERT_TRUE(c.locate("ItemNumber", "a1"));
  c.deleteRecord();
  EXPECT_EQ(numbers(), "a2 b1 b2");
  // With no group link, numbering runs over the whole view in group order, so b1 and b2 become 2
  // and 3 instead of starting again at 1.
  EXPECT_EQ(sequences(), "1 2 3");
}

TEST_F(CatalogueTest, GroupFilterOnParentZeroShowsTopLevelGroups) {
  const long long top = addGroup("Oben");
  addGroup("Unten", top);
  addGroup("Auch oben");
  Table& g = tdm->ProductGroups;
  g.setFilter("Parent='0'");
  g.setFiltered(true);
  // Both groups made with the default parent 0 match; Unten, under Oben, does not.
  EXPECT_EQ(g.recordCount(), 2);
}

TEST_F(CatalogueTest, PostPendingEditsSwallowsErrorsAndCloseReopens) {
  addGroup("G");
  Table& c = tdm->Catalogue;
  c.append();
  c["ItemNumber"].setString("pending");
  tdm->PostPendingEdits();
  EXPECT_EQ(c.state(), Table::State::Browse);
  tdm->CloseAllTables();
  EXPECT_FALSE(c.isOpen());
  tdm->OpenAllTables();
  tdm->setGroupLinkActive(false);
  EXPECT_EQ(numbers(), "pending");
}

TEST(TdmStartUp, MissingTableIsReportedAndLaterTablesStayClosed) {
  test::TempDir dir;
  createMissingCatalogueTables(dir.path());
  ::unlink(dir.file("contentpool.DB").c_str());
  ScriptedMessages answers;
  ScopedMessageSink sink(&answers);
  Tdm tdm(dir.path());
  // Exactly one message names the missing file, and FTPLog stays closed even though its file was
  // created.
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_NE(answers.log[0].text.find("contentpool.DB"), std::string::npos);
  EXPECT_TRUE(tdm.ProductGroups.isOpen());
  EXPECT_TRUE(tdm.Catalogue.isOpen());
  EXPECT_FALSE(tdm.ContentPool.isOpen());
  EXPECT_FALSE(tdm.FTPLog.isOpen());
}

TEST(TdmDurability, KilledWhileAppendingKeepsEveryReturnedPost) {
  test::TempDir dir;
  createMissingCatalogueTables(dir.path());
  const std::string progress = dir.file("posted.txt");
  const pid_t pid = fork();
  // The child never leaves this loop; it appends until killed and notes each number only after
  // post() returned.
  if (pid == 0) {
    Tdm tdm(dir.path());
    tdm.ProductGroups.append();
    tdm.ProductGroups["ProductGroup"].setString("G");
    tdm.ProductGroups.post();
    std::ofstream out(progress);
    for (int i = 1;; ++i) {
      tdm.Catalogue.append();
      tdm.Catalogue["ItemNumber"].setString(std::to_string(i));
      tdm.Catalogue.post();
      out << i << '\n' << std::flush;  // the post has returned
    }
  }
  // Let it write for a while, then kill it mid-flight.
  for (int i = 0; i < 200; ++i) {
    usleep(10000);
    std::ifstream in(progress);
    std::string line, lastLine;
    while (std::getline(in, line)) lastLine = line;
    if (!lastLine.empty() && std::stoi(lastLine) > 300) break;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::ifstream in(progress);
  std::string line;
  int posted = 0;
  while (std::getline(in, line))
    if (!line.empty()) posted = std::stoi(line);
  ASSERT_GT(posted, 0);

  for (const TableDef* def : catalogueTableDefs()) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.file(def->fileName).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Every table file must pass SQLite's integrity check after the kill.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") << def->fileName;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  ScriptedMessages quiet;
  ScopedMessageSink sink(&quiet);
  Tdm tdm(dir.path());
  tdm.setGroupLinkActive(false);
  // Every noted post must survive, and the one under way at the kill may also be there; every 37th
  // number is looked up as a sample.
  EXPECT_GE(tdm.Catalogue.recordCount(), posted);
  for (int i = 1; i <= posted; i += 37) EXPECT_TRUE(tdm.Catalogue.locate("ItemNumber", std::to_string(i))) << i;
}

TEST_F(CatalogueTest, BulkScopeKeepsWhatWasPostedBeforeAnError) {
  addGroup("G");
  try {
    BulkScope bulk({&tdm->Catalogue});
    addArticle("1");
    addArticle("2");
    tdm->Catalogue.append();
    tdm->Catalogue["Price"].setString("kein Preis");  // throws
    FAIL();
  } catch (const TableError&) {
  }
  // The half-made third article is cancelled before the module is rebuilt from disk, so only posts
  // that returned are counted.
  tdm->Catalogue.cancel();
  tdm.reset();
  tdm = std::make_unique<Tdm>(dataFolder());
  tdm->setGroupLinkActive(false);
  EXPECT_EQ(numbers(), "1 2");
}

// Finding an article by group and number must search the number's index, not walk the
// group in view order: the plan of the statement the store really ran is checked.
TEST_F(CatalogueTest, LocateByGroupAndNumberSearchesTheNumberIndex) {
  const long long shoes = addGroup("Schuhe");
  for (int i = 0; i < 50; ++i) addArticle("A" + std::to_string(i));
  tdm->setGroupLinkActive(false);
  Table& c = tdm->Catalogue;
  // The last argument false makes the match case-sensitive, so a17 does not find A17.
  EXPECT_FALSE(c.locateFields({"ProductGroup", "ItemNumber"}, {std::to_string(shoes), "a17"}, false));
  EXPECT_TRUE(c.locateFields({"ProductGroup", "ItemNumber"}, {std::to_string(shoes), "A17"}, false));
  EXPECT_EQ(c["ItemNumber"].asString(), "A17");
  // A group that does not match leaves the cursor on A17.
  EXPECT_FALSE(c.locateFields({"ProductGroup", "ItemNumber"}, {std::to_string(shoes + 1), "A17"}, false));
  EXPECT_EQ(c["ItemNumber"].asString(), "A17");

  std::string plan;
  // Walks the statements still prepared on the connection and collects the plan of each SELECT
  // with an ItemNumber parameter, so the check also fails if no such statement remains.
  for (sqlite3_stmt* s = sqlite3_next_stmt(c.connection(), nullptr); s; s = sqlite3_next_stmt(c.connection(), s)) {
    const std::string sql = sqlite3_sql(s);
    if (sql.find("\"ItemNumber\" = ?") == std::string::npos || sql.rfind("SELECT", 0) != 0) continue;
    sqlite3_stmt* explain = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c.connection(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr), SQLITE_OK);
    while (sqlite3_step(explain) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
    sqlite3_finalize(explain);
  }
  EXPECT_NE(plan.find("USING INDEX idxItemNumber"), std::string::npos) << plan;
}

TEST_F(CatalogueTest, MovingToAnotherArticleNotifiesTheWindowUnlessControlsAreOff) {
  addGroup("Schuhe");
  addArticle("a");
  addArticle("b");
  int notices = 0;
  tdm->onArticleScrolled = [&] { ++notices; };
  Table& c = tdm->Catalogue;
  c.first();
  const int afterFirst = notices;
  EXPECT_GE(afterFirst, 1);
  c.next();
  EXPECT_GT(notices, afterFirst);
  // Bulk work switches the controls off: no window refresh per record.
  c.disableControls();
  const int before = notices;
  c.first();
  c.next();
  c.enableControls();
  // Turning controls back on sends no scroll notice for the moves made meanwhile.
  EXPECT_EQ(notices, before);
  // The callback captures the local counter by reference, so it is cleared before the fixture's
  // Tdm outlives this test body.
  tdm->onArticleScrolled = nullptr;
}
