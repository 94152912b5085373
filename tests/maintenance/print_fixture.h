// A small catalogue for the printed report: Computer with Drucker (and Laser below it)
// and Monitore, then Zubehör; the groups are added out of their Sequence order so the
// report has to sort them.
#pragma once

#include <string>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/shop_settings.h"
#include "core/file_util.h"
#include "maintenance/report_data.h"

namespace quarvel::test {

class PrintCatalogueTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    accessories = addGroup("Zubeh\xf6r", 0, 1);
    computer = addGroup("Computer", 0, 0);
    monitors = addGroup("Monitore", computer, 1);
    printers = addGroup("Drucker", computer, 0);
    laser = addGroup("Laser", printers, 0);
    settings.edShopName = "Druckerei M\xfcller";
    settings.edSlogan = "Alles rund ums B\xfcro";
  }

  long long addArticle(long long group, const std::string& number, const std::string& description, double price,
                       const std::string& text = "", const std::string& picture = "", int sequence = 0) {
    Table& c = tdm->Catalogue;
    c.append();
    c["ProductGroup"].setInteger(group);
    c["Sequence"].setInteger(sequence);
    c["ItemNumber"].setString(number);
    c["ItemDescription"].setString(description);
    if (price != 0) c["Price"].setFloat(price);
    c["ItemText"].setString(text);
    c["MediumImageFile"].setString(picture);
    c.post();
    return c["Count"].asInteger();
  }

  std::string mediumFolder() const { return dir.path() + "onlineshop/images/medium/"; }

  CatalogueReport read(const ReportOptions& options = {}) {
    tdm->PostPendingEdits();
    return readCatalogueReport(dataFolder(), mediumFolder(), settings, options);
  }

  ShopSettings settings;
  long long computer = 0, printers = 0, laser = 0, monitors = 0, accessories = 0;
};

}  // namespace quarvel::test
