// The shop summary: sizes in KBytes and the rows counted per folder.
#include <gtest/gtest.h>

#include "core/app_folders.h"
#include "maintenance/summary.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using test::TempDir;
using test::writeFile;

// The bytes are divided by 1024 and rounded to two decimals, with a comma as separator. Trace:
// 1536/1024 = 1.5 gives "1,50". 1029/1024 is about 1.0049 and gives "1,00", while 1030/1024 is
// about 1.0059 and gives "1,01". 1023 rounds up to "1,00".
TEST(ShopSummary, KiloBytesWithTwoDecimalsAndComma) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0,00 KBytes"},    {1536, "1,50 KBytes"},       {1048576, "1024,00 KBytes"},
      {1023, "1,00 KBytes"}, {5, "0,00 KBytes"},          {1024LL * 1024 * 1024 * 20, "20971520,00 KBytes"},
      {1029, "1,00 KBytes"}, {1030, "1,01 KBytes"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatKiloBytes(bytes), text) << bytes;
}

// Collects one string field from every row through the member pointer.
std::vector<std::string> column(const std::vector<SummaryRow>& rows, std::string SummaryRow::*member) {
  std::vector<std::string> values;
  for (const SummaryRow& row : rows) values.push_back(row.*member);
  return values;
}

// Empty folders give nine rows. Row 7 is an empty spacer, and row 8 is the total, which has no
// path.
TEST(ShopSummary, BeforeAnyBuildNineRowsOfEmptyFolders) {
  TempDir dir;
  const AppFolders folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  const auto rows = collectShopSummary(folders, {});
  EXPECT_EQ(column(rows, &SummaryRow::folder),
            (std::vector<std::string>{"Onlineshop insgesamt", "XML", "Logos", "Kleine Bilder",
                                      "Mittelgro\xDF" "e Bilder", "Gro\xDF" "e Bilder", "Sonstige Dateien", "",
                                      "Gesamt"}));
  for (size_t i = 0; i < rows.size(); ++i) {
    // The spacer row has no counts.
    if (i == 7) continue;
    EXPECT_EQ(rows[i].files, "0");
    EXPECT_EQ(rows[i].size, "0,00 KBytes");
  }
  EXPECT_EQ(rows[0].path, folders.ShopFolder);
  EXPECT_EQ(rows[8].path, "");
}

// Each folder row counts only the files directly in that folder, hidden ones included. The page
// rows follow the first row.
TEST(ShopSummary, CountsEachFolderItselfAndShowsThePagesOfTheLastBuild) {
  TempDir dir;
  const AppFolders folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  writeFile(folders.ShopFolder + "index.htm", std::string(1000, 'x'));
  writeFile(folders.ShopFolder + ".htaccess", std::string(24, 'x'));  // hidden files count
  writeFile(folders.XmlFolder + "P1.xml", std::string(512, 'x'));
  writeFile(folders.ImagesFolder + "logo.png", std::string(2048, 'x'));
  writeFile(folders.SmallImagesFolder + "a.jpg", std::string(100, 'x'));
  writeFile(folders.BigImagesFolder + "a.jpg", std::string(3000, 'x'));
  writeFile(folders.ShopFolder + "eigenes/notiz.txt", std::string(7777, 'x'));  // listed nowhere

  ShopPageStatistics pages;
  pages.cataloguePages = 12;
  pages.catalogueBytes = 46285;
  pages.detailPages = 0;
  const auto rows = collectShopSummary(folders, pages);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(column(rows, &SummaryRow::folder)[1], "Katalogseiten");
  EXPECT_EQ(rows[1].files, "(12)");
  // Trace: 46285 / 1024 is about 45.20.
  EXPECT_EQ(rows[1].size, "(45,20 KBytes)");
  EXPECT_EQ(rows[1].path, "");
  EXPECT_EQ(rows[2].folder, "Detailseiten");
  EXPECT_EQ(rows[2].files, "(0)");
  EXPECT_EQ(rows[2].size, "(0,00 KBytes)");

  const std::vector<std::string> files = column(rows, &SummaryRow::files);
  // The shop folder counts 2, index.htm and .htaccess. The total 6 = 2 + 1 + 1 + 1 + 1 adds the
  // folder rows but not the bracketed page rows. notiz.txt, which sits in a subfolder, counts
  // nowhere.
  EXPECT_EQ(files, (std::vector<std::string>{"2", "(12)", "(0)", "1", "1", "1", "0", "1", "0", "", "6"}));
  // The pages are part of the shop folder already and not added again.
  EXPECT_EQ(rows[10].size, formatKiloBytes(1000 + 24 + 512 + 2048 + 100 + 3000));
}

// Page rows need catalogue pages; detail pages alone add no rows.
TEST(ShopSummary, BuildWithoutCataloguePagesShowsNoPageRows) {
  TempDir dir;
  const AppFolders folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  ShopPageStatistics pages;
  pages.detailPages = 3;
  pages.detailBytes = 999;
  EXPECT_EQ(collectShopSummary(folders, pages).size(), 9u);
}

}  // namespace
}  // namespace quarvel
