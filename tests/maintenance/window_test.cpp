#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "catalogue/article_pages_form.h"
#include "catalogue/group_tree_form.h"
#include "catalogue/record_binding_form.h"
#include "catalogue/search_form.h"
#include "core/app_folders.h"
#include "core/qt_text.h"
#include "maintenance/db_service_form.h"
#include "window_fixture.h"

using namespace quarvel;
using test::WindowTest;

namespace {

QString lastMessage(const ScriptedMessages& answers) {
  return answers.log.empty() ? QString() : toQString(answers.log.back().text);
}

}  // namespace

class TreeWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    fillCatalogue();
    window = std::make_unique<test::HostWindow>(*tdm, articleClipboard, markedClipboard);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->workspace->buildGroupTree();
    view = window->workspace->treeWidget()->view();
    model = window->workspace->treeWidget()->model();
  }
  QModelIndex indexOf(long long count) { return model->indexOf(window->workspace->tree().nodeByNumber(count)); }
  void click(long long count) {
    const QModelIndex index = indexOf(count);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  QString text(long long count) { return indexOf(count).data().toString(); }
  QLineEdit* labelEditor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  QTreeView* view = nullptr;
  GroupTreeItemModel* model = nullptr;
};

TEST_F(TreeWindowTest, ShowsTheRootOneLevelOpenAndWritesTheStatusOnClicks) {
  const QModelIndex root = model->indexOf(window->workspace->tree().root());
  EXPECT_EQ(root.data().toString(), QStringLiteral("Alle Warengruppen"));
  EXPECT_TRUE(view->isExpanded(root));
  EXPECT_FALSE(view->isExpanded(indexOf(clothes)));
  EXPECT_EQ(view->currentIndex(), indexOf(clothes));
  EXPECT_EQ(window->status[0]->text(), QStringLiteral("0 Artikel in Bekleidung"));

  view->expand(indexOf(clothes));
  click(shoes);
  EXPECT_EQ(window->status[0]->text(), QStringLiteral("5 Artikel in Schuhe"));
  EXPECT_EQ(current(), "S-100");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(root).center());
  EXPECT_EQ(window->status[0]->text(), QStringLiteral("7 Artikel"));
  EXPECT_FALSE(tdm->groupLinkActive());
  EXPECT_EQ(window->workspace->standardPage()->rowCount(), 7);
}

TEST_F(TreeWindowTest, InsertF2AndDeleteKeysEditTheGroups) {
  view->expand(indexOf(clothes));
  click(shoes);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Insert);
  ASSERT_NE(labelEditor(), nullptr);
  EXPECT_EQ(labelEditor()->text(), QStringLiteral("Neue Warengruppe"));
  labelEditor()->selectAll();
  QTest::keyClicks(labelEditor(), "Sneaker");
  QTest::keyClick(labelEditor(), Qt::Key_Return);
  GroupTreeNode* made = window->workspace->tree().selected();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->text, "Sneaker");
  EXPECT_EQ(made->parent->number, shoes);
  EXPECT_EQ(tdm->ProductGroups["ProductGroup"].asString(), "Sneaker");
  EXPECT_EQ(window->workspace->tree().editingNode(), nullptr);

  // F2 on Hosen; a sibling's name is refused and the old one stays.
  click(trousers);
  QTest::keyClick(view, Qt::Key_F2);
  ASSERT_NE(labelEditor(), nullptr);
  EXPECT_NE(window->workspace->tree().editingNode(), nullptr);
  QTest::keyClick(view, Qt::Key_Delete);  // no delete while a name is edited
  EXPECT_TRUE(answers.log.empty());
  labelEditor()->selectAll();
  QTest::keyClicks(labelEditor(), "schuhe");
  QTest::keyClick(labelEditor(), Qt::Key_Return);
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Eine Warengruppe mit diesem Namen existiert bereits."));
  EXPECT_EQ(text(trousers), QStringLiteral("Hosen"));

  click(household);
  answers.answers = {Answer::Yes};
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Diese Warengruppe mit allen Unterwarengruppen wirklich löschen?"));
  EXPECT_EQ(window->workspace->tree().nodeByNumber(household), nullptr);
  EXPECT_EQ(model->rowCount(model->indexOf(window->workspace->tree().root())), 1);
  EXPECT_EQ(view->currentIndex(), indexOf(clothes));  // the neighbour is selected
}

