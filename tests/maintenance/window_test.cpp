// The group tree, the article pages and their commands in the real main window: keys,
// popup menus, typing into the bound fields, the menu and tool bar commands, the
// article pictures and the database service window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/article_pages.h"
#include "catalogue/article_pages_form.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/group_tree_form.h"
#include "catalogue/record_binding_form.h"
#include "catalogue/search_form.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/qt_text.h"
#include "maintenance/db_service_form.h"
#include "window_fixture.h"

using namespace quarvel;
using test::WindowTest;

namespace {

// Gives the text of the most recent logged message, or an empty string when nothing was logged.
QString lastMessage(const ScriptedMessages& answers) {
  return answers.log.empty() ? QString() : toQString(answers.log.back().text);
}

// Returns the first action of the menu whose text matches exactly, or nullptr if none does.
QAction* actionNamed(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// The grey compared against the pixels of pictureless boxes on both article pages.
const QColor kGrey(128, 128, 128);

}  // namespace

// Adds direct access to the group tree view and its model, plus mouse and key helpers that act on
// nodes by their Count.
class TreeWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The base set-up may have stopped early, and then `workspace` cannot be used.
    if (HasFatalFailure()) return;
    view = workspace->treeWidget()->view();
    model = workspace->treeWidget()->model();
  }
  QModelIndex indexOf(long long count) { return model->indexOf(workspace->tree().nodeByNumber(count)); }
  QModelIndex rootIndex() { return model->indexOf(workspace->tree().root()); }
  // Scrolls first, so the centre of the node's rectangle lies inside the viewport when the click
  // lands.
  void click(long long count) {
    const QModelIndex index = indexOf(count);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  QString text(long long count) { return indexOf(count).data().toString(); }
  // The open label editor (closed ones wait for their deferred deletion).
  QLineEdit* labelEditor() {
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit && view->isAncestorOf(edit) ? edit : nullptr;
  }
  // The item view commits a typed name after the key event (queued).
  void typeName(const char* name) {
    ASSERT_NE(labelEditor(), nullptr);
    labelEditor()->selectAll();
    QTest::keyClicks(labelEditor(), name);
    QTest::keyClick(labelEditor(), Qt::Key_Return);
    QApplication::processEvents();
  }
  // Opens the tree's popup menu on the node and returns the enabled state of its entries.
  std::map<QString, bool> popupOn(const QModelIndex& index) {
    QMenu* menu = workspace->treeWidget()->popupMenu();
    std::map<QString, bool> enabled;
    QTimer::singleShot(50, [&] {
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) enabled[a->text()] = a->isEnabled();
      menu->close();
    });
    // Emitting the view's context-menu signal directly runs the same handler a right click would.
    emit view->customContextMenuRequested(view->visualRect(index).center());
    return enabled;
  }

  QTreeView* view = nullptr;
  GroupTreeItemModel* model = nullptr;
};

TEST_F(TreeWindowTest, ShowsTheRootOneLevelOpenAndWritesTheStatusOnClicks) {
  EXPECT_EQ(rootIndex().data().toString(), QStringLiteral("Alle Warengruppen"));
  EXPECT_TRUE(view->isExpanded(rootIndex()));
  EXPECT_FALSE(view->isExpanded(indexOf(clothes)));
  EXPECT_EQ(view->currentIndex(), indexOf(clothes));
  // Bekleidung holds no article of its own, because all seven articles are in its sub-groups, so
  // the count is 0.
  EXPECT_EQ(status(0)->text(), QStringLiteral("0 Artikel in Bekleidung"));

  view->expand(indexOf(clothes));
  click(shoes);
  EXPECT_EQ(status(0)->text(), QStringLiteral("5 Artikel in Schuhe"));
  EXPECT_EQ(current(), "S-100");
  // A click on the root shows all seven articles and turns the group link off.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rootIndex()).center());
  EXPECT_EQ(status(0)->text(), QStringLiteral("7 Artikel"));
  EXPECT_FALSE(tdm->groupLinkActive());
  EXPECT_EQ(workspace->standardPage()->rowCount(), 7);
}

