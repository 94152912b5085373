// Table store against raw SQLite: appends through the data module (record rules on,
// inside a bulk scope) versus prepared INSERTs in one transaction, in the same run.
// Also scans, locates and a delete-with-renumbering from a big group.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"

using namespace quarvel;
using Clock = std::chrono::steady_clock;

static double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// There is no data subfolder here; the table files are created directly in the returned folder,
// which ends with a slash.
static std::string freshFolder(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// Writes the same values that the raw INSERT binds, so both sides produce comparable rows; the
// price is 9.95 + i % 100.
static void fillArticle(Table& c, int i) {
  c["ItemNumber"].setString("A" + std::to_string(i));
  c["ItemDescription"].setString("Artikel Nummer " + std::to_string(i));
  c["ItemText"].setString("Beschreibung des Artikels mit etwas Text.");
  c["Price"].setFloat(9.95 + i % 100);
}

int main(int argc, char** argv) {
  // The number of articles comes from the first argument and defaults to 100,000.
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int groups = 100;

  // Raw SQLite: the same table file, prepared INSERT, one transaction.
  const std::string rawFolder = freshFolder("quarvel-bench-raw");
  createMissingCatalogueTables(rawFolder);
  sqlite3* db = nullptr;
  sqlite3_open((rawFolder + "Catalogue.DB").c_str(), &db);
  // Syncs less often than SQLite's default FULL setting, which speeds up the commit.
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO Catalogue (ProductGroup, Sequence, ItemNumber, ItemDescription, ItemText, Price, "
                     "IsActive, IsOnIndexPage, IsMarked, IsVariant, IsTextInput, IsLink, HasDetail, VATRate) "
                     "VALUES (?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 0)",
                     -1, &insert, nullptr);
  // The clock starts after prepare, so only binding, stepping and the commit are timed.
  auto t0 = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < n; ++i) {
    const std::string number = "A" + std::to_string(i), name = "Artikel Nummer " + std::to_string(i);
    // Groups 1..100 are used round robin and Sequence counts the rounds; for example, i = 250
    // gives group 51, Sequence 3.
    sqlite3_bind_int(insert, 1, 1 + i % groups);
    sqlite3_bind_int(insert, 2, 1 + i / groups);
    sqlite3_bind_text(insert, 3, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, "Beschreibung des Artikels mit etwas Text.", -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 6, 9.95 + i % 100);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double raw = secondsSince(t0);
  sqlite3_finalize(insert);
  sqlite3_close(db);

  // Through the data module: groups, then articles appended to the current group with
  // the end-of-group rule numbering each one.
  const std::string folder = freshFolder("quarvel-bench-tdm");
  createMissingCatalogueTables(folder);
  double viaTdm = 0, scan = 0, locate = 0, renumber = 0;
  int scanned = 0, found = 0;
  {
    Tdm tdm(folder);
    {
      // The group rows are written before the clock starts; the scope ends at its closing brace.
      BulkScope bulk({&tdm.ProductGroups});
      for (int g = 0; g < groups; ++g) {
        tdm.ProductGroups.append();
        tdm.ProductGroups["ProductGroup"].setString("Gruppe " + std::to_string(g));
        tdm.ProductGroups["Sequence"].setInteger(g);
        tdm.ProductGroups.post();
      }
    }
    // This is called before t0, so it is not part of the timed appends.
    tdm.setGroupLinkActive(false);
    t0 = Clock::now();
    {
      BulkScope bulk({&tdm.Catalogue});
      Table& c = tdm.Catalogue;
      for (int i = 0; i < n; ++i) {
        // No Sequence is set, so numbering is left to the data module's end-of-group rule.
        c.append();
        c["ProductGroup"].setInteger(1 + i % groups);
        fillArticle(c, i);
        c.post();
      }
    }
    // The time is read after the bulk scope's closing brace, so whatever the scope does on leaving
    // is counted.
    viaTdm = secondsSince(t0);

    t0 = Clock::now();
    Table& c = tdm.Catalogue;
    // Counts rows with a positive Sequence, which also forces the loop to read a field from every
    // row.
    for (c.first(); !c.atEnd(); c.next()) scanned += c["Sequence"].asInt() > 0;
    scan = secondsSince(t0);

    c.setIndexName("idxItemNumber");
    t0 = Clock::now();
    // (i × 7919) % n spreads the 10,000 keys over the whole range; for example, i = 3 gives
    // "a23757" for n = 100,000. The keys start with a lower-case "a" while stored numbers start
    // with "A", so the found count depends on how locate compares case.
    for (int i = 0; i < 10000; ++i) found += c.locate("ItemNumber", "a" + std::to_string((i * 7919) % n));
    locate = secondsSince(t0);
    c.setIndexName("ProductsToGroups");
  }

  // Deleting 100 articles from a group of 10,000 with renumbering on.
  const std::string delFolder = freshFolder("quarvel-bench-del");
  createMissingCatalogueTables(delFolder);
  {
    Tdm tdm(delFolder);
    // A single group. The articles below set no ProductGroup but give an explicit Sequence of
    // 1..10,000.
    tdm.ProductGroups.append();
    tdm.ProductGroups["ProductGroup"].setString("Gross");
    tdm.ProductGroups.post();
    {
      BulkScope bulk({&tdm.Catalogue});
      for (int i = 0; i < 10000; ++i) {
        tdm.Catalogue.append();
        tdm.Catalogue["Sequence"].setInteger(i + 1);
        fillArticle(tdm.Catalogue, i);
        tdm.Catalogue.post();
      }
    }
    // Turns off the confirmation question for the timed deletes.
    tdm.ConfirmArticleDelete = false;
    Table& c = tdm.Catalogue;
    c.first();
    // Puts the cursor on the 5,001st record, in the middle of the group, so about 5,000 records
    // follow each deleted one.
    for (int i = 0; i < 5000; ++i) c.next();
    t0 = Clock::now();
    // Deletes 100 times at the cursor; where the cursor stands after each delete is up to
    // deleteRecord.
    for (int i = 0; i < 100; ++i) c.deleteRecord();
    renumber = secondsSince(t0);
  }

  std::printf("appends: %d articles\n", n);
  std::printf("  raw SQLite prepared INSERT, one transaction: %8.3f s  (%.0f rows/s)\n", raw, n / raw);
  std::printf("  Tdm append+post, rules on, bulk scope:       %8.3f s  (%.0f rows/s)\n", viaTdm, n / viaTdm);
  // Both speeds are n / time, so their ratio reduces to raw / viaTdm.
  std::printf("  ratio (Tdm speed / raw speed):               %8.2f   (goal >= 0.25)\n", raw / viaTdm);
  std::printf("scan in ProductsToGroups order: %d rows in %.3f s (%.0f rows/s)\n", scanned, scan, scanned / scan);
  // locate / 10,000 s × 10^6 µs per second is the same as locate × 100.
  std::printf("locate by ItemNumber: %d of 10000 found in %.3f s (%.1f us each)\n", found, locate, locate * 100);
  // renumber / 100 s × 1,000 ms per second is the same as renumber × 10.
  std::printf("delete 100 of 10000 with renumbering: %.3f s (%.2f ms each)\n", renumber, renumber * 10);
  return 0;
}