TEST_F(TreeWindowTest, PopupMenuSelectsTheNodeAndEnablesByKind) {
  const QModelIndex root = model->indexOf(window->workspace->tree().root());
  QMenu* menu = window->workspace->treeWidget()->popupMenu();
  std::map<QString, bool> enabled;
  auto capture = [&] {
    QTimer::singleShot(50, [&] {
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) enabled[a->text()] = a->isEnabled();
      menu->close();
    });
  };
  capture();
  emit view->customContextMenuRequested(view->visualRect(root).center());
  EXPECT_EQ(window->workspace->tree().selected(), window->workspace->tree().root());
  EXPECT_TRUE(enabled[QStringLiteral("Neue Warengruppe")]);
  EXPECT_FALSE(enabled[QStringLiteral("Umbenennen")]);
  EXPECT_FALSE(enabled[QStringLiteral("Löschen...")]);
  EXPECT_FALSE(enabled[QStringLiteral("Stilvorlage festlegen...")]);
  capture();
  emit view->customContextMenuRequested(view->visualRect(indexOf(household)).center());
  EXPECT_EQ(window->workspace->tree().selected()->number, household);
  EXPECT_TRUE(enabled[QStringLiteral("Umbenennen")]);
  EXPECT_TRUE(enabled[QStringLiteral("Löschen...")]);

  window->workspace->treeWidget()->showAllGroups();
  EXPECT_TRUE(view->isExpanded(indexOf(clothes)));
  window->workspace->treeWidget()->showMainGroups();
  EXPECT_FALSE(view->isExpanded(indexOf(clothes)));
  EXPECT_TRUE(view->isExpanded(root));
}

TEST_F(TreeWindowTest, DroppingAGroupOntoANodeMovesItThereOnly) {
  std::unique_ptr<QMimeData> dragged(model->mimeData({indexOf(clothes)}));
  ASSERT_NE(dragged, nullptr);
  EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, indexOf(household)));  // between nodes
  EXPECT_TRUE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, indexOf(household)));
  QMimeData foreign;
  foreign.setText("Bekleidung");
  EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, -1, -1, indexOf(household)));

  model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, indexOf(shoes));  // its own subgroup
  EXPECT_EQ(indexOf(clothes).parent(), model->indexOf(window->workspace->tree().root()));
  EXPECT_EQ(indexOf(clothes).row(), 0);

  std::unique_ptr<QMimeData> trousersData(model->mimeData({indexOf(trousers)}));
  model->dropMimeData(trousersData.get(), Qt::MoveAction, -1, -1, indexOf(household));
  EXPECT_EQ(indexOf(trousers).parent(), indexOf(household));
  EXPECT_EQ(model->rowCount(indexOf(clothes)), 1);
  tdm->ProductGroups.locate("Count", std::to_string(trousers), false);
  EXPECT_EQ(tdm->ProductGroups["Parent"].asInteger(), household);
}

class PagesTest : public TreeWindowTest {
 protected:
  StandardArticlePage* standard() { return window->workspace->standardPage(); }
  QWidget* detail() { return window->workspace->detailPage(); }
  template <typename W>
  W* detailControl(const char* name) {
    return detail()->findChild<W*>(name);
  }
};

