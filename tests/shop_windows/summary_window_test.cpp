// The summary window: rows collected when shown and again after a build while open.
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "maintenance/summary_form.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

class SummaryWindow : public ShopWindowTest {};

QStringList columnTexts(QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

TEST_F(SummaryWindow, CollectsWhenShownAndAfterEachBuildWhileOpen) {
  writeFile(folders.ShopFolder + "index.htm", std::string(1536, 'x'));
  TStatForm form;
  EXPECT_EQ(form.windowTitle(), "Zusammenfassung");
  EXPECT_FALSE(form.isModal());
  form.show();
  QTreeWidget* list = form.list();
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Größe"));
  ASSERT_EQ(list->topLevelItemCount(), 9);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "1");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "1,50 KBytes");
  EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), folders.ShopFolder);
  EXPECT_EQ(list->topLevelItem(4)->text(0), QStringLiteral("Mittelgroße Bilder"));
  EXPECT_EQ(list->topLevelItem(1)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);

  // A build while the window is open: the page rows come, and the new file is counted.
  writeFile(folders.ShopFolder + "P1.htm", std::string(512, 'x'));
  form.setPageStatistics({1, 512, 2, 2048});
  ASSERT_EQ(list->topLevelItemCount(), 11);
  EXPECT_EQ(columnTexts(list, 0).mid(0, 3),
            (QStringList{"Onlineshop insgesamt", "Katalogseiten", "Detailseiten"}));
  EXPECT_EQ(list->topLevelItem(2)->text(2), "(2,00 KBytes)");
  EXPECT_EQ(list->topLevelItem(10)->text(1), "2");
  EXPECT_EQ(list->topLevelItem(10)->text(2), "2,00 KBytes");

  // "Pfad" takes the width the other columns leave, less 4 pixels.
  form.resize(900, 300);
  QApplication::processEvents();
  EXPECT_EQ(list->columnWidth(3), list->viewport()->width() - 330 - 4);
  saveScreenshot(&form, "shop_summary");

  form.closeButton()->click();
  EXPECT_FALSE(form.isVisible());
  // Closed: the numbers are kept, but nothing is collected until it is shown again.
  writeFile(folders.ShopFolder + "P2.htm", "x");
  form.setPageStatistics({2, 600, 0, 0});
  EXPECT_EQ(list->topLevelItem(10)->text(1), "2");
  form.show();
  EXPECT_EQ(list->topLevelItem(10)->text(1), "3");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "(2)");
  EXPECT_EQ(form.minimumSize(), QSize(300, 100));
}

}  // namespace
}  // namespace quarvel::test