TEST_F(TreeWindowTest, InsertF2AndDeleteKeysEditTheGroups) {
  view->expand(indexOf(clothes));
  click(shoes);
  // Insert creates a sub-group under the selected group and opens its name editor with the default
  // name.
  QTest::keyClick(view, Qt::Key_Insert);
  ASSERT_NE(labelEditor(), nullptr);
  EXPECT_EQ(labelEditor()->text(), QStringLiteral("Neue Warengruppe"));
  typeName("Sneaker");
  GroupTreeNode* made = workspace->tree().selected();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->text, "Sneaker");
  EXPECT_EQ(made->parent->number, shoes);
  EXPECT_EQ(tdm->ProductGroups["ProductGroup"].asString(), "Sneaker");

  // F2 on Hosen: a sibling's name in another case is refused and the old one stays.
  click(trousers);
  QTest::keyClick(view, Qt::Key_F2);
  ASSERT_NE(labelEditor(), nullptr);
  EXPECT_NE(workspace->tree().editingNode(), nullptr);
  QTest::keyClick(view, Qt::Key_Delete);  // no delete while a name is edited
  EXPECT_TRUE(answers.log.empty());
  typeName("schuhe");
  // The sibling Schuhe differs only in case, yet the name is refused: the duplicate check ignores
  // case.
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Eine Warengruppe mit diesem Namen existiert bereits."));
  EXPECT_EQ(text(trousers), QStringLiteral("Hosen"));
  // Schuhe -> SCHUHE: only the case changes, which is always accepted.
  click(shoes);
  QTest::keyClick(view, Qt::Key_F2);
  typeName("SCHUHE");
  EXPECT_EQ(text(shoes), QStringLiteral("SCHUHE"));
  // Still exactly one message, so renaming Schuhe to SCHUHE raised none.
  EXPECT_EQ(answers.log.size(), 1u);

  click(household);
  // The scripted Yes answers the delete confirmation.
  answers.answers = {Answer::Yes};
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Diese Warengruppe mit allen Unterwarengruppen wirklich löschen?"));
  EXPECT_EQ(workspace->tree().nodeByNumber(household), nullptr);
  // Haushalt is gone, leaving only Bekleidung under the root.
  EXPECT_EQ(model->rowCount(rootIndex()), 1);
  EXPECT_EQ(view->currentIndex(), indexOf(clothes));  // the neighbour is selected
}

TEST_F(TreeWindowTest, PopupMenuEnablesByKindAndItsTemplateEntryEditsTheSelectedGroup) {
  // On the root only "Neue Warengruppe" is enabled; renaming, deleting and the style template need
  // a real group.
  auto enabled = popupOn(rootIndex());
  EXPECT_EQ(workspace->tree().selected(), workspace->tree().root());
  EXPECT_TRUE(enabled[QStringLiteral("Neue Warengruppe")]);
  EXPECT_FALSE(enabled[QStringLiteral("Umbenennen")]);
  EXPECT_FALSE(enabled[QStringLiteral("Löschen...")]);
  EXPECT_FALSE(enabled[QStringLiteral("Stilvorlage festlegen...")]);

  view->expand(indexOf(clothes));
  enabled = popupOn(indexOf(shoes));
  EXPECT_EQ(workspace->tree().selected()->number, shoes);  // a right click selects first
  EXPECT_TRUE(enabled[QStringLiteral("Umbenennen")]);
  EXPECT_TRUE(enabled[QStringLiteral("Löschen...")]);
  EXPECT_TRUE(enabled[QStringLiteral("Stilvorlage festlegen...")]);

  // "Stilvorlage festlegen..." opens the editor of this one group, not the overview.
  QString title, path;
  // The style dialog is modal, so its title and group path are read from the timer and the dialog
  // is closed there.
  test::whenModalShown([&](QWidget* modal) {
    title = modal->windowTitle();
    if (auto* label = modal->findChild<QLabel*>("lblGroupPath")) path = label->text();
    modal->close();
  });
  // Triggered straight from the menu; the group it acts on is Schuhe, selected by the popup above.
  actionNamed(workspace->treeWidget()->popupMenu(), QStringLiteral("Stilvorlage festlegen..."))->trigger();
  EXPECT_EQ(title, QStringLiteral("Stilvorlage für eine Warengruppe wählen"));
  EXPECT_TRUE(path.contains(QStringLiteral("Bekleidung/Schuhe"))) << path.toStdString();

  // Showing all groups expands every level, while showing the main groups collapses back to the
  // root's first level.
  workspace->treeWidget()->showAllGroups();
  EXPECT_TRUE(view->isExpanded(indexOf(clothes)));
  workspace->treeWidget()->showMainGroups();
  EXPECT_FALSE(view->isExpanded(indexOf(clothes)));
  EXPECT_TRUE(view->isExpanded(rootIndex()));
}