TEST_F(PagesTest, StandardPanelsFollowTheTableAndMakeTheirArticleCurrent) {
  selectGroup(shoes);
  StandardArticlePage* page = standard();
  EXPECT_EQ(page->rowCount(), 5);
  EXPECT_EQ(page->panel(0)->itemNumber()->text(), QStringLiteral("S-100"));
  EXPECT_EQ(page->panel(1)->description()->text(), QStringLiteral("Laufschuh Sprint"));
  EXPECT_EQ(page->panel(2)->price()->text(), QStringLiteral("34,00"));
  EXPECT_TRUE(page->panel(0)->property("current").toBool());
  EXPECT_TRUE(window->workspace->binding().isBound(page->panel(0)->itemNumber()));

  QTest::mouseClick(page->panel(1)->description(), Qt::LeftButton);
  EXPECT_EQ(current(), "S-101");
  EXPECT_TRUE(page->panel(1)->property("current").toBool());
  EXPECT_FALSE(page->panel(0)->property("current").toBool());
  QTest::keyClick(page->panel(1)->description(), Qt::Key_End);
  QTest::keyClicks(page->panel(1)->description(), " Pro");
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Edit);
  window->workspace->nextArticle();  // leaving the record posts it
  EXPECT_EQ(current(), "S-102");
  tdm->Catalogue.prior();
  EXPECT_EQ(tdm->Catalogue["ItemDescription"].asString(), "Laufschuh Sprint Pro");

  // A number is written when the record is posted; a wrong one stops the save.
  QLineEdit* price = page->panel(1)->price();
  QTest::mouseClick(price, Qt::LeftButton);
  price->selectAll();
  QTest::keyClicks(price, "12,5");
  window->workspace->saveChanges();
  EXPECT_DOUBLE_EQ(tdm->Catalogue["Price"].asFloat(), 12.5);
  EXPECT_EQ(price->text(), QStringLiteral("12,50"));
  price->selectAll();
  QTest::keyClicks(price, "zwölf");
  window->workspace->saveChanges();
  EXPECT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Edit);
  price->selectAll();
  QTest::keyClicks(price, "13");
  window->workspace->saveChanges();
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);
  EXPECT_DOUBLE_EQ(tdm->Catalogue["Price"].asFloat(), 13);

  // Scrolling keeps the current article in sight by moving it along.
  window->workspace->lastArticle();
  EXPECT_EQ(page->topRow(), 2);
  EXPECT_TRUE(page->panel(2)->property("current").toBool());
  page->scrollBar()->setValue(0);
  EXPECT_EQ(current(), "S-102");
  EXPECT_EQ(page->panel(0)->itemNumber()->text(), QStringLiteral("S-100"));

  // A check box of another panel: one click makes the article current and ticks it.
  QTest::mouseClick(page->panel(0)->marked(), Qt::LeftButton, {}, QPoint(6, page->panel(0)->marked()->height() / 2));
  EXPECT_EQ(current(), "S-100");
  EXPECT_TRUE(tdm->Catalogue["IsMarked"].asBoolean());
}

TEST_F(PagesTest, AppendShowsANewPanelAndEmptyGroupsShowNoPanels) {
  selectGroup(household);
  StandardArticlePage* page = standard();
  EXPECT_EQ(page->rowCount(), 0);
  EXPECT_TRUE(page->findChild<QLabel*>("lblNoArticles")->isVisible());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->panel(i)->isVisible());

  window->workspace->appendArticle();
  ASSERT_EQ(page->rowCount(), 1);
  EXPECT_TRUE(page->panel(0)->isVisible());
  EXPECT_TRUE(page->panel(0)->itemNumber()->isEnabled());
  EXPECT_TRUE(page->panel(0)->active()->isChecked());  // a new article is active
  QTest::keyClicks(page->panel(0)->itemNumber(), "K-1");
  window->workspace->saveChanges();
  EXPECT_EQ(numbers(), "K-1");
  EXPECT_EQ(tdm->Catalogue["Sequence"].asInteger(), 1);
  EXPECT_EQ(page->rowCount(), 1);

  window->workspace->tree().selectNode(window->workspace->tree().root());
  window->workspace->insertArticle();
  EXPECT_EQ(lastMessage(answers), QStringLiteral(
                                      "Wählen Sie zunächst eine Warengruppe, bevor Sie Datensätze einfügen oder anhängen!"));
}

