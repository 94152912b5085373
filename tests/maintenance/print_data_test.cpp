// What the printed catalogue reads from the tables: groups in tree order with their path
// lines, the articles of each group in Sequence order, prices, texts and pictures.
#include <gtest/gtest.h>

#include "print_fixture.h"

namespace quarvel::test {
namespace {

std::string paths(const CatalogueReport& report) {
  std::string out;
  for (const auto& g : report.groups) out += (out.empty() ? "" : " | ") + g.path;
  return out;
}

std::string itemNumbers(const ReportGroup& group) {
  std::string out;
  for (const auto& a : group.articles) out += (out.empty() ? "" : " ") + a.itemNumber;
  return out;
}

TEST_F(PrintCatalogueTest, AllGroupsComeInTreeOrderWithTheirPathLines) {
  const CatalogueReport report = read();
  EXPECT_EQ(report.shopName, "Druckerei M\xfcller");
  EXPECT_EQ(report.slogan, "Alles rund ums B\xfcro");
  EXPECT_EQ(paths(report), "Computer | Computer/Drucker | Computer/Drucker/Laser | Computer/Monitore | Zubeh\xf6r");
}

TEST_F(PrintCatalogueTest, CurrentGroupPrintsNoneOfItsSubGroups) {
  addArticle(printers, "D-1", "Tintendrucker", 99);
  addArticle(laser, "L-1", "Laserdrucker", 199);
  ReportOptions options;
  options.range = ReportOptions::Range::CurrentGroup;
  options.currentGroup = printers;
  const CatalogueReport report = read(options);
  ASSERT_EQ(report.groups.size(), 1u);
  EXPECT_EQ(report.groups[0].path, "Computer/Drucker");
  EXPECT_EQ(itemNumbers(report.groups[0]), "D-1");

  options.currentGroup = 9999;  // a group that is gone prints nothing
  EXPECT_TRUE(read(options).groups.empty());
}

TEST_F(PrintCatalogueTest, ArticlesFollowTheirSequenceWithPriceTextAndPicture) {
  writeFile(mediumFolder() + "l2.jpg", "not looked at here");
  addArticle(laser, "L-3", "Dritter", 0, "", "", 3);
  addArticle(laser, "L-1", "Erster", 12.5, "Zeile 1\r\nZeile 2", "fehlt.jpg", 1);
  addArticle(laser, "L-2", "Zweiter", 1234.565, "", "l2.jpg", 2);
  const CatalogueReport report = read();
  const ReportGroup& group = report.groups[2];
  ASSERT_EQ(group.path, "Computer/Drucker/Laser");
  ASSERT_EQ(itemNumbers(group), "L-1 L-2 L-3");
  EXPECT_EQ(group.articles[0].price, "EUR 12,50");
  EXPECT_EQ(group.articles[1].price, "EUR 1234,57");
  EXPECT_EQ(group.articles[2].price, "EUR 0,00");  // an empty price
  EXPECT_EQ(group.articles[0].text, "Zeile 1\r\nZeile 2");
  EXPECT_EQ(group.articles[0].picturePath, "");  // the file is missing: left out
  EXPECT_EQ(group.articles[1].picturePath, mediumFolder() + "l2.jpg");
  EXPECT_EQ(report.articleCount(), 3);

  ReportOptions plain;
  plain.printTexts = false;
  plain.printPictures = false;
  const CatalogueReport plainReport = read(plain);
  const ReportGroup& without = plainReport.groups[2];
  EXPECT_EQ(without.articles[0].text, "");
  EXPECT_EQ(without.articles[1].picturePath, "");
}

TEST_F(PrintCatalogueTest, BrokenParentChainsNeitherLoopNorHideAGroup) {
  // Two groups that name each other as parent: not in the tree, but the path of the
  // current group still ends.
  const long long a = addGroup("A", 0, 5);
  const long long b = addGroup("B", a, 0);
  tdm->ProductGroups.locate("Count", std::to_string(a), false);
  tdm->ProductGroups.edit();
  tdm->ProductGroups["Parent"].setInteger(b);
  tdm->ProductGroups.post();
  EXPECT_EQ(paths(read()), "Computer | Computer/Drucker | Computer/Drucker/Laser | Computer/Monitore | Zubeh\xf6r");
  ReportOptions options;
  options.range = ReportOptions::Range::CurrentGroup;
  options.currentGroup = b;
  EXPECT_EQ(paths(read(options)), "A/B");
}

}  // namespace
}  // namespace quarvel::test
