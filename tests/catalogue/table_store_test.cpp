/*
 * Exercises the SQLite-backed Table cursor on a small six-field table created afresh for each
 * StoreTest. It covers navigation in index order, locating, and the filters, ranges and master
 * links that narrow the view. It also covers edit states, field conversion, bookmarks, change
 * notices, and the errors raised for bad files, read-only folders, locks and exclusive-only
 * operations. add() appends and posts one record, and some tests fork so that another process
 * holds or touches the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/catalogue_schema.h"
#include "catalogue/table_store.h"
#include "core/text.h"
#include "support/temp_dir.h"

using namespace quarvel;
using test::TempDir;

namespace {

// Name is eight characters wide, which is what cuts longer text in FieldsConvertCutAndRefuse;
// idxGrp sorts by Grp and then Name, the order the scan and link tests expect.
TableDef smallDef() {
  return {"Items",
          "items.db",
          {{"Count", FieldType::AutoInc, 0},
           {"Grp", FieldType::Integer, 0},
           {"Name", FieldType::Text, 8},
           {"Notes", FieldType::Memo, 0},
           {"Price", FieldType::Float, 0},
           {"Flag", FieldType::Boolean, 0}},
          {{"ItemsIndex1", {"Count"}, true, true, false},
           {"idxName", {"Name"}, false, false, true},
           {"idxGrp", {"Grp", "Name"}, false, false, true}}};
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createTableFile(dir.path(), smallDef());
    t.setLocation(dir.path(), "items.db");
    t.open();
  }
  void add(long long grp, const std::string& name, double price = 0, bool flag = false) {
    t.append();
    t["Grp"].setInteger(grp);
    t["Name"].setString(name);
    t["Price"].setFloat(price);
    t["Flag"].setBoolean(flag);
    t.post();
  }
  std::string names() {
    std::string out;
    for (t.first(); !t.atEnd(); t.next()) out += (out.empty() ? "" : ",") + t["Name"].asString();
    return out;
  }
  std::string namesBackwards() {
    std::string out;
    // atStart is set by first() or by a prior() that cannot move, not by a prior() landing on the
    // first record, so this loop still reads that record; the same holds for atEnd and next(), as
    // the tests below show.
    for (t.last(); !t.atStart(); t.prior()) out += (out.empty() ? "" : ",") + t["Name"].asString();
    return out;
  }
  TempDir dir;
  Table t;
};

}  // namespace

TEST_F(StoreTest, CursorWalksTheViewInIndexOrderBothWays) {
  add(2, "b");
  add(1, "c");
  add(1, "a");
  EXPECT_EQ(names(), "b,c,a");  // primary order
  t.setIndexName("idxGrp");
  EXPECT_EQ(names(), "a,c,b");
  EXPECT_EQ(namesBackwards(), "b,c,a");
  t.first();
  EXPECT_TRUE(t.atStart());
  t.prior();
  EXPECT_TRUE(t.atStart());
  EXPECT_EQ(t["Name"].asString(), "a");
  t.last();
  EXPECT_TRUE(t.atEnd());
  t.next();
  EXPECT_EQ(t["Name"].asString(), "b");
  EXPECT_EQ(t.recordCount(), 3);
  EXPECT_THROW(t.setIndexName("nope"), TableError);
}

TEST_F(StoreTest, LongScansCrossPageBoundariesWithoutLosingRecords) {
  {
    BulkScope bulk({&t});
    // Names run from 100000 upwards, all six digits, so text order equals insertion order and
    // within each group the names must rise strictly.
    for (int i = 0; i < 1000; ++i) add(i % 3, std::to_string(100000 + i));
  }
  t.setIndexName("idxGrp");
  int count = 0;
  std::string previous;
  long long previousGroup = -1;
  for (t.first(); !t.atEnd(); t.next()) {
    const long long g = t["Grp"].asInteger();
    const std::string n = t["Name"].asString();
    if (g == previousGroup) {
      EXPECT_LT(previous, n);
    }
    EXPECT_GE(g, previousGroup);
    previous = n;
    previousGroup = g;
    ++count;
  }
  EXPECT_EQ(count, 1000);
  count = 0;
  // Walking back must meet the same thousand records, so no stretch is skipped in either
  // direction.
  for (t.last(); !t.atStart(); t.prior()) ++count;
  EXPECT_EQ(count, 1000);
}

TEST_F(StoreTest, LocateFindsFirstMatchInIndexOrderAndKeepsPositionOtherwise) {
  EXPECT_FALSE(t.locate("Name", "x"));  // empty view
  add(1, "\xC4pfel");                    // Äpfel
  add(2, "Birne");
  add(3, "birne");
  t.setIndexName("idxGrp");
  struct Case { const char* value; bool caseInsensitive; bool found; long long grp; };
  // Under idxGrp the order is Grp 1, 2, 3, so an insensitive "BIRNE" stops at Grp 2 before the
  // lowercase entry at Grp 3; the non-ASCII cases show case folding is not limited to ASCII.
  const Case cases[] = {
      {"BIRNE", true, true, 2},   {"birne", false, true, 3},  {"BIRNE", false, false, 0},
      {"\xE4PFEL", true, true, 1}, {"\xE4pfel", false, false, 0}, {"Kiwi", true, false, 0},
  };
  for (const auto& c : cases) {
    // Starting from the last record makes a failed locate visible, since the cursor must still
    // show that record's Grp.
    t.last();
    const long long before = t["Grp"].asInteger();
    EXPECT_EQ(t.locate("Name", c.value, c.caseInsensitive), c.found) << c.value;
    EXPECT_EQ(t["Grp"].asInteger(), c.found ? c.grp : before) << c.value;
  }
  // Values are given as text and converted per field, so "3" matches the integer Grp.
  EXPECT_TRUE(t.locateFields({"Grp", "Name"}, {"3", "Birne"}, true));
  EXPECT_EQ(t["Grp"].asInteger(), 3);
  EXPECT_FALSE(t.locateFields({"Grp", "Name"}, {"x", "Birne"}, true));  // no number: no match, no error
}

TEST_F(StoreTest, LocateOnAnIndexedFieldUsesTheIndex) {
  // The plan for the locate statement must search the index, never scan the table.
  sqlite3_stmt* stmt = nullptr;
  // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; SQLite uses idxName for a COLLATE
  // NOCASE comparison only when the index has that collation.
  ASSERT_EQ(sqlite3_prepare_v2(t.connection(),
                               "EXPLAIN QUERY PLAN SELECT rowid, * FROM \"Items\" WHERE 1 AND \"Name\" = ? COLLATE NOCASE ORDER BY rowid",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  std::string plan;
  while (sqlite3_step(stmt) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
  sqlite3_finalize(stmt);
  EXPECT_NE(plan.find("USING INDEX idxName"), std::string::npos) << plan;
}

TEST_F(StoreTest, RangesFiltersAndTheirCounts) {
  add(0, "top1", 1, true);
  add(5, "sub", 2, false);
  add(0, "top2", 3, true);
  t.setIndexName("idxGrp");
  // Filter values are quoted even for integer fields; with filtering on, each setFilter applies at
  // once, and field names match regardless of case, as flag shows.
  t.setFilter("Grp='0'");
  t.setFiltered(true);
  EXPECT_EQ(names(), "top1,top2");
  t.setFilter("flag='True' and Name='top2'");
  EXPECT_EQ(names(), "top2");
  t.setFilter("Flag='False'");
  EXPECT_EQ(names(), "sub");
  t.setFiltered(false);
  // The bounds apply to the first field of idxGrp, so Grp 1 to 9 keeps only the record in Grp 5,
  // and recordCount counts just the range.
  t.setRange({Value::fromInt(1)}, {Value::fromInt(9)});
  EXPECT_EQ(names(), "sub");
  EXPECT_EQ(t.recordCount(), 1);
  t.cancelRange();
  EXPECT_EQ(t.recordCount(), 3);
  EXPECT_THROW(t.setFilter("Nope='1'"), TableError);
}

TEST_F(StoreTest, EditPostCancelInsertAndDelete) {
  add(1, "a");
  add(1, "b");
  add(1, "c");
  t.setIndexName("idxName");
  ASSERT_TRUE(t.locate("Name", "b"));
  t.edit();
  t["Name"].setString("bb");
  t.cancel();
  EXPECT_EQ(t["Name"].asString(), "b");
  t.insert();
  EXPECT_EQ(t.state(), Table::State::Insert);
  t.cancel();
  EXPECT_EQ(t["Name"].asString(), "b");  // back where we were
  // Deleting moves to the following record, or to the new last one when the last was removed; on
  // an empty table a delete throws instead of returning false.
  EXPECT_TRUE(t.deleteRecord());
  EXPECT_EQ(t["Name"].asString(), "c");  // the following record
  EXPECT_TRUE(t.deleteRecord());
  EXPECT_EQ(t["Name"].asString(), "a");  // after the last: the new last
  EXPECT_TRUE(t.deleteRecord());
  EXPECT_TRUE(t.isEmpty());
  EXPECT_THROW(t.deleteRecord(), TableError);
}

TEST_F(StoreTest, FieldsConvertCutAndRefuse) {
  t.append();
  t["Name"].setString("0123456789");
  t["Notes"].setLines({"Zeile 1", "Zeile \x80"});
  // The comma decimal is accepted and asString gives it back the same way, while asFloat yields
  // the number.
  t["Price"].setString("12,5");
  t["Flag"].setString("true");
  t.post();
  EXPECT_EQ(t["Name"].asString(), "01234567");
  EXPECT_EQ(t["Notes"].lines(), (std::vector<std::string>{"Zeile 1", "Zeile \x80"}));
  EXPECT_EQ(t["Price"].asString(), "12,5");
  EXPECT_DOUBLE_EQ(t["Price"].asFloat(), 12.5);
  EXPECT_TRUE(t["Flag"].asBoolean());
  // A field never set on append reads as 0; Count is filled by the store and cannot be written.
  EXPECT_EQ(t["Grp"].asInteger(), 0);
  EXPECT_TRUE(t["Count"].isReadOnly());
  t.edit();
  EXPECT_THROW(t["Price"].setString("zwölf"), TableError);
  EXPECT_THROW(t["Grp"].setString("1x"), TableError);
  EXPECT_THROW(t["Count"].setInteger(5), TableError);
  EXPECT_THROW(t.field("Missing"), TableError);
  t.cancel();
  EXPECT_THROW(t["Name"].setString("x"), TableError);  // not editing

  // Stored as UTF-8, so other tools read the text.
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(t.connection(), "SELECT Notes FROM Items", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // Lines are joined with CRLF, and the high byte passed to setLines is stored as a multi-byte
  // UTF-8 sequence, while lines() above returned the original byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))), "Zeile 1\r\nZeile \xE2\x82\xAC");
  sqlite3_finalize(stmt);
}

TEST_F(StoreTest, BookmarksReturnAfterOthersMoved) {
  add(1, "a");
  add(1, "b");
  t.first();
  t.next();
  const auto mark = t.bookmark();
  Table other(dir.path(), "items.db");
  other.open();
  other.first();
  other.edit();
  other["Name"].setString("aa");
  other.post();
  t.first();
  EXPECT_EQ(t["Name"].asString(), "aa");  // sees the other handle's write
  EXPECT_TRUE(t.gotoBookmark(mark));
  EXPECT_EQ(t["Name"].asString(), "b");
  other.last();
  other.deleteRecord();
  // b was the last record, so deleting it through the other handle leaves the bookmark pointing
  // nowhere.
  EXPECT_FALSE(t.bookmarkValid(mark));
}

TEST_F(StoreTest, UpdatesOfBoundViewsCanBeStoppedAndResumeOnce) {
  int dataChanged = 0, scrolled = 0;
  t.addObserver([&](Table&, TableChange c) {
    if (c == TableChange::DataChanged) ++dataChanged;
    if (c == TableChange::Scrolled) ++scrolled;
  });
  t.disableControls();
  // Disabling nests: the first enable below only undoes one disable, and notices resume with the
  // second.
  t.disableControls();
  add(1, "a");
  add(1, "b");
  t.first();
  t.enableControls();
  EXPECT_EQ(dataChanged + scrolled, 0);
  t.enableControls();
  // However many records changed meanwhile, resuming sends one DataChanged and no Scrolled.
  EXPECT_EQ(dataChanged, 1);
  EXPECT_EQ(scrolled, 0);
}

TEST_F(StoreTest, MasterDetailLink) {
  // The master reuses the small definition under another table and file name, so g1 and g2 get
  // Count 1 and 2.
  TableDef masterDef = smallDef();
  masterDef.name = "Groups";
  masterDef.fileName = "groups.db";
  createTableFile(dir.path(), masterDef);
  Table master(dir.path(), "groups.db");
  master.open();
  for (const char* n : {"g1", "g2"}) {
    master.append();
    master["Name"].setString(n);
    master.post();
  }
  add(1, "x1");
  add(2, "y1");
  add(2, "y2");
  t.setIndexName("idxGrp");
  // Only records whose Grp equals the current master Count are in view, and recordCount counts
  // just those.
  t.setMasterLink(&master, "Count", "Grp");
  t.setLinkActive(true);
  master.first();
  EXPECT_EQ(names(), "x1");
  master.next();
  EXPECT_EQ(names(), "y1,y2");
  EXPECT_EQ(t.recordCount(), 2);
  t.append();
  EXPECT_EQ(t["Grp"].asInteger(), 2);  // an insert gets the link value
  t["Name"].setString("y3");
  t.post();
  EXPECT_EQ(names(), "y1,y2,y3");
  t.setLinkActive(false);
  EXPECT_EQ(t.recordCount(), 4);
}

TEST(StoreErrors, BadFilesGiveClearErrorsAndStayUntouched) {
  TempDir dir;
  Table t;
  t.setLocation(dir.path(), "missing.db");
  EXPECT_THROW(t.open(), TableError);

  const std::string junk = "this is no table at all\n" + std::string(5000, 'x');
  test::writeFile(dir.file("junk.db"), junk);
  t.setLocation(dir.path(), "junk.db");
  try {
    t.open();
    FAIL() << "opened a junk file";
  } catch (const TableError& e) {
    EXPECT_NE(std::string(e.what()).find("besch\xE4" "digt"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::readFile(dir.file("junk.db")), junk);

  // A valid SQLite file without a table of ours.
  sqlite3* db = nullptr;
  sqlite3_open(dir.file("empty.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  t.setLocation(dir.path(), "empty.db");
  EXPECT_THROW(t.open(), TableError);
  EXPECT_TRUE(!t.isOpen());
}

TEST(StoreErrors, ReadOnlyFolderReportsInsteadOfCrashing) {
  TempDir dir;
  createTableFile(dir.path(), smallDef());
  const std::string before = test::readFile(dir.file("items.db"));
  // Folder and file lose write permission, so neither the database nor any journal beside it can
  // be written.
  chmod(dir.path().c_str(), 0555);
  chmod(dir.file("items.db").c_str(), 0444);
  // 0: refused with a message, 1: written, 2: refused without a message.
  auto tryToWrite = [&]() -> int {
    Table t(dir.path(), "items.db");
    try {
      t.open();
      t.append();
      t["Name"].setString("x");
      t.post();
      return 1;
    } catch (const TableError& e) {
      return e.what()[0] ? 0 : 2;
    }
  };
  int outcome;
  if (geteuid() != 0) {
    outcome = tryToWrite();
  } else {
    // Root ignores folder permissions: the attempt runs as an unprivileged user.
    const pid_t pid = fork();
    if (pid == 0) {
      // If either drop fails the child exits with 3, so that case is reported instead of running
      // the attempt as root.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      _exit(tryToWrite());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome = WIFEXITED(status) ? WEXITSTATUS(status) : 4;
  }
  // Write permission comes back before the checks so the temporary folder can still be removed.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(outcome, 0) << "1: wrote into a read-only folder, 2: no message, 3: no unprivileged user, 4: crashed";
  EXPECT_EQ(test::readFile(dir.file("items.db")), before);
}

TEST(StoreLocking, ExclusiveOpenRefusedWhileAnotherHandleIsOpen) {
  TempDir dir;
  createTableFile(dir.path(), smallDef());
  Table a(dir.path(), "items.db"), b(dir.path(), "items.db");
  a.open();
  EXPECT_THROW(b.openExclusive(), TableError);  // same process
  a.close();
  b.openExclusive();
  EXPECT_THROW(a.open(), TableError);
  b.close();

  // Another process holds it open: exclusive refused here.
  int toChild[2], toParent[2];
  // The pipes form a handshake: the child reports each state with one byte and then waits for a
  // byte before moving on, so the parent always tests against a known state.
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    Table c(dir.path(), "items.db");
    char go = 0;
    c.open();
    (void)!write(toParent[1], "o", 1);
    (void)!read(toChild[0], &go, 1);
    c.close();
    c.openExclusive();
    (void)!write(toParent[1], "x", 1);
    (void)!read(toChild[0], &go, 1);
    _exit(0);
  }
  char ack = 0;
  ASSERT_EQ(read(toParent[0], &ack, 1), 1);
  EXPECT_THROW(a.openExclusive(), TableError);
  ASSERT_EQ(write(toChild[1], "1", 1), 1);
  ASSERT_EQ(read(toParent[0], &ack, 1), 1);  // child now holds it exclusively
  EXPECT_THROW(a.open(), TableError);
  ASSERT_EQ(write(toChild[1], "2", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  a.openExclusive();  // free again
  EXPECT_TRUE(a.isExclusive());
}

TEST(StoreSchema, CatalogueTablesCarryTheirFieldsAndIndexes) {
  TempDir dir;
  const auto created = createMissingCatalogueTables(dir.path());
  EXPECT_EQ(created.size(), 6u);
  EXPECT_TRUE(createMissingCatalogueTables(dir.path()).empty());  // never recreated
  // Each table reopens with its fields in definition order, with matching names, types and widths,
  // and every defined index can be selected.
  for (const TableDef* def : catalogueTableDefs()) {
    Table t(dir.path(), def->fileName);
    t.open();
    EXPECT_EQ(t.tableName(), def->name);
    ASSERT_EQ(t.fieldCount(), static_cast<int>(def->fields.size()));
    for (size_t i = 0; i < def->fields.size(); ++i) {
      EXPECT_EQ(t.fieldDefs()[i].name, def->fields[i].name);
      EXPECT_EQ(t.fieldDefs()[i].type, def->fields[i].type) << def->fields[i].name;
      EXPECT_EQ(t.fieldDefs()[i].width, def->fields[i].width) << def->fields[i].name;
    }
    for (const auto& index : def->indexes) EXPECT_NO_THROW(t.setIndexName(index.name)) << index.name;
  }
}

TEST_F(StoreTest, EmptyPackAndReindexNeedTheirModes) {
  add(1, "a");
  add(2, "b");
  // Emptying is refused on a shared open; the table must be reopened exclusively first.
  EXPECT_THROW(t.emptyTable(), TableError);  // not exclusive
  t.close();
  t.openExclusive();
  t.rebuildIndexes();
  t.pack();
  EXPECT_EQ(t.recordCount(), 2);
  t.emptyTable();
  EXPECT_TRUE(t.isEmpty());
  t.close();
  t.open();
  add(3, "c");
  EXPECT_EQ(t["Count"].asInteger(), 3);  // numbers are never handed out twice
}