TEST_F(PagesTest, DetailPageBindsEveryFieldAndSizesItsTexts) {
  selectGroup(shoes);
  window->pages->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(detailControl<QLineEdit>("edItemNumber")->text(), QStringLiteral("S-100"));
  EXPECT_EQ(detailControl<QPlainTextEdit>("memoItemText")->toPlainText(), QStringLiteral("Wasserdicht, mit Profilsohle."));
  EXPECT_EQ(detailControl<QLineEdit>("edPrice")->text(), QStringLiteral("129,90"));
  for (const char* hidden : {"cbMainPageDetail", "cbVariant", "edWeight", "cbVatRate"})
    EXPECT_FALSE(detailControl<QWidget>(hidden)->isVisible()) << hidden;

  auto* memo = detailControl<QPlainTextEdit>("memoDetailText1");
  QTest::mouseClick(memo->viewport(), Qt::LeftButton);
  QTest::keyClicks(memo, "Zeile 1");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "Zeile 2");
  auto* qty = detailControl<QLineEdit>("edGraduateQty1");
  QTest::mouseClick(qty, Qt::LeftButton);
  QTest::keyClicks(qty, "10");
  auto* scale = detailControl<QLineEdit>("edGraduatePriceScale1");
  QTest::mouseClick(scale, Qt::LeftButton);
  QTest::keyClicks(scale, "119");
  detailControl<QCheckBox>("cbHasDetail")->click();
  window->workspace->saveChanges();
  EXPECT_EQ(tdm->Catalogue["DetailText1"].asString(), "Zeile 1\r\nZeile 2");
  EXPECT_DOUBLE_EQ(tdm->Catalogue["GraduateQty1"].asFloat(), 10);
  EXPECT_DOUBLE_EQ(tdm->Catalogue["GraduatePriceScale1"].asFloat(), 119);
  EXPECT_TRUE(tdm->Catalogue["HasDetail"].asBoolean());
  EXPECT_EQ(scale->text(), QStringLiteral("119,00"));

  auto* group = detailControl<QGroupBox>("gbDetailPage");
  const int half = group->height() / 2;
  EXPECT_EQ(memo->height(), half - 30);
  auto* memo2 = detailControl<QPlainTextEdit>("memoDetailText2");
  EXPECT_EQ(memo2->height(), half - 30);
  QLabel* second = nullptr;
  for (QLabel* l : group->findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("Auführlicher"))) second = l;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->y(), half);
  EXPECT_EQ(memo2->y(), second->y() + second->height() + 5);
}

TEST_F(PagesTest, DetailDisplayShowsLinksAndThePictureOrGrey) {
  selectGroup(shoes);
  window->pages->setCurrentIndex(1);
  auto* picture = window->workspace->detailPage()->picture();
  EXPECT_FALSE(picture->hasPicture());
  EXPECT_EQ(picture->grab().toImage().pixelColor(5, 5), QColor(128, 128, 128));

  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(QColor(20, 120, 200));
  ASSERT_TRUE(image.save(QString::fromStdString(appFolders().MediumImagesFolder) + "schuh.jpg") ||
              (QDir().mkpath(QString::fromStdString(appFolders().MediumImagesFolder)) &&
               image.save(QString::fromStdString(appFolders().MediumImagesFolder) + "schuh.jpg")));
  Table& c = tdm->Catalogue;
  c.edit();
  c["MediumImageFile"].setString("schuh.jpg");
  c["ItemLink"].setString("https://example.org/alpin");
  c.post();
  EXPECT_TRUE(picture->hasPicture());
  EXPECT_EQ(window->status[1]->text(), QStringLiteral("https://example.org/alpin"));
  EXPECT_EQ(window->status[2]->text(), QStringLiteral("schuh.jpg"));
  c.edit();
  c["MediumImageLink"].setString("bilder/alpin.html");
  c.post();
  EXPECT_EQ(window->status[2]->text(), QStringLiteral("bilder/alpin.html"));

  window->pages->setCurrentIndex(0);
  EXPECT_TRUE(standard()->panel(0)->description()->font().underline());
  EXPECT_FALSE(standard()->panel(1)->description()->font().underline());
  EXPECT_TRUE(standard()->panel(0)->picture()->hasPicture());
  window->workspace->nextArticle();
  EXPECT_EQ(window->status[1]->text(), QString());
}

