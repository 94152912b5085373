/*
 * Tests ProductGroupTree against the fixture's tables. Groups are added as ProductGroups rows with
 * a name, a parent Count and a Sequence, and an addArticle call lands in the group added just
 * before it, as the counts in the selection test show. BuildGroupTree then turns the rows into
 * nodes under a root, and each test drives selection, creation, renaming, moving, dropping or
 * deleting. The tests check both the node shape and the stored rows (groupRows gives
 * name:parent:Sequence), because the tree and the table must stay in step. Questions go through
 * the fixture's answers object: its log records each prompt and its answers list scripts the
 * replies.
 */
#include <gtest/gtest.h>

#include "tree_fixture.h"

using namespace quarvel;
using test::TreeTest;

TEST_F(TreeTest, EmptyGroupTableGivesOnlyTheRootAndAnEmptyView) {
  // The link is switched off so the orphan article is in view before the build; the count of 0
  // below shows the build leaves the catalogue view empty when there is no group to select.
  tdm->setGroupLinkActive(false);
  addArticle("orphan");  // visible only while the whole catalogue is shown
  tree->BuildGroupTree();
  EXPECT_EQ(tree->root()->text, "Alle Warengruppen");
  EXPECT_TRUE(tree->root()->children.empty());
  EXPECT_EQ(tree->selected(), nullptr);
  EXPECT_EQ(tdm->Catalogue.recordCount(), 0);
  EXPECT_EQ(tree->newGroup(), nullptr);  // nothing selected
}

TEST_F(TreeTest, BuildsInSequenceOrderAndSelectsTheFirstGroup) {
  // Groups are added out of Sequence order, so the expected shape proves that siblings are sorted
  // by Sequence and not by insertion.
  const long long b = addGroup("B", 0, 1);
  const long long a = addGroup("A", 0, 0);
  addGroup("B2", b, 1);
  addGroup("B1", b, 0);
  addGroup("A1", a, 0);
  addGroup("lost", 9999, 0);  // parent does not exist: not part of the tree
  tree->BuildGroupTree();
  EXPECT_EQ(shape(), "A(A1),B(B1,B2)");
  // Five counts A, B, A1, B1 and B2; the row whose parent 9999 does not exist is left out.
  EXPECT_EQ(tree->groupCount(), 5);
  ASSERT_NE(tree->selected(), nullptr);
  // A has Sequence 0 at the top level, so it is selected even though it was added after B, and the
  // ProductGroups cursor follows it.
  EXPECT_EQ(tree->selected()->number, a);
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), a);
  EXPECT_TRUE(tree->detailRefreshEnabled());
}

TEST_F(TreeTest, SelectionSwitchesTheLinkAndWritesTheStatusText) {
  const long long shoes = addGroup("Schuhe");
  for (int i = 0; i < 12; ++i) addArticle("s" + std::to_string(i));
  const long long trousers = addGroup("Hosen", 0, 1);
  addArticle("h");
  tree->BuildGroupTree();
  tree->SelectGroupNode(shoes);
  // Selecting a group turns the group link on and narrows the catalogue to its 12 articles;
  // selecting the root below turns the link off and the status counts all 13.
  EXPECT_EQ(status, "12 Artikel in Schuhe");
  EXPECT_TRUE(tdm->groupLinkActive());
  tree->selectNode(tree->root());
  EXPECT_EQ(status, "13 Artikel");
  EXPECT_FALSE(tdm->groupLinkActive());
  tree->SelectGroupNode(trousers);
  EXPECT_EQ(status, "1 Artikel in Hosen");
  EXPECT_EQ(current(), "h");
  tree->SelectGroupNode(4711);  // no such node: nothing happens
  EXPECT_EQ(tree->selected()->number, trousers);
}

TEST_F(TreeTest, NewGroupsTakeTheNextFreeNameOfTheSeriesAndTheEndPosition) {
  const long long top = addGroup("Oben");
  addGroup("Neue Warengruppe", top, 0);
  addGroup("neue warengruppe (1)", top, 1);
  addGroup("Neue Warengruppe (2)", top, 2);
  // The series is counted per parent, and the "(1)" entry in lower case still counts as taken, so
  // names are compared without case.
  addGroup("Neue Warengruppe (3)", 0, 1);  // another parent: does not count
  select(top);
  GroupTreeNode* made = tree->newGroup();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->text, "Neue Warengruppe (3)");
  EXPECT_EQ(tree->selected(), made);
  EXPECT_EQ(made->parent->number, top);
  EXPECT_FALSE(tdm->ProductGroups.filtered());
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), made->number);
  // End position: the siblings hold Sequences 0 to 2, so the new group gets 3.
  EXPECT_EQ(tdm->ProductGroups["Sequence"].asInteger(), 3);

  tree->selectNode(tree->root());
  // Under the root the only siblings are Oben and "Neue Warengruppe (3)", so the plain base name
  // is still free.
  EXPECT_EQ(tree->newGroup()->text, "Neue Warengruppe");
  EXPECT_EQ(shape(), "Oben(Neue Warengruppe,neue warengruppe (1),Neue Warengruppe (2),Neue Warengruppe (3)),"
                     "Neue Warengruppe (3),Neue Warengruppe");
}

