/*
 * Tests DatabaseService, which checks and repairs group and catalogue consistency and rebuilds or
 * packs the data files, and runWithDetachedArticles. check() runs a consistency pass and returns
 * its protocol lines, and the tests compare those lines and the stored rows afterwards.
 * ForeignReader keeps an outside sqlite3 process holding the catalogue file open, so a rebuild
 * fails on that file and the tests can see how far it got.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "maintenance/database_service.h"
#include "tree_fixture.h"

using namespace quarvel;
using test::TreeTest;

namespace {

// These two protocol lines open every consistency check.
const char* const kGroupsChecked = "Warengruppen-Datenbank wir gepr\xFC" "ft...";
const char* const kCatalogueChecked = "Katalog-Datenbank wir gepr\xFC" "ft...";

// Another program with the file open: the sqlite3 shell, reading once and then idle.
class ForeignReader {
 public:
  ForeignReader(const std::string& file, const std::string& marker) {
    // exec replaces the shell with sqlite3, so pclose waits for sqlite3 itself.
    pipe_ = popen(("exec sqlite3 '" + file + "' >/dev/null 2>&1").c_str(), "w");
    if (!pipe_) return;
    // .once sends the next result into the marker file, so the file appears only after the
    // database has been read.
    std::fprintf(pipe_, "SELECT count(*) FROM sqlite_master;\n.once '%s'\nSELECT 1;\n", marker.c_str());
    std::fflush(pipe_);
    // Waits up to 500 × 10 ms = 5 s for the marker.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) usleep(10000);
  }
  ~ForeignReader() {
    // Closing the pipe ends sqlite3's input, so it exits and releases the file.
    if (pipe_) pclose(pipe_);
  }
  bool running() const { return pipe_ != nullptr; }

 private:
  FILE* pipe_ = nullptr;
};

}  // namespace

class ServiceTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    // Turned on so tests can check that the service leaves it on.
    tdm->ConfirmArticleDelete = true;
  }
  std::vector<std::string> check(bool deleteOrphans) {
    DatabaseService service(*tdm, hooks);
    // The service's last error is printed when the check fails.
    EXPECT_TRUE(service.checkConsistency(deleteOrphans)) << service.lastError();
    return service.protocol();
  }
};

TEST_F(ServiceTest, ChildrenAreNumberedFromOneAndTopLevelGroupsKeepTheirValues) {
  const long long top = addGroup("Oben", 0, 3);
  addGroup("Zweite", 0, 7);
  // Children of Oben are renumbered 1 to 3 by their old values, 5 then 9 then 9, with c added
  // before b.
  addGroup("c", top, 9);
  addGroup("a", top, 5);
  addGroup("b", top, 9);
  // Id of group "a", the fourth group added.
  const long long a = 4;
  addGroup("a1", a, 0);
  addGroup("a2", a, 0);
  // The second argument is the article's sequence.
  addArticle("x", 5);
  addArticle("y", 9);
  EXPECT_EQ(check(false), (std::vector<std::string>{kGroupsChecked, kCatalogueChecked,
                                                    "Datenbankpr\xFC" "fung abgeschlossen. Keine Fehler festgestellt."}));
  EXPECT_EQ(groupRows(), "Oben:0:3 Zweite:0:7 a:1:1 c:1:2 b:1:3 a1:4:1 a2:4:2");
  EXPECT_EQ(allArticles(), "x:5 y:9");  // without orphans articles are not touched
  EXPECT_TRUE(tdm->ConfirmArticleDelete);
  EXPECT_TRUE(answers.log.empty());
}

TEST_F(ServiceTest, OrphansAreCountedAndOnRequestDeletedWithOneRenumbering) {
  const long long gone = addGroup("weg");
  addArticle("o1");
  addArticle("o2");
  const long long a = addGroup("A", 0, 1);
  addArticle("a1", 4);
  addArticle("a2", 8);
  addGroup("B", 0, 2);
  addArticle("b1", 3);
  {
    Table& g = tdm->ProductGroups;
    // Removing the group directly leaves o1 and o2 without a group.
    ASSERT_TRUE(g.locate("Count", std::to_string(gone)));
    g.deleteRecord();
  }
  const std::string orphanLine =
      "2 verwaiste Katalogeintr\xE4ge gefunden, die keiner Warengruppe zugeordnet sind";
  const std::string done = "Datenbankpr\xFC" "fung abgeschlossen.";
  // Without deleting, the orphans are only counted and the stored rows stay as they were.
  EXPECT_EQ(check(false), (std::vector<std::string>{kGroupsChecked, kCatalogueChecked, orphanLine, done}));
  EXPECT_EQ(allArticles(), "o1:1 o2:2 a1:4 a2:8 b1:3");

  EXPECT_EQ(check(true), (std::vector<std::string>{kGroupsChecked, kCatalogueChecked, orphanLine,
                                                   "Fehler korrigiert.", done, "Fehler korrigiert."}));
  // Deleting the orphans renumbers the whole catalogue once, in group order.
  EXPECT_EQ(allArticles(), "a1:1 a2:2 b1:3");  // the whole catalogue numbered in group order
  EXPECT_TRUE(answers.log.empty());
  EXPECT_TRUE(tdm->ConfirmArticleDelete);
  EXPECT_TRUE(tdm->RenumberAfterDelete);
  // A clean store gives only the two check lines and the success line.
  EXPECT_EQ(check(true).size(), 3u);
  (void)a;
}

TEST_F(ServiceTest, RebuildKeepsTheRecordsAndPacks) {
  addGroup("G");
  for (int i = 0; i < 400; ++i) addArticle(std::string(200, 'x') + std::to_string(i));
  tdm->ConfirmArticleDelete = false;
  Table& c = tdm->Catalogue;
  // Deleting 390 large records leaves free space for packing to reclaim.
  for (int i = 0; i < 390; ++i) {
    c.first();
    c.deleteRecord();
  }
  const std::string file = dataFolder() + "Catalogue.DB";
  DatabaseService service(*tdm, hooks);
  ASSERT_TRUE(service.rebuildIndexes(PackOption::KeepSpace));
  EXPECT_EQ(service.protocol().back(), "Datenbank erfolgreich reindiziert!");
  const auto unpacked = std::filesystem::file_size(file);
  ASSERT_TRUE(service.rebuildIndexes(PackOption::Pack));
  EXPECT_EQ(service.protocol().back(), "Datenbank erfolgreich gepackt und reindiziert!");
  // Only the pack option makes the file smaller.
  EXPECT_LT(std::filesystem::file_size(file), unpacked);
  for (Table* t : {&tdm->ProductGroups, &tdm->Catalogue, &tdm->ContentPool, &tdm->ContentTags, &tdm->KatTags,
                   &tdm->FTPLog})
    EXPECT_TRUE(t->isOpen()) << t->filePath();
  tdm->ProductGroups.first();
  EXPECT_EQ(tdm->Catalogue.recordCount(), 10);
  EXPECT_EQ(sequences(), "1 2 3 4 5 6 7 8 9 10");
}

TEST_F(ServiceTest, ARefusedTableStopsTheRebuildAndTheStoreStaysUsable) {
  // Free pages in both files show which table was packed.
  Table& pool = tdm->ContentPool;
  for (int i = 0; i < 200; ++i) {
    pool.append();
    pool["Name"].setString("n" + std::to_string(i));
    pool["Text"].setString(std::string(500, 't'));
    pool.post();
    addGroup(std::string(200, 'g') + std::to_string(i));
  }
  for (Table* t : {&pool, &tdm->ProductGroups}) {
    t->first();
    while (t->bookmark() != 0) t->deleteRecord();
  }
  const std::string groupsFile = dataFolder() + "ProductGroups.DB";
  const std::string poolFile = dataFolder() + "contentpool.DB";
  {
    // Fold the write-ahead logs into the files, so sizes compare.
    DatabaseService warmUp(*tdm, hooks);
    ASSERT_TRUE(warmUp.rebuildIndexes(PackOption::KeepSpace));
  }
  const auto groupsBefore = std::filesystem::file_size(groupsFile);
  const auto poolBefore = std::filesystem::file_size(poolFile);

  ForeignReader other(dataFolder() + "Catalogue.DB", dir.file("marker"));
  ASSERT_TRUE(other.running());
  ASSERT_TRUE(std::filesystem::exists(dir.file("marker")));
  DatabaseService service(*tdm, hooks);
  // Rebuilding stops at the held catalogue file with one protocol line naming it.
  EXPECT_FALSE(service.rebuildIndexes(PackOption::Pack));
  ASSERT_EQ(service.protocol().size(), 1u);
  EXPECT_EQ(service.protocol()[0].rfind("Datenbankfehler: ", 0), 0u) << service.protocol()[0];
  EXPECT_NE(service.protocol()[0].find("Catalogue.DB"), std::string::npos);
  // The group file shrank and the pool file did not, so groups are packed before the catalogue and
  // the pool after it.
  EXPECT_LT(std::filesystem::file_size(groupsFile), groupsBefore);  // packed before the refusal
  EXPECT_EQ(std::filesystem::file_size(poolFile), poolBefore);      // never reached

  EXPECT_TRUE(tdm->Catalogue.isOpen());
  EXPECT_TRUE(tdm->FTPLog.isOpen());
  // The store still takes new groups and articles after the refusal.
  addGroup("danach");
  addArticle("geht");
  EXPECT_EQ(numbers(), "geht");
}

TEST_F(ServiceTest, TheWindowCommandReattachesTheArticlesAlsoAfterAnError) {
  const long long a = addGroup("A");
  addArticle("a1");
  const long long b = addGroup("B", 0, 1);
  addArticle("b1");
  tree->BuildGroupTree();
  tree->SelectGroupNode(b);
  bool sawWholeCatalogue = false;
  // During the call the whole catalogue is shown and the controls are off; a throw from the
  // callback passes through.
  EXPECT_THROW(runWithDetachedArticles(*tdm, *tree,
                                       [&] {
                                         sawWholeCatalogue = tdm->Catalogue.recordCount() == 2;
                                         EXPECT_TRUE(tdm->Catalogue.controlsDisabled());
                                         throw TableError("kaputt");
                                       }),
               TableError);
  EXPECT_TRUE(sawWholeCatalogue);
  // After the throw the link and the controls are restored, group A is selected, and the view
  // shows its article.
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_FALSE(tdm->Catalogue.controlsDisabled());
  EXPECT_EQ(tree->selected()->number, a);
  EXPECT_EQ(numbers(), "a1");
}