TEST_F(TreeWindowTest, GroupsMoveAmongSiblingsAndDropOnlyOutsideTheirSubtree) {
  // The first group does not move up; down it changes place with its neighbour.
  trigger(command().moveGroupUp);
  EXPECT_EQ(indexOf(clothes).row(), 0);
  trigger(command().moveGroupDown);
  EXPECT_EQ(indexOf(clothes).row(), 1);
  EXPECT_EQ(indexOf(household).row(), 0);
  trigger(command().moveGroupDownButton);  // the last one stays
  EXPECT_EQ(indexOf(clothes).row(), 1);
  trigger(command().moveGroupUpButton);
  EXPECT_EQ(indexOf(clothes).row(), 0);

  // Drag data built by the model itself, as a drag of Bekleidung would carry.
  std::unique_ptr<QMimeData> dragged(model->mimeData({indexOf(clothes)}));
  ASSERT_NE(dragged, nullptr);
  EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, indexOf(household)));  // between nodes
  EXPECT_TRUE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, indexOf(household)));
  QMimeData foreign;
  foreign.setText("Bekleidung");
  // Data that does not come from the model is refused, even when its text is a group name.
  EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, -1, -1, indexOf(household)));

  // Dropping a group into its own subtree must leave the tree unchanged, as the checks below show.
  model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, indexOf(shoes));  // its own subgroup
  EXPECT_EQ(indexOf(clothes).parent(), rootIndex());
  EXPECT_EQ(indexOf(clothes).row(), 0);
  EXPECT_EQ(indexOf(shoes).parent(), indexOf(clothes));

  std::unique_ptr<QMimeData> trousersData(model->mimeData({indexOf(trousers)}));
  model->dropMimeData(trousersData.get(), Qt::MoveAction, -1, -1, indexOf(household));
  EXPECT_EQ(indexOf(trousers).parent(), indexOf(household));
  EXPECT_EQ(model->rowCount(indexOf(clothes)), 1);
  // A separate handle confirms the new parent was written to the file, not just to the model.
  Table groups(appFolders().DataFolder, "ProductGroups.DB");
  groups.open();
  ASSERT_TRUE(groups.locate("Count", std::to_string(trousers), false));
  EXPECT_EQ(groups["Parent"].asInteger(), household);
}

