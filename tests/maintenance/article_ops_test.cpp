/*
 * Tests the article commands against a small catalogue: inserting and appending in a group,
 * moving, deleting, cutting, copying and pasting single or marked articles, marking, text search
 * in the view and in the search window, and emptying the shop. Each test builds groups and
 * articles with the TreeTest helpers and selects a group node so the catalogue shows only that
 * group's articles. It then drives `commands` and compares the result through strings such as
 * numbers(), sequences() and allArticles(). Message boxes take their replies from the scripted
 * `answers` list, and `answers.log` records what was asked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "core/app_folders.h"
#include "catalogue/table_scopes.h"
#include "core/event_pump.h"
#include "tree_fixture.h"

using namespace quarvel;
using test::TreeTest;

namespace {

// Expected text whenever insert, append or paste is tried while no group is selected; compared
// whole against messageTexts().
const char* const kChooseGroup =
    "W\xE4hlen Sie zun\xE4" "chst eine Warengruppe, bevor Sie Datens\xE4tze einf\xFCgen oder anh\xE4ngen!";

}  // namespace

class ArticleTest : public TreeTest {
 protected:
  // A group "Schuhe" with the articles s1 s2 s3 and a group "Hosen" with h1 h2.
  void fillTwoGroups() {
    // The second argument is the parent (0 for top level) and the third the group's order value;
    // each addArticle lands in the group added just before it.
    shoes = addGroup("Schuhe", 0, 0);
    for (const char* n : {"s1", "s2", "s3"}) addArticle(n);
    trousers = addGroup("Hosen", 0, 1);
    for (const char* n : {"h1", "h2"}) addArticle(n);
    // The tree must be rebuilt after adding groups, or SelectGroupNode has no node for them.
    tree->BuildGroupTree();
  }
  void mark(const std::string& number) {
    Table& c = tdm->Catalogue;
    // Searches the whole catalogue for the lifetime of the scope, so an article outside the
    // selected group can still be located and marked.
    LinkScope all(c, false);
    // ASSERT in a void helper ends only this helper, not the test.
    ASSERT_TRUE(c.locate("ItemNumber", number));
    c.edit();
    c["IsMarked"].setBoolean(true);
    c.post();
  }
  // ItemNumbers of the marked articles, in group order.
  std::string markedNumbers() {
    // A separate handle on the catalogue file, so reading here leaves the current record and group
    // filter of tdm->Catalogue untouched.
    Table c(dataFolder(), "Catalogue.DB");
    c.setIndexName("ProductsToGroups");
    c.open();
    std::string out;
    for (c.first(); !c.atEnd(); c.next())
      if (c["IsMarked"].asBoolean()) out += (out.empty() ? "" : " ") + c["ItemNumber"].asString();
    return out;
  }
  // Group ids filled by fillTwoGroups or by tests that add their own groups.
  long long shoes = 0, trousers = 0;
};

TEST_F(ArticleTest, InsertHereTakesThePlaceOfTheCurrentArticle) {
  fillTwoGroups();
  tree->SelectGroupNode(shoes);
  tdm->Catalogue.first();
  // With the first article current, the new article takes sequence 1 and the old ones move down
  // one place each.
  ASSERT_TRUE(commands->insertHere());
  EXPECT_EQ(tdm->Catalogue["Sequence"].asInteger(), 1);  // the new article is current
  tdm->Catalogue.edit();
  tdm->Catalogue["ItemNumber"].setString("neu");
  tdm->Catalogue.post();
  EXPECT_EQ(numbers(), "neu s1 s2 s3");
  EXPECT_EQ(sequences(), "1 2 3 4");

  tdm->Catalogue.last();
  // The new article is left without an ItemNumber, so it shows as the empty entry between s2 and
  // s3.
  commands->insertHere();
  EXPECT_EQ(sequences(), "1 2 3 4 5");
  EXPECT_EQ(numbers(), "neu s1 s2  s3");

  const long long empty = addGroup("Leer", 0, 2);
  select(empty);
  // In a group with no articles the new article starts the numbering at 1.
  ASSERT_TRUE(commands->insertHere());
  EXPECT_EQ(sequences(), "1");
}

TEST_F(ArticleTest, InsertAndAppendNeedAGroup) {
  fillTwoGroups();
  tree->selectNode(tree->root());
  // With the root selected both commands refuse: each shows the message once, the table stays in
  // Browse and nothing is added.
  EXPECT_FALSE(commands->insertHere());
  EXPECT_FALSE(commands->appendArticle());
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{kChooseGroup, kChooseGroup}));
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);
  // allArticles lists number:sequence across all groups, so each group numbers its articles from
  // 1.
  EXPECT_EQ(allArticles(), "s1:1 s2:2 s3:3 h1:1 h2:2");

  tree->SelectGroupNode(trousers);
  // Append leaves the new record open for editing, so setString works without edit(); saveChanges
  // stores it after h2 with sequence 3.
  ASSERT_TRUE(commands->appendArticle());
  tdm->Catalogue["ItemNumber"].setString("h3");
  commands->saveChanges();
  EXPECT_EQ(numbers(), "h1 h2 h3");
  EXPECT_EQ(sequences(), "1 2 3");
}

TEST_F(ArticleTest, MovingExchangesPositionsInsideTheGroup) {
  fillTwoGroups();
  tree->SelectGroupNode(shoes);
  tdm->Catalogue.first();
  // The first article cannot move up; moving down swaps it with s2, it stays current, and
  // sequences stay 1 2 3.
  EXPECT_FALSE(commands->moveArticleUp());
  EXPECT_TRUE(commands->moveArticleDown());
  EXPECT_EQ(current(), "s1");
  EXPECT_EQ(numbers(), "s2 s1 s3");
  EXPECT_EQ(sequences(), "1 2 3");
  tdm->Catalogue.last();
  EXPECT_FALSE(commands->moveArticleDown());
  EXPECT_TRUE(commands->moveArticleUp());
  EXPECT_EQ(numbers(), "s2 s3 s1");
  // Detail refresh is back on after the moves.
  EXPECT_TRUE(tree->detailRefreshEnabled());
  tree->selectNode(tree->root());
  tdm->Catalogue.last();
  // With the whole catalogue shown there is no group order to change, so the move is refused.
  EXPECT_FALSE(commands->moveArticleUp());  // not while the whole catalogue is shown
}

TEST_F(ArticleTest, DeletingAsksCutDoesNotAndANewArticleIsOnlyDiscarded) {
  fillTwoGroups();
  tree->SelectGroupNode(shoes);
  tdm->Catalogue.first();
  tdm->Catalogue.next();
  // A No reply stops the delete after one question; Yes then removes s2 and closes the gap (s1:1
  // s3:2).
  answers.answers = {Answer::No};
  EXPECT_FALSE(commands->deleteArticle());
  EXPECT_EQ(answers.log.size(), 1u);
  answers.answers = {Answer::Yes};
  EXPECT_TRUE(commands->deleteArticle());
  EXPECT_EQ(numbers(), "s1 s3");
  EXPECT_EQ(sequences(), "1 2");

  answers.log.clear();
  // A freshly appended, unsaved article is only discarded, with no question and nothing stored.
  commands->appendArticle();
  EXPECT_TRUE(commands->deleteArticle());
  EXPECT_EQ(numbers(), "s1 s3");
  EXPECT_TRUE(answers.log.empty());

  tdm->Catalogue.first();
  // Cut deletes without asking and turns ConfirmArticleDelete back on afterwards.
  EXPECT_TRUE(commands->cutArticle());
  EXPECT_TRUE(answers.log.empty());
  EXPECT_TRUE(tdm->ConfirmArticleDelete);
  EXPECT_EQ(numbers(), "s3");
  EXPECT_EQ(sequences(), "1");
  // The clipboard holds one string per field; in this layout ItemNumber is at index 3.
  ASSERT_EQ(articleClipboard.size(), static_cast<size_t>(tdm->Catalogue.fieldCount()));
  EXPECT_EQ(articleClipboard[3], "s1");
}

TEST_F(ArticleTest, PastingCopiesEveryFieldButPlaceAndGroup) {
  fillTwoGroups();
  // Nothing has been copied yet, so paste has nothing to add.
  EXPECT_FALSE(commands->pasteArticle());  // empty clipboard
  tree->SelectGroupNode(shoes);
  Table& c = tdm->Catalogue;
  c.first();
  c.edit();
  // The price is entered with a decimal comma and read back as 12.5.
  c["Price"].setString("12,5");
  c["ItemText"].setString("Zeile 1\r\nZeile 2");
  c["IsTextInput"].setBoolean(true);
  c["IsActive"].setBoolean(false);
  c.post();
  ASSERT_TRUE(commands->copyArticle());

  tree->SelectGroupNode(trousers);
  ASSERT_TRUE(commands->pasteArticle());
  // Each paste adds a copy at the end of the selected group: h1 h2 s1 s1 with sequences 1 to 4,
  // and the group field set to Hosen.
  ASSERT_TRUE(commands->pasteArticle());
  EXPECT_EQ(numbers(), "h1 h2 s1 s1");
  EXPECT_EQ(sequences(), "1 2 3 4");
  c.last();
  EXPECT_EQ(c["ProductGroup"].asInteger(), trousers);
  EXPECT_DOUBLE_EQ(c["Price"].asFloat(), 12.5);
  EXPECT_EQ(c["ItemText"].asString(), "Zeile 1\r\nZeile 2");
  EXPECT_TRUE(c["IsTextInput"].asBoolean());
  EXPECT_FALSE(c["IsActive"].asBoolean());

  tree->selectNode(tree->root());
  // Paste needs a selected group like insert and append, and shows the same message.
  EXPECT_FALSE(commands->pasteArticle());  // would make an article without a group
  EXPECT_EQ(messageTexts().back(), kChooseGroup);
}

TEST_F(ArticleTest, MarkedArticlesMoveBetweenGroupsInCatalogueOrder) {
  fillTwoGroups();
  const long long boxes = addGroup("Kisten", 0, 2);
  for (const char* n : {"k1", "k2", "k3", "k4", "k5"}) addArticle(n);
  tree->BuildGroupTree();

  // Nothing marked: the clipboard is emptied, nothing is deleted.
  markedClipboard = {"alt"};
  tree->SelectGroupNode(shoes);
  commands->cutMarked();
  EXPECT_TRUE(markedClipboard.empty());
  EXPECT_EQ(allArticles(), "s1:1 s2:2 s3:3 h1:1 h2:2 k1:1 k2:2 k3:3 k4:4 k5:5");
  EXPECT_FALSE(commands->pasteMarked());

  // Marks span two groups while Schuhe is selected; mark() reaches h2 through its wider scope.
  mark("h2");
  mark("s1");
  mark("s3");
  tdm->Catalogue.first();
  tdm->Catalogue.next();  // s2 stays current
  commands->cutMarked();
  // Three records with fieldCount strings each, in catalogue order.
  EXPECT_EQ(markedClipboard.size(), 3u * static_cast<size_t>(tdm->Catalogue.fieldCount()));
  // The remaining articles are not renumbered: s2 keeps 2 and h1 keeps 1.
  EXPECT_EQ(allArticles(), "s2:2 h1:1 k1:1 k2:2 k3:3 k4:4 k5:5");  // gaps stay
  EXPECT_EQ(current(), "s2");
  // The group link, both switches and the status text are back as before the cut.
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_TRUE(tdm->ConfirmArticleDelete);
  EXPECT_TRUE(tdm->RenumberAfterDelete);
  EXPECT_EQ(status, "");

  tree->SelectGroupNode(boxes);
  ASSERT_TRUE(commands->pasteMarked());
  // Pasted records go to the end of Kisten in clipboard order, numbered 6 to 8, and keep their
  // marks.
  EXPECT_EQ(numbers(), "k1 k2 k3 k4 k5 s1 s3 h2");
  EXPECT_EQ(sequences(), "1 2 3 4 5 6 7 8");
  EXPECT_EQ(markedNumbers(), "s1 s3 h2");
  ASSERT_TRUE(commands->pasteMarked());  // the clipboard stays for another paste
  // recordCount counts the selected group only: 5 own articles plus 3 and 3 pasted gives 11.
  EXPECT_EQ(tdm->Catalogue.recordCount(), 11);
}

TEST_F(ArticleTest, MarkingAndClearingKeepTheViewAndTheRecord) {
  fillTwoGroups();
  tree->SelectGroupNode(trousers);
  tdm->Catalogue.last();
  // Only the selected group is marked, and the current article stays h2.
  commands->markAllInGroup();
  EXPECT_EQ(markedNumbers(), "h1 h2");
  EXPECT_EQ(current(), "h2");
  tree->selectNode(tree->root());
  // With the root selected every article in the catalogue is marked.
  commands->markAllInGroup();
  EXPECT_EQ(markedNumbers(), "s1 s2 s3 h1 h2");

  tree->SelectGroupNode(shoes);
  tdm->Catalogue.next();
  commands->copyMarked();
  // Five marked records are copied; the offset fieldCount * 4 + 3 is the ItemNumber of the fifth.
  EXPECT_EQ(markedClipboard.size(), 5u * static_cast<size_t>(tdm->Catalogue.fieldCount()));
  EXPECT_EQ(markedClipboard[3], "s1");  // catalogue order: Schuhe before Hosen
  EXPECT_EQ(markedClipboard[tdm->Catalogue.fieldCount() * 4 + 3], "h2");
  commands->clearAllMarks();
  EXPECT_EQ(markedNumbers(), "");
  // Clearing marks returns to the same record and group view.
  EXPECT_EQ(current(), "s2");
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_EQ(numbers(), "s1 s2 s3");

  // With the root selected the link stays off afterwards, matching the tree.
  tree->selectNode(tree->root());
  commands->copyMarked();
  commands->clearAllMarks();
  EXPECT_FALSE(tdm->groupLinkActive());
}

TEST_F(ArticleTest, AStoreErrorKeepsWhatWasDoneAndRestoresTheSwitches) {
  fillTwoGroups();
  // s1 and s2 come before h1 in catalogue order, so they are deleted before the trigger stops the
  // run.
  for (const char* n : {"s1", "s2", "h1"}) mark(n);
  // A trigger refuses to delete h1: the store's own error, in the middle of the run.
  sqlite3* db = nullptr;
  // A second connection opened straight on the data file, separate from the program's tables, adds
  // the trigger.
  ASSERT_EQ(sqlite3_open(dir.file("data/Catalogue.DB").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER keep BEFORE DELETE ON Catalogue WHEN old.ItemNumber='h1' "
                         "BEGIN SELECT RAISE(ABORT, 'h1 bleibt'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  tree->SelectGroupNode(trousers);
  // The trigger's error reaches the caller as a TableError that carries the store's text.
  try {
    commands->cutMarked();
    FAIL() << "no error";
  } catch (const TableError& e) {
    EXPECT_NE(std::string(e.what()).find("h1 bleibt"), std::string::npos);
  }
  // Deletes done before the error stay done; the switches, the group link and the controls are
  // restored anyway.
  EXPECT_EQ(allArticles(), "s3:3 h1:1 h2:2");
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_TRUE(tdm->ConfirmArticleDelete);
  EXPECT_TRUE(tdm->RenumberAfterDelete);
  EXPECT_FALSE(tdm->Catalogue.controlsDisabled());
  EXPECT_EQ(numbers(), "h1 h2");  // the program goes on working
}

TEST_F(ArticleTest, SearchInViewFoldsOnlyAsciiLettersAndSearchesEveryFieldAsText) {
  // The later finds need a matching article that comes after a non-matching one, and one that
  // matches nothing.
  shoes = addGroup("Schuhe");
  addArticle("a1");
  Table& c = tdm->Catalogue;
  c.edit();
  c["ItemDescription"].setString("\xC4pfel");  // Äpfel
  c.post();
  addArticle("a2");
  c.edit();
  c["ItemText"].setString("gr\xFCne \xE4pfel");
  c["Price"].setString("3,75");
  c.post();
  addArticle("a3");
  tree->BuildGroupTree();
  c.first();

  // Only a to z are folded, so the search text matches a2's lower-case word but not a1's
  // capitalised one.
  commands->setSearchText("\xE4pfel");
  EXPECT_TRUE(commands->searchInView());
  EXPECT_EQ(current(), "a2");  // not a1's "Äpfel"
  // No further match returns false, shows the no-further message and keeps a2 current.
  EXPECT_FALSE(commands->searchInView());
  EXPECT_EQ(messageTexts().back(), "Kein weiterer passender Datensatz gefunden.");
  EXPECT_EQ(current(), "a2");
  // After a failed search the next one starts again from the first article.
  EXPECT_TRUE(commands->searchInView());  // starts again at the first article
  EXPECT_EQ(current(), "a2");

  // Fields are compared as text, so "3,7" finds the price 3,75.
  commands->setSearchText("3,7");
  EXPECT_TRUE(commands->searchInView());
  EXPECT_EQ(current(), "a2");
  // A new search text restarts at the first article, and later calls continue after the current
  // one: a1, then a2, then a3.
  commands->setSearchText("true");  // every article has IsActive
  EXPECT_TRUE(commands->searchInView());
  EXPECT_EQ(current(), "a1");
  EXPECT_TRUE(commands->searchInView());
  EXPECT_TRUE(commands->searchInView());
  EXPECT_EQ(current(), "a3");

  answers.log.clear();
  commands->setSearchText("gibt es nicht");
  EXPECT_FALSE(commands->searchInView());
  // When nothing matches at all, a different message is shown than when no further match exists.
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Kein passender Datensatz gefunden."});
  commands->setSearchText(" leer");  // sorts before "!"
  EXPECT_FALSE(commands->searchInView());
  // This one finds nothing too and asks exactly one message.
  EXPECT_EQ(answers.log.size(), 1u);
}

TEST_F(ArticleTest, ArticleContainsMatchesInsideOneFieldAtAnyPlace) {
  shoes = addGroup("Schuhe");
  addArticle("a1");
  Table& c = tdm->Catalogue;
  c.edit();
  c["ItemDescription"].setString("aaab");
  c["ItemText"].setString("Stiefel \xE4 Ende");
  c.post();
  struct Case {
    const char* upperText;
    bool found;
  };
  // Each text is given already in upper case, as articleContains expects.
  const Case cases[] = {
      {"AAB", true},       // after a partial match
      {"AAAB", true},      // the whole field
      {"AAAAB", false},    // longer than the field
      {"ENDE", true},      // at the very end
      {"ENDE ", false},
      {"AABSTIEFEL", false},  // never across two fields
      {"\xE4 E", true},
      {"\xC4 E", false},   // only a-z are folded
      {"", true},
  };
  // On failure the case's text is printed, to name the failing row.
  for (const Case& t : cases) EXPECT_EQ(articleContains(c, t.upperText), t.found) << t.upperText;
}

TEST_F(ArticleTest, SearchWindowWalksTheGroupsFromTheCurrentOneOnwards) {
  const long long first = addGroup("Erste", 0, 0);
  addArticle("x-vorher");
  const long long second = addGroup("Zweite", 0, 1);
  addArticle("z1");
  addArticle("x-hier");
  const long long child = addGroup("Kind", second, 0);
  addArticle("x-kind");
  tree->BuildGroupTree();
  // The search starts from group Zweite, so x-vorher in the earlier group is never reached.
  tree->SelectGroupNode(second);

  commands->setWindowSearchText("X-");
  commands->setWindowSearchAllGroups(true);
  EXPECT_TRUE(commands->searchWindowNext());
  EXPECT_EQ(current(), "x-hier");
  // The walk goes on into the child group, selects its node and updates the status line.
  EXPECT_TRUE(commands->searchWindowNext());
  EXPECT_EQ(current(), "x-kind");
  EXPECT_EQ(tree->selected()->number, child);
  EXPECT_EQ(status, "1 Artikel in Kind");
  // Nothing after: both tables stay, and the next search goes on from the same article.
  EXPECT_FALSE(commands->searchWindowNext());
  EXPECT_EQ(messageTexts().back(), "Kein weiterer passender Datensatz gefunden.");
  EXPECT_EQ(current(), "x-kind");
  // After the miss the group table still stands on the child group.
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), child);
  EXPECT_FALSE(commands->searchWindowNext());
  EXPECT_EQ(current(), "x-kind");
  // Changing the scope restarts at the first article of the current group.
  commands->setWindowSearchAllGroups(false);
  // Switching to the current group only restarts at its first article, which is x-kind again.
  EXPECT_TRUE(commands->searchWindowNext());
  EXPECT_EQ(current(), "x-kind");
  (void)first;
}

TEST_F(ArticleTest, EmptyingTheShopAsksTwiceAndLeavesOneGroup) {
  fillTwoGroups();
  Table& log = tdm->FTPLog;
  log.append();
  log["Filename"].setString("index.html");
  log.post();
  Table& pool = tdm->ContentPool;
  pool.append();
  pool["Name"].setString("Versand");
  pool.post();
  const AppFolders folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  // Plain files in each of the three folders are expected to go; the one in a subfolder should
  // stay.
  for (const std::string* f : {&folders.ShopFolder, &folders.MediumImagesFolder, &folders.AttributesFolder})
    test::writeFile(*f + "datei.txt", "x");
  test::writeFile(folders.ShopFolder + "eigener/bleibt.txt", "x");

  answers.answers = {Answer::Yes, Answer::No};
  // A No to the second question stops everything after both questions have been asked.
  EXPECT_FALSE(commands->emptyShop(folders));
  EXPECT_EQ(allArticles(), "s1:1 s2:2 s3:3 h1:1 h2:2");
  ASSERT_EQ(answers.log.size(), 2u);
  EXPECT_EQ(answers.log[0].text,
            "Achtung! \n\nAlle Daten, Bilder und sonstige Dateien in diesem Shop werden gel\xF6scht. Sind Sie sicher?");
  EXPECT_EQ(answers.log[1].text, "Achtung! Letze Chance! \n\nWollen Sie wirklich alle Daten l\xF6schen?");

  answers.answers = {Answer::Yes, Answer::Yes};
  ASSERT_TRUE(commands->emptyShop(folders));
  // One group is left, with order value 0, and it is selected in the tree.
  EXPECT_EQ(groupRows(), "Neue Warengruppe:0:0");
  EXPECT_EQ(allArticles(), "");
  EXPECT_EQ(shape(), "Neue Warengruppe");
  EXPECT_EQ(tree->selected()->text, "Neue Warengruppe");
  // The FTP log is emptied while the content pool keeps its record.
  EXPECT_EQ(tdm->FTPLog.recordCount(), 0);
  EXPECT_EQ(tdm->ContentPool.recordCount(), 1);
  EXPECT_TRUE(tdm->groupLinkActive());
  for (const std::string* f : {&folders.ShopFolder, &folders.MediumImagesFolder, &folders.AttributesFolder})
    EXPECT_FALSE(std::filesystem::exists(*f + "datei.txt")) << *f;
  EXPECT_TRUE(std::filesystem::exists(folders.ShopFolder + "eigener/bleibt.txt"));
  // The new group works like any other.
  ASSERT_TRUE(commands->appendArticle());
  tdm->Catalogue["ItemNumber"].setString("neu");
  commands->saveChanges();
  EXPECT_EQ(allArticles(), "neu:1");
}

TEST_F(ArticleTest, EmptyingRefusedByAnotherHandleChangesNothing) {
  fillTwoGroups();
  // A second open handle on the FTP log makes emptying fail.
  Table other(dataFolder(), "ftplog.db");
  other.open();
  answers.answers = {Answer::Yes, Answer::Yes};
  // The error comes out as TableError, with articles, groups, open tables and the tree shape
  // unchanged.
  EXPECT_THROW(commands->emptyShop(AppFolders::fromExecutable(dir.path() + "quarvel")), TableError);
  EXPECT_EQ(allArticles(), "s1:1 s2:2 s3:3 h1:1 h2:2");
  EXPECT_TRUE(tdm->Catalogue.isOpen());
  EXPECT_TRUE(tdm->ProductGroups.isOpen());
  EXPECT_EQ(shape(), "Schuhe,Hosen");
}
