// The build run's in-memory cursors against the tables themselves: the same moves must
// leave both on the same rows with the same flags, since templates see every one of them.
#include "generator_fixture.h"

using namespace quarvel;
using test::GeneratorTest;

TEST_F(GeneratorTest, SnapshotCursorsMoveLikeTheTables) {
  const long long a = addGroup("A");
  addArticle({{"ItemNumber", "a1"}, {"IsOnIndexPage", "True"}});
  addArticle({{"ItemNumber", "a2"}, {"IsActive", "False"}});
  addArticle({{"ItemNumber", "a3"}});
  addGroup("Leer");
  const long long c = addGroup("C");
  addArticle({{"ItemNumber", "c1"}});
  addArticle({{"ItemNumber", "c2"}, {"IsOnIndexPage", "True"}});
  const long long sub = addGroup("Unter", a);
  addArticle({{"ItemNumber", "u1"}});
  addGroup("Unter2", c);
  selectGroup(c);
  Table& groups = tdm->ProductGroups;
  Table& articles = tdm->Catalogue;
  articles.setFilter("IsActive='True'");
  articles.setFiltered(true);
  articles.next();  // c2, not the first row

  deriveShopValues(settings, derived);
  GeneratorContext context(*tdm, settings, derived, folders, state, &progress);
  GroupCursor& g = context.groups();
  ArticleCursor& s = context.articles();
  int step = 0;
  auto same = [&] {
    ++step;
    EXPECT_EQ(g.bookmark(), groups.bookmark()) << "step " << step;
    EXPECT_EQ(g.atEnd(), groups.atEnd()) << "step " << step;
    EXPECT_EQ(s.bookmark(), articles.bookmark()) << "step " << step;
    EXPECT_EQ(s.atEnd(), articles.atEnd()) << "step " << step;
    EXPECT_EQ(s.recordCount(), articles.recordCount()) << "step " << step;
  };
  same();
  // Every group, every article, and on past the ends.
  g.first();
  groups.first();
  same();
  while (!groups.atEnd()) {
    for (int i = 0; i < 4; ++i) {
      s.next();
      articles.next();
      same();
    }
    g.next();
    groups.next();
    same();
  }
  g.next();
  groups.next();
  same();
  // Back to the current row: the articles start again at the group's first one.
  s.next();
  articles.next();
  EXPECT_TRUE(g.gotoBookmark(groups.bookmark()));
  EXPECT_TRUE(groups.gotoBookmark(groups.bookmark()));
  same();
  // An article of another group is not in view.
  ASSERT_TRUE(context.selectGroup(a));
  ASSERT_TRUE(groups.locate("Count", std::to_string(a), false));
  const Table::Bookmark a3 = (articles.next(), articles.bookmark());
  s.next();
  same();
  ASSERT_TRUE(context.selectGroup(sub));
  ASSERT_TRUE(groups.locate("Count", std::to_string(sub), false));
  EXPECT_FALSE(s.gotoBookmark(a3));
  EXPECT_FALSE(articles.gotoBookmark(a3));
  same();
  // The whole catalogue, then only the start page's articles of it.
  s.setLinkActive(false);
  articles.setLinkActive(false);
  same();
  EXPECT_TRUE(s.gotoBookmark(a3));
  EXPECT_TRUE(articles.gotoBookmark(a3));
  same();
  s.setStartPageView(true);
  articles.setFilter("IsActive='True' and IsOnIndexPage='True'");
  same();
  s.next();
  articles.next();
  same();
  s.setStartPageView(false);
  s.setLinkActive(true);
  articles.setFilter("IsActive='True'");
  articles.setLinkActive(true);
  same();
  // Top-level groups one move at a time, past the subgroups behind the last one.
  g.first();
  groups.first();
  const int parent = context.groupFields().Parent;
  while (true) {
    const bool found = g.nextTopLevel(parent);
    bool tableFound = false;
    while (true) {
      groups.next();
      if (groups.atEnd()) break;
      if (groups["Parent"].asInteger() == 0) {
        tableFound = true;
        break;
      }
    }
    EXPECT_EQ(found, tableFound);
    same();
    if (!found) break;
  }
  EXPECT_EQ(context.currentGroupCount(), groups["Count"].asInteger());
  (void)c;
}

TEST_F(GeneratorTest, TablesEndOnTheRowsTheInterpreterLeft) {
  addGroup("A");
  addArticle({{"ItemNumber", "a1"}});
  const long long b = addGroup("B");
  addArticle({{"ItemNumber", "b1"}});
  const long long b2 = addArticle({{"ItemNumber", "b2"}});
  selectGroup(b);
  {
    deriveShopValues(settings, derived);
    GeneratorContext context(*tdm, settings, derived, folders, state, &progress);
    context.articles().next();
  }
  EXPECT_EQ(currentGroupCount(*tdm), b);
  EXPECT_EQ(tdm->Catalogue["Count"].asInteger(), b2);
}