TEST_F(TreeTest, RenameAcceptsCaseChangesAndRefusesSiblingNames) {
  const long long shoes = addGroup("Schuhe");
  const long long trousers = addGroup("Hosen", 0, 1);
  const long long other = addGroup("Sonstiges", 0, 2);
  const long long inner = addGroup("Hosen", other, 0);
  tree->BuildGroupTree();

  // A change of case only in a group's own name is accepted without any message.
  EXPECT_TRUE(tree->renameGroup(node(shoes), "SCHUHE"));
  EXPECT_EQ(node(shoes)->text, "SCHUHE");
  EXPECT_TRUE(answers.log.empty());

  tree->SelectGroupNode(trousers);
  // "schuhe" collides with the sibling SCHUHE once case is ignored; the name stays and one message
  // is shown.
  EXPECT_FALSE(tree->renameGroup(node(trousers), "schuhe"));
  EXPECT_EQ(node(trousers)->text, "Hosen");
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Eine Warengruppe mit diesem Namen existiert bereits."});
  // A refused rename leaves the ProductGroups cursor on the selected group.
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), trousers);

  answers.log.clear();
  // A blank name is refused with exactly one message.
  EXPECT_FALSE(tree->renameGroup(node(trousers), "  "));
  EXPECT_EQ(answers.log.size(), 1u);
  EXPECT_FALSE(tree->renameGroup(node(other), "hosen"));
  // Inner's siblings do not include the top-level Schuhe, so the name is allowed there.
  EXPECT_TRUE(tree->renameGroup(node(inner), "Schuhe"));  // the name of a group under another parent
  EXPECT_TRUE(tree->renameGroup(node(trousers), "Hosen"));  // unchanged
  EXPECT_EQ(groupRows(), "SCHUHE:0:0 Hosen:0:1 Sonstiges:0:2 Schuhe:" + std::to_string(other) + ":0");
  // The root is not a row and cannot be renamed.
  EXPECT_FALSE(tree->renameGroup(tree->root(), "Wurzel"));
}

TEST_F(TreeTest, MovingExchangesWithTheNearestSiblingOnly) {
  const long long a = addGroup("A", 0, 0);
  const long long b = addGroup("B", 0, 1);
  const long long c = addGroup("C", 0, 2);
  addGroup("A1", a, 0);
  addGroup("A2", a, 1);
  tree->BuildGroupTree();

  tree->SelectGroupNode(a);
  EXPECT_FALSE(tree->moveGroupUp());  // first child
  tree->SelectGroupNode(c);
  EXPECT_FALSE(tree->moveGroupDown());  // last child
  // Refused moves write nothing to the rows.
  EXPECT_EQ(groupRows(), "A:0:0 B:0:1 C:0:2 A1:1:0 A2:1:1");

  tree->SelectGroupNode(b);
  // B swaps Sequence with A only; A1 and A2 keep their rows, because children move with their
  // parent.
  EXPECT_TRUE(tree->moveGroupUp());  // passes over A's children
  EXPECT_EQ(shape(), "B,A(A1,A2),C");
  EXPECT_EQ(groupRows(), "B:0:0 A:0:1 C:0:2 A1:1:0 A2:1:1");
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), b);
  EXPECT_TRUE(tree->moveGroupDown());
  EXPECT_TRUE(tree->moveGroupDown());
  EXPECT_EQ(shape(), "A(A1,A2),C,B");
  EXPECT_EQ(groupRows(), "A:0:0 C:0:1 B:0:2 A1:1:0 A2:1:1");
  tree->selectNode(tree->root());
  // The root has no siblings to swap with.
  EXPECT_FALSE(tree->moveGroupUp());
}

TEST_F(TreeTest, DroppingMakesTheLastChildAndRefusesTheOwnSubtree) {
  const long long a = addGroup("A", 0, 0);
  const long long b = addGroup("B", 0, 1);
  const long long a1 = addGroup("A1", a, 0);
  const long long a11 = addGroup("A11", a1, 0);
  addGroup("B1", b, 0);
  tree->BuildGroupTree();
  const std::string before = groupRows();

  // The target lies in A's own subtree, so the drop is refused.
  EXPECT_FALSE(tree->dropGroup(node(a), node(a11)));  // onto its own subgroup
  EXPECT_FALSE(tree->dropGroup(node(a), node(a)));
  // The root cannot be dragged anywhere.
  EXPECT_FALSE(tree->dropGroup(tree->root(), node(b)));
  EXPECT_EQ(shape(), "A(A1(A11)),B(B1)");
  EXPECT_EQ(groupRows(), before);

  tree->SelectGroupNode(b);
  // A1 becomes B's last child, with Sequence 1 after B1's 0, and A11 comes along as its child.
  EXPECT_TRUE(tree->dropGroup(node(a1), node(b)));
  EXPECT_EQ(shape(), "A,B(B1,A1(A11))");
  EXPECT_EQ(groupRows(), "A:0:0 B:0:1 B1:2:0 A1:2:1 A11:3:0");
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), b);  // back on the selected group

  // Dropped on the root, A11 becomes a top-level group with Sequence 2, after A and B.
  EXPECT_TRUE(tree->dropGroup(node(a11), tree->root()));
  EXPECT_EQ(shape(), "A,B(B1,A1),A11");
  EXPECT_EQ(groupRows(), "A:0:0 B:0:1 A11:0:2 B1:2:0 A1:2:1");
}

