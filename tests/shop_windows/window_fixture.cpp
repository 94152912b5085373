/*
 * Gives each window test a fresh program folder inside a temporary folder. The constructor points
 * the global app folders there, creates the catalogue tables, resets the shop settings and derived
 * values, routes messages to the scripted answers and opens Tdm on the data folder. The helpers
 * append rows to ProductGroups and Catalogue and write style template folders. Teardown closes Tdm
 * before the app folders are reset.
 */
#include "window_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"

namespace quarvel::test {

ShopWindowTest::ShopWindowTest() : folders(appFolders()) {
  ensureGuiApplication();
  setAppFolders(AppFolders::fromExecutable(dir.path() + "quarvel"));
  createMissingCatalogueTables(folders.DataFolder);
  shopSettings() = ShopSettings{};
  derivedShopValues() = DerivedShopValues{};
  sink = std::make_unique<ScopedMessageSink>(&answers);
  tdm = std::make_unique<Tdm>(folders.DataFolder);
}

ShopWindowTest::~ShopWindowTest() {
  // The tables close while their folder is still the one that is set.
  tdm.reset();
  setAppFolders(AppFolders{});
}

long long ShopWindowTest::addGroup(const std::string& name, long long parent, const std::string& templateFile) {
  Table& g = tdm->ProductGroups;
  g.append();
  g["ProductGroup"].setString(name);
  g["Parent"].setInteger(parent);
  g["Sequence"].setInteger(g.recordCount());
  g["TemplateFile"].setString(templateFile);
  g.post();
  // The Count field read after post is the key the tests pass to the other calls.
  return g["Count"].asInteger();
}

long long ShopWindowTest::addArticle(const std::string& number, const std::string& name) {
  Table& c = tdm->Catalogue;
  c.append();
  c["ItemNumber"].setString(number);
  c["ItemDescription"].setString(name);
  c["IsActive"].setBoolean(true);
  c.post();
  return c["Count"].asInteger();
}

std::string ShopWindowTest::makeTemplate(const std::string& folder, const std::string& previewText, bool picture) {
  writeFile(folder + "index.html", "<html><head><title>{SHOPTITLE}</title></head><body>Start</body></html>\r\n");
  writeFile(folder + "shoppage.htm", "<html><head><title>Seite</title></head><body>Gruppe</body></html>\r\n");
  // preview.txt is written only for non-empty text and preview.jpg only when asked for; the two
  // pages are always written.
  if (!previewText.empty()) writeFile(folder + "preview.txt", previewText);
  if (picture) {
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QPainter(&image).fillRect(8, 8, 20, 20, Qt::yellow);
    image.save(QString::fromStdString(folder + "preview.jpg"), "JPG");
  }
  return folder;
}



}  // namespace quarvel::test