// Adds access to the standard and detail article pages and a helper that types like a user.
class PagesTest : public TreeWindowTest {
 protected:
  StandardArticlePage* standard() { return workspace->standardPage(); }
  DetailArticlePage* detail() { return workspace->detailPage(); }
  // Finds a detail-page control by object name; a missing one is reported with its name.
  template <typename W>
  W* detailControl(const char* name) {
    W* w = detail()->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void showDetail() {
    trigger(command().detailView);
    QApplication::processEvents();
  }
  // Replaces the text of a line edit by typing, as the user does.
  static void retype(QLineEdit* edit, const char* text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(PagesTest, TypingOnTheStandardPageIsSavedAndKeptWhenMovingOn) {
  selectGroup(shoes);
  StandardArticlePage* page = standard();
  ASSERT_EQ(page->rowCount(), 5);
  EXPECT_EQ(page->panel(0)->itemNumber()->text(), QStringLiteral("S-100"));
  EXPECT_EQ(page->panel(1)->description()->text(), QStringLiteral("Laufschuh Sprint"));
  // Prices are shown with a decimal comma and two places: 34 becomes "34,00".
  EXPECT_EQ(page->panel(2)->price()->text(), QStringLiteral("34,00"));
  EXPECT_TRUE(page->panel(0)->property("current").toBool());

  // A click into another panel makes its article current; typing edits, saving posts.
  QTest::mouseClick(page->panel(1)->description(), Qt::LeftButton);
  EXPECT_EQ(current(), "S-101");
  EXPECT_TRUE(page->panel(1)->property("current").toBool());
  EXPECT_FALSE(page->panel(0)->property("current").toBool());
  QTest::keyClick(page->panel(1)->description(), Qt::Key_End);
  QTest::keyClicks(page->panel(1)->description(), " Pro");
  // The first key press already puts the Catalogue into Edit.
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Edit);
  trigger(command().postEdits);
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);
  EXPECT_EQ(stored("S-101", "ItemDescription"), "Laufschuh Sprint Pro");

  // Number and memo of the same article, then the next article: leaving posts the record.
  retype(page->panel(1)->price(), "12,5");
  QTest::mouseClick(page->panel(1)->text()->viewport(), Qt::LeftButton);
  QTest::keyClick(page->panel(1)->text(), Qt::Key_End);
  QTest::keyClicks(page->panel(1)->text(), " Neu.");
  page->panel(1)->marked()->click();
  trigger(command().nextArticle);
  EXPECT_EQ(current(), "S-102");
  EXPECT_DOUBLE_EQ(storedNumber("S-101", "Price"), 12.5);
  EXPECT_EQ(stored("S-101", "ItemText"), "Leicht und atmungsaktiv. Neu.");
  EXPECT_EQ(stored("S-101", "IsMarked"), "True");
  EXPECT_EQ(page->panel(1)->price()->text(), QStringLiteral("12,50"));

  // A wrong number stops the save with a message and keeps the edit.
  QLineEdit* price = page->panel(2)->price();
  // "zwei" is not a number: the post raises exactly one message and the record stays in Edit.
  retype(price, "zwei");
  trigger(command().postEdits);
  EXPECT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Edit);
  retype(price, "13");
  trigger(command().postEdits);
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);
  EXPECT_DOUBLE_EQ(storedNumber("S-102", "Price"), 13);

  // Scrolling keeps the current article in sight by moving it along.
  trigger(command().lastArticle);
  // Five rows and three panels: the last article, S-104 (row 4), sits in panel 2, so the top row
  // is 2.
  EXPECT_EQ(page->topRow(), 2);
  EXPECT_TRUE(page->panel(2)->property("current").toBool());
  // Scrolling to the top shows rows 0 to 2, so the current article moves from S-104 to S-102, the
  // last row still in sight.
  page->scrollBar()->setValue(0);
  EXPECT_EQ(current(), "S-102");
  EXPECT_EQ(page->panel(0)->itemNumber()->text(), QStringLiteral("S-100"));

  // A check box of another panel: one click makes the article current and switches it.
  const std::string wasActive = stored("S-100", "IsActive");
  // Clicking at x=6, half way down, hits the check indicator itself.
  QTest::mouseClick(page->panel(0)->active(), Qt::LeftButton, {}, QPoint(6, page->panel(0)->active()->height() / 2));
  EXPECT_EQ(current(), "S-100");
  trigger(command().postEdits);
  // Only a change is checked, since the stored state before the click is taken as it is.
  EXPECT_NE(stored("S-100", "IsActive"), wasActive);

  // A right click on another panel makes its article current before the popup menu opens.
  QString currentWhenOpen;
  // The popup menu blocks in its own loop, so the timer records the current article while it is
  // open and then closes it.
  QTimer::singleShot(50, [&] {
    currentWhenOpen = QString::fromStdString(current());
    workspace->panelMenu()->close();
  });
  QWidget* picture = page->panel(1)->picture();
  // The event is sent synchronously to the picture widget, so the expectation below runs only
  // after the menu has closed.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), picture->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(picture, &rightClick);
  EXPECT_EQ(currentWhenOpen, QStringLiteral("S-101"));
}