TEST_F(TreeTest, DeletingRemovesTheSubtreeWithItsArticlesAndRenumbersSiblings) {
  const long long a = addGroup("A", 0, 0);
  addArticle("a");
  const long long b = addGroup("B", 0, 1);
  addArticle("b1");
  addArticle("b2");
  const long long b1 = addGroup("B1", b, 0);
  addArticle("b1-1");
  addGroup("B11", b1, 0);
  addArticle("b11-1");
  addArticle("b11-2");
  addGroup("B2", b, 1);
  addArticle("b2-1");
  const long long c = addGroup("C", 0, 2);
  addArticle("c");
  Table& tags = tdm->KatTags;
  tags.append();
  tags["KatCount"].setInteger(b1);
  tags["Tag"].setString("kopf");
  tags.post();
  tree->BuildGroupTree();
  tree->SelectGroupNode(b);

  answers.answers = {Answer::Cancel};
  // Cancel leaves all six groups in place.
  EXPECT_FALSE(tree->deleteGroup());
  EXPECT_EQ(tree->groupCount(), 6);

  answers.log.clear();
  answers.answers = {Answer::Yes};
  // The Yes removes B together with B1, B11 and B2 and all their articles, and C closes the gap by
  // taking Sequence 1.
  EXPECT_TRUE(tree->deleteGroup());
  ASSERT_EQ(answers.log.size(), 1u);  // the articles go without a question each
  EXPECT_EQ(answers.log[0].text, "Diese Warengruppe mit allen Unterwarengruppen wirklich l\xF6schen?");
  EXPECT_EQ(shape(), "A,C");
  EXPECT_EQ(groupRows(), "A:0:0 C:0:1");
  EXPECT_EQ(allArticles(), "a:1 c:1");
  // The keyword row that points at B1 stays after B1 is deleted.
  EXPECT_EQ(tags.recordCount(), 1);  // keyword assignments stay
  EXPECT_TRUE(tdm->ConfirmArticleDelete);
  EXPECT_TRUE(tdm->RenumberAfterDelete);
  ASSERT_NE(tree->selected(), nullptr);
  // The selection moves to C, the next group in tree order after the deleted subtree.
  EXPECT_EQ(tree->selected()->number, c);
  EXPECT_EQ(current(), "c");
  (void)a;
}

TEST_F(TreeTest, GroupPathsAndRenumbering) {
  const long long house = addGroup("Haushalt");
  const long long kitchen = addGroup("K\xFC" "che", house, 0);
  const long long knives = addGroup("Messer", kitchen, 0);
  addArticle("m1");
  addArticle("m2");
  tree->BuildGroupTree();
  tree->SelectGroupNode(knives);
  tdm->Catalogue.last();
  // GroupPath joins the names from the top down with tabs, and it does not move the Catalogue
  // cursor.
  EXPECT_EQ(tree->GroupPath(), "Haushalt\tK\xFC" "che\tMesser");
  EXPECT_EQ(current(), "m2");  // the tables stay where they are
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), knives);
  EXPECT_EQ(ProductGroupTree::GroupNodePath(node(knives)), "Haushalt/K\xFC" "che/Messer");
  EXPECT_EQ(ProductGroupTree::GroupNodePath(tree->root()), "");
  EXPECT_EQ(ProductGroupTree::GroupNodePath(nullptr), "");

  tdm->ProductGroups.setFilter("Parent='0'");
  tdm->ProductGroups.setFiltered(true);
  // While ProductGroups is filtered, GroupPath returns this error text instead of a path.
  EXPECT_EQ(tree->GroupPath(), "illegal function fullpath call");
  tdm->ProductGroups.setFiltered(false);
  tree->selectNode(tree->root());
  EXPECT_EQ(tree->GroupPath(), "");

  addGroup("x", house, 7);
  addGroup("y", house, 7);
  addGroup("z", house, -2);
  // The siblings are sorted by Sequence and then numbered again from 0: -2, 0, 7, 7 become 0 to 3.
  // x and y, tied at 7, keep their insertion order, and Messer one level down keeps its row.
  tree->RenumberGroupSiblings(house);
  EXPECT_EQ(groupRows(), "Haushalt:0:0 z:1:0 K\xFC" "che:1:1 x:1:2 y:1:3 Messer:2:0");
}
