// What the printed catalogue shows, read from the catalogue tables: the title, then per
// product group its path line and its article blocks. Reading happens on cursors of its
// own over the table files, opened for the read and closed afterwards, so the data
// module's current records stay where they are.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

struct ShopSettings;

struct ReportOptions {
  enum class Range { All, CurrentGroup };
  Range range = Range::All;
  long long currentGroup = 0;  // Count of the group printed with Range::CurrentGroup
  bool printTexts = true;      // "&Beschreibungstexte drucken"
  bool printPictures = true;   // "Bilder &drucken"
};

struct ReportArticle {
  std::string itemNumber;
  std::string description;
  std::string price;        // "EUR 12,50"
  std::string text;         // ItemText; empty when texts are not printed
  std::string picturePath;  // the medium picture; empty when off or the file is missing
};

struct ReportGroup {
  long long count = 0;
  std::string path;  // "Computer/Drucker/Laser"
  std::vector<ReportArticle> articles;
};

struct CatalogueReport {
  std::string shopName;  // edShopName
  std::string slogan;    // edSlogan
  std::vector<ReportGroup> groups;
  int articleCount() const;
};

// Reads the report from the tables in `dataFolder`. With Range::All the groups come in
// the order of the main window's tree (depth first, siblings by Sequence, starting below
// the root); with Range::CurrentGroup only that group, without its sub-groups, or none
// when it does not exist. Throws TableError when a table cannot be read.
CatalogueReport readCatalogueReport(const std::string& dataFolder, const std::string& mediumImagesFolder,
                                    const ShopSettings& settings, const ReportOptions& options);

// "EUR 12,50": symbol, blank, two decimals with the regional separator.
std::string reportPriceText(const std::string& currencySymbol, double price);

}  // namespace quarvel