TEST_F(PagesTest, TypingOnTheDetailPageIsSavedAndItsCaptionsStayVisible) {
  selectGroup(shoes);
  showDetail();
  EXPECT_EQ(window->articlePages()->currentIndex(), ArticlePages::DetailPage);
  EXPECT_EQ(detailControl<QLineEdit>("edItemNumber")->text(), QStringLiteral("S-100"));
  EXPECT_EQ(detailControl<QPlainTextEdit>("memoItemText")->toPlainText(), QStringLiteral("Wasserdicht, mit Profilsohle."));
  EXPECT_EQ(detailControl<QLineEdit>("edPrice")->text(), QStringLiteral("129,90"));
  // These controls exist on the detail page but must stay hidden.
  for (const char* hidden : {"cbMainPageDetail", "cbVariant", "edWeight", "cbVatRate"})
    EXPECT_FALSE(detailControl<QWidget>(hidden)->isVisible()) << hidden;

  auto* memo = detailControl<QPlainTextEdit>("memoDetailText1");
  QTest::mouseClick(memo->viewport(), Qt::LeftButton);
  QTest::keyClicks(memo, "Zeile 1");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "Zeile 2");
  retype(detailControl<QLineEdit>("edGraduateQty1"), "10");
  retype(detailControl<QLineEdit>("edGraduatePriceScale1"), "119");
  detailControl<QCheckBox>("cbHasDetail")->click();
  trigger(command().postEdits);
  // A Return typed in the memo is stored as CR LF.
  EXPECT_EQ(stored("S-100", "DetailText1"), "Zeile 1\r\nZeile 2");
  EXPECT_DOUBLE_EQ(storedNumber("S-100", "GraduateQty1"), 10);
  EXPECT_DOUBLE_EQ(storedNumber("S-100", "GraduatePriceScale1"), 119);
  EXPECT_EQ(stored("S-100", "HasDetail"), "True");
  // After the post the scale price is formatted again with two places.
  EXPECT_EQ(detailControl<QLineEdit>("edGraduatePriceScale1")->text(), QStringLiteral("119,00"));

  retype(detailControl<QLineEdit>("edItemDescription"), "Wanderschuh Gipfel");
  trigger(command().nextArticle);
  EXPECT_EQ(current(), "S-101");
  EXPECT_EQ(stored("S-100", "ItemDescription"), "Wanderschuh Gipfel");
  // The detail fields now show the next article, while the edited one was posted on leaving it.
  EXPECT_EQ(detailControl<QLineEdit>("edItemDescription")->text(), QStringLiteral("Laufschuh Sprint"));

  // The memos share the group's height; the second caption is not covered by the first memo.
  auto* group = detailControl<QGroupBox>("gbDetailPage");
  auto* memo2 = detailControl<QPlainTextEdit>("memoDetailText2");
  QLabel* second = nullptr;
  for (QLabel* l : group->findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("Auführlicher"))) second = l;
  ASSERT_NE(second, nullptr);
  // The layout is checked at three window sizes. For example, with a group 600 px high, half is
  // 300: the caption sits at y 300 and the second memo is 270 px high.
  for (const QSize& size : {QSize(1200, 800), QSize(1000, 700), QSize(1400, 1000)}) {
    window->resize(size);
    QApplication::processEvents();
    const int half = group->height() / 2;
    EXPECT_EQ(second->y(), half);
    EXPECT_EQ(memo2->y(), second->y() + second->height() + 5);
    EXPECT_EQ(memo2->height(), half - 30);
    // The first memo must end at least 4 px above the second caption at every size.
    EXPECT_LE(memo->geometry().bottom(), second->y() - 4) << "height " << size.height();
    EXPECT_LE(memo2->geometry().bottom(), group->height());
  }
}

TEST_F(PagesTest, AppendShowsANewPanelAndEmptyGroupsShowNoPanels) {
  selectGroup(household);
  StandardArticlePage* page = standard();
  EXPECT_EQ(page->rowCount(), 0);
  EXPECT_TRUE(page->findChild<QLabel*>("lblNoArticles")->isVisible());
  // With no article, the three panels are hidden and the no-articles label shows instead.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->panel(i)->isVisible());

  trigger(command().appendArticleButton);
  ASSERT_EQ(page->rowCount(), 1);
  EXPECT_TRUE(page->panel(0)->isVisible());
  EXPECT_TRUE(page->panel(0)->itemNumber()->isEnabled());
  EXPECT_TRUE(page->panel(0)->active()->isChecked());  // a new article is active
  QTest::keyClicks(page->panel(0)->itemNumber(), "K-1");
  trigger(command().postEdits);
  EXPECT_EQ(numbers(), "K-1");
  // The first article of an empty group gets Sequence 1.
  EXPECT_EQ(stored("K-1", "Sequence"), "1");
  EXPECT_EQ(page->rowCount(), 1);

  // Insert here on the first article: the new one takes its place.
  selectGroup(shoes);
  trigger(command().insertArticleButton);
  // The inserted record is current and still has no item number.
  EXPECT_EQ(current(), "");
  EXPECT_EQ(tdm->Catalogue["Sequence"].asInteger(), 1);
  // Insert shifts the group's articles up by one in the file (S-100 goes from 1 to 2, S-104 from 5
  // to 6) while the new row takes Sequence 1.
  EXPECT_EQ(stored("S-100", "Sequence"), "2");
  EXPECT_EQ(stored("S-104", "Sequence"), "6");
  EXPECT_EQ(page->rowCount(), 6);
  EXPECT_TRUE(page->panel(0)->property("current").toBool());
  EXPECT_EQ(page->panel(1)->itemNumber()->text(), QStringLiteral("S-100"));

  // With the root selected, inserting is refused with a message asking for a group first.
  workspace->tree().selectNode(workspace->tree().root());
  trigger(command().insertArticle);
  EXPECT_EQ(lastMessage(answers),
            QStringLiteral("Wählen Sie zunächst eine Warengruppe, bevor Sie Datensätze einfügen oder anhängen!"));
}