TEST_F(PagesTest, SearchWindowAndToolBarSearch) {
  selectGroup(shoes);
  window->workspace->showSearchWindow();
  TSearchForm* form = window->workspace->searchForm();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form->findNextButton()->isEnabled());
  QTest::keyClicks(form->searchText(), "hosen");  // nothing in Schuhe
  EXPECT_TRUE(form->findNextButton()->isEnabled());
  QTest::keyClicks(form->searchText(), "");
  form->searchText()->setText(QStringLiteral("CHINO"));
  form->findNextButton()->click();
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Kein passender Datensatz gefunden."));
  selectGroup(clothes);
  form->allGroups()->click();
  form->findNextButton()->click();
  EXPECT_EQ(current(), "H-201");
  EXPECT_EQ(window->workspace->tree().selected()->number, trousers);
  EXPECT_EQ(window->view()->currentIndex(), indexOf(trousers));
  form->findChild<QPushButton*>("btnCancel")->click();
  EXPECT_FALSE(form->isVisible());

  selectGroup(shoes);
  QTest::keyClicks(window->searchField, "winter");
  QTest::keyClick(window->searchField, Qt::Key_Return);
  EXPECT_EQ(current(), "S-104");
  QTest::keyClick(window->searchField, Qt::Key_Return);
  EXPECT_EQ(lastMessage(answers), QStringLiteral("Kein weiterer passender Datensatz gefunden."));
}

TEST_F(PagesTest, MarkedArticlesMoveWithTheWindowBusy) {
  selectGroup(shoes);
  StandardArticlePage* page = standard();
  for (int i : {0, 1}) page->panel(i)->marked()->click();
  window->workspace->saveChanges();
  bool wasBusy = false;
  window->workspace->hooks().setBusy = [&, previous = window->workspace->hooks().setBusy](bool on) {
    if (on) wasBusy = QApplication::overrideCursor() == nullptr;
    previous(on);
  };
  window->workspace->cutMarked();
  EXPECT_TRUE(wasBusy);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(numbers(), "S-102 S-103 S-104");
  EXPECT_EQ(page->rowCount(), 3);
  selectGroup(trousers);
  window->workspace->pasteMarked();
  EXPECT_EQ(numbers(), "H-200 H-201 S-100 S-101");
  EXPECT_EQ(page->rowCount(), 4);
  EXPECT_TRUE(page->panel(2)->marked()->isChecked());
}

TEST_F(PagesTest, DatabaseServiceWindowWritesItsProtocol) {
  TdbServiceForm form(*tdm, window.get());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Datenbanken pflegen"));
  EXPECT_FALSE(form.packBox()->isChecked());
  EXPECT_FALSE(form.deleteOrphansBox()->isChecked());
  QStringList lines;
  bool enabledAfter = false;
  test::whenModalShown([&](QWidget*) {
    form.checkButton()->click();
    form.packBox()->setChecked(true);
    form.rebuildButton()->click();
    for (int i = 0; i < form.protocol()->count(); ++i) lines << form.protocol()->item(i)->text();
    enabledAfter = form.checkButton()->isEnabled() && form.rebuildButton()->isEnabled() &&
                   form.deleteOrphansBox()->isEnabled();
    form.closeButton()->click();
  });
  selectGroup(trousers);
  runDatabaseService(form, *tdm, window->workspace->tree());
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Warengruppen-Datenbank wir geprüft..."),
                                QStringLiteral("Katalog-Datenbank wir geprüft..."),
                                QStringLiteral("Datenbankprüfung abgeschlossen. Keine Fehler festgestellt."),
                                QStringLiteral("Datenbank erfolgreich gepackt und reindiziert!")}));
  EXPECT_TRUE(enabledAfter);
  // Afterwards: link on, first records, the tree read again, the pages following.
  EXPECT_TRUE(tdm->groupLinkActive());
  EXPECT_EQ(window->workspace->tree().selected()->number, clothes);
  EXPECT_EQ(window->view()->currentIndex(), indexOf(clothes));
  selectGroup(shoes);
  EXPECT_EQ(standard()->rowCount(), 5);

  // The protocol is emptied each time the window is shown; the boxes keep their state.
  test::whenModalShown([&](QWidget*) {
    lines.clear();
    lines << QString::number(form.protocol()->count());
    form.reject();
  });
  runDatabaseService(form, *tdm, window->workspace->tree());
  EXPECT_EQ(lines, QStringList{"0"});
  EXPECT_TRUE(form.packBox()->isChecked());
}