TEST_F(PagesTest, PicturesArePaintedWhereAnArticleHasOneAndGreyElsewhere) {
  const QColor blue(20, 120, 200);
  // A 60 by 40 solid blue picture, small enough to be drawn at its own size in a panel.
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(blue);
  const QString folder = QString::fromStdString(appFolders().MediumImagesFolder);
  QDir().mkpath(folder);
  ASSERT_TRUE(image.save(folder + "schuh.png"));
  selectGroup(shoes);
  Table& c = tdm->Catalogue;
  c.edit();
  c["MediumImageFile"].setString("schuh.png");
  // The link shows in the status panel on the detail page.
  c["ItemLink"].setString("https://example.org/alpin");
  c.post();

  // Standard page: the picture in the first panel, the hatched box with its outline in the second.
  ArticlePictureView* withPicture = standard()->panel(0)->picture();
  ArticlePictureView* without = standard()->panel(1)->picture();
  const QImage shown = withPicture->grab().toImage();
  EXPECT_EQ(shown.pixelColor(5, 5), blue);
  EXPECT_EQ(shown.pixelColor(59, 39), blue);
  EXPECT_NE(shown.pixelColor(61, 5), blue);  // unscaled: right of the picture is background
  const QImage hatched = without->grab().toImage();
  // The pictureless box is drawn grey at its corner and along the hatch diagonal (5,5), but not at
  // (5,6), which lies off the diagonal.
  EXPECT_EQ(hatched.pixelColor(0, 0), kGrey);
  EXPECT_EQ(hatched.pixelColor(5, 5), kGrey);  // on the diagonal of the cross-hatch
  EXPECT_NE(hatched.pixelColor(5, 6), kGrey);
  // Only the first panel's description is underlined.
  EXPECT_TRUE(standard()->panel(0)->description()->font().underline());
  EXPECT_FALSE(standard()->panel(1)->description()->font().underline());

  // Detail page: the picture, the link and the file in the status panels; plain grey without.
  showDetail();
  ArticlePictureView* detailPicture = detail()->picture();
  EXPECT_EQ(detailPicture->grab().toImage().pixelColor(5, 5), blue);
  EXPECT_EQ(status(1)->text(), QStringLiteral("https://example.org/alpin"));
  EXPECT_EQ(status(2)->text(), QStringLiteral("schuh.png"));
  trigger(command().nextArticle);
  const QImage grey = detailPicture->grab().toImage();
  // On the detail page the box without a picture is plain grey, so (5,6) is grey too.
  EXPECT_EQ(grey.pixelColor(5, 5), kGrey);
  EXPECT_EQ(grey.pixelColor(5, 6), kGrey);
  EXPECT_EQ(status(1)->text(), QString());

  // A picture larger than its box is shrunk into it, not cut off: its right half shows.
  QImage big(400, 400, QImage::Format_RGB32);
  big.fill(blue);
  for (int y = 0; y < 400; ++y)
    for (int x = 200; x < 400; ++x) big.setPixelColor(x, y, QColor(250, 200, 0));
  ASSERT_TRUE(big.save(folder + "gross.png"));
  c.edit();
  c["MediumImageFile"].setString("gross.png");
  c.post();
  const QImage fitted = detailPicture->grab().toImage();
  const int side = std::min(detailPicture->width(), detailPicture->height());
  EXPECT_EQ(fitted.pixelColor(5, 5), blue);
  EXPECT_EQ(fitted.pixelColor(side - 3, side - 3), QColor(250, 200, 0));

  // A picture replaced on disk under the same name is shown anew.
  c.edit();
  c["MediumImageFile"].setString("schuh.png");
  c.post();
  trigger(command().priorArticle);
  // The same file name is overwritten with red, so the view must read the file again rather than
  // show the picture it already had.
  image.fill(QColor(200, 40, 30));
  ASSERT_TRUE(image.save(folder + "schuh.png"));
  QTest::qWait(20);
  detailPicture->update();
  EXPECT_EQ(detailPicture->grab().toImage().pixelColor(5, 5), QColor(200, 40, 30));
}

TEST_F(PagesTest, SearchWindowAndToolBarSearch) {
  selectGroup(shoes);
  trigger(command().searchArticle);
  TSearchForm* form = workspace->searchForm();
  ASSERT_TRUE(form->isVisible());
  // Find-next stays disabled until there is search text.
  EXPECT_FALSE(form->findNextButton()->isEnabled());
  form->searchText()->setText(QStringLiteral("CHINO"));  // only in Hosen
  EXPECT_TRUE(form->findNextButton()->isEnabled());
  form->findNextButton()->click();
  // The search is limited to the current group, Schuhe, so the Chino article is not found.
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Kein passender Datensatz gefunden."));
  selectGroup(clothes);
  // Across all groups the case-insensitive match finds H-201, and both the tree and the view
  // follow to Hosen.
  form->allGroups()->click();
  form->findNextButton()->click();
  EXPECT_EQ(current(), "H-201");
  EXPECT_EQ(workspace->tree().selected()->number, trousers);
  EXPECT_EQ(view->currentIndex(), indexOf(trousers));
  form->findChild<QPushButton*>("btnCancel")->click();
  EXPECT_FALSE(form->isVisible());

  // The tool bar field searches the view from the current article on.
  selectGroup(shoes);
  QLineEdit* field = window->searchField();
  // The tool bar field matches case-insensitively from the current article on, so "winter" finds
  // S-104.
  QTest::keyClicks(field, "winter");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(current(), "S-104");
  trigger(command().searchInView);
  // Searching again from S-104 finds nothing further.
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Kein weiterer passender Datensatz gefunden."));
}

TEST_F(PagesTest, MarkedArticlesMoveWithTheWindowBusy) {
  selectGroup(shoes);
  StandardArticlePage* page = standard();
  const size_t before = answers.log.size();
  trigger(command().cutMarked);  // none marked: nothing happens
  EXPECT_EQ(numbers(), "S-100 S-101 S-102 S-103 S-104");
  // No message is shown either.
  EXPECT_EQ(answers.log.size(), before);

  // Clicks at x=6 to hit the check indicators of the first two panels.
  for (int i : {0, 1})
    QTest::mouseClick(page->panel(i)->marked(), Qt::LeftButton, {}, QPoint(6, page->panel(i)->marked()->height() / 2));
  trigger(command().postEdits);
  EXPECT_EQ(stored("S-100", "IsMarked"), "True");
  bool busyWhileCutting = false;
  // Wraps the busy hook: the previous handler still runs, and the wrapper records whether the
  // override cursor was set when busy was turned on.
  workspace->hooks().setBusy = [&, previous = workspace->hooks().setBusy](bool on) {
    previous(on);
    if (on) busyWhileCutting = QApplication::overrideCursor() != nullptr;
  };
  trigger(command().cutMarked);
  EXPECT_TRUE(busyWhileCutting);
  // The busy cursor is removed after the cut.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(numbers(), "S-102 S-103 S-104");
  EXPECT_EQ(page->rowCount(), 3);
  selectGroup(trousers);
  trigger(command().pasteMarked);
  // Pasted articles go after the group's own articles.
  EXPECT_EQ(numbers(), "H-200 H-201 S-100 S-101");
  EXPECT_EQ(page->rowCount(), 4);
  EXPECT_TRUE(page->panel(2)->marked()->isChecked());
  trigger(command().pasteMarked);  // the clipboard stays
  // A second paste adds the same two again, so the count goes from 4 to 6.
  EXPECT_EQ(page->rowCount(), 6);

  trigger(command().clearMarks);
  // Clearing the marks also writes them to the file.
  EXPECT_EQ(stored("S-100", "IsMarked"), "False");
  EXPECT_FALSE(page->panel(2)->marked()->isChecked());
  trigger(command().markAllInGroup);
  EXPECT_TRUE(page->panel(0)->marked()->isChecked());
  EXPECT_EQ(stored("H-200", "IsMarked"), "True");
}

TEST_F(PagesTest, EmptyingTheShopAsksTwiceAndLeavesOneNewGroup) {
  // Yes to the first question and No to the second leaves both root groups in place.
  answers.answers = {Answer::Yes, Answer::No};
  trigger(command().emptyShop);
  EXPECT_EQ(model->rowCount(rootIndex()), 2);
  answers.answers = {Answer::Yes, Answer::Yes};
  trigger(command().emptyShop);
  // Two Yes answers empty the shop, leaving a single new group.
  ASSERT_EQ(model->rowCount(rootIndex()), 1);
  EXPECT_EQ(model->index(0, 0, rootIndex()).data().toString(), QStringLiteral("Neue Warengruppe"));
  EXPECT_EQ(view->currentIndex(), model->index(0, 0, rootIndex()));
  EXPECT_EQ(standard()->rowCount(), 0);
  EXPECT_EQ(stored("S-100", "ItemNumber"), "<no such article>");
  EXPECT_EQ(status(0)->text(), QStringLiteral("0 Artikel in Neue Warengruppe"));
  // The new group takes articles like any other.
  trigger(command().appendArticle);
  QTest::keyClicks(standard()->panel(0)->itemNumber(), "neu");
  trigger(command().postEdits);
  EXPECT_EQ(stored("neu", "Sequence"), "1");
}

TEST_F(PagesTest, DatabaseServiceWindowWritesItsProtocol) {
  QStringList lines;
  bool enabledAfter = false;
  QString title;
  // The service window is modal, so the whole run happens in this handler, and `trigger` returns
  // only after the window closes.
  test::whenModalShown([&](QWidget* modal) {
    auto* form = qobject_cast<TdbServiceForm*>(modal);
    ASSERT_NE(form, nullptr);
    title = form->windowTitle();
    form->checkButton()->click();
    form->packBox()->setChecked(true);
    form->rebuildButton()->click();
    // Collects the protocol as it stands after the check and the rebuild.
    for (int i = 0; i < form->protocol()->count(); ++i) lines << form->protocol()->item(i)->text();
    enabledAfter = form->checkButton()->isEnabled() && form->rebuildButton()->isEnabled() &&
                   form->deleteOrphansBox()->isEnabled();
    form->closeButton()->click();
  });
  selectGroup(trousers);
  trigger(command().databaseService);
  EXPECT_EQ(title, QStringLiteral("Datenbanken pflegen"));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Warengruppen-Datenbank wir geprüft..."),
                                QStringLiteral("Katalog-Datenbank wir geprüft..."),
                                QStringLiteral("Datenbankprüfung abgeschlossen. Keine Fehler festgestellt."),
                                QStringLiteral("Datenbank erfolgreich gepackt und reindiziert!")}));
  EXPECT_TRUE(enabledAfter);
  // Afterwards: link on, the tree read again with its first group, the pages following.
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_EQ(workspace->tree().selected()->number, clothes);
  EXPECT_EQ(view->currentIndex(), indexOf(clothes));
  selectGroup(shoes);
  EXPECT_EQ(standard()->rowCount(), 5);
  EXPECT_EQ(standard()->panel(0)->itemNumber()->text(), QStringLiteral("S-100"));

  // The protocol is emptied each time the window is shown; the boxes keep their state.
  test::whenModalShown([&](QWidget* modal) {
    auto* form = qobject_cast<TdbServiceForm*>(modal);
    // Reads the protocol's line count and the state of the pack box when the window opens the
    // second time.
    lines = {QString::number(form->protocol()->count()), form->packBox()->isChecked() ? "pack" : "-"};
    form->reject();
  });
  trigger(command().databaseService);
  // The protocol starts empty ("0") while the pack box is still checked.
  EXPECT_EQ(lines, (QStringList{"0", "pack"}));
}
