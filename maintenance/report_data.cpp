#include "maintenance/report_data.h"

#include <unordered_map>
#include <unordered_set>

#include "catalogue/group_tree.h"
#include "catalogue/shop_settings.h"
#include "catalogue/table_store.h"
#include "core/file_util.h"
#include "core/numbers.h"

namespace quarvel {

namespace {

using GroupRow = GroupRecord;

// The group table in (Parent, Sequence) order.
std::vector<GroupRow> readGroups(const std::string& dataFolder) {
  Table groups(dataFolder, "ProductGroups.DB");
  groups.open();
  return readGroupRecords(groups);
}

// The names from the top-level group down, joined by "/". A parent chain that runs in a
// circle stops where it meets itself instead of looping.
std::string groupPath(const std::unordered_map<long long, const GroupRow*>& byCount, const GroupRow& group) {
  std::vector<const std::string*> names;
  std::unordered_set<long long> seen;
  const GroupRow* row = &group;
  while (row && seen.insert(row->count).second) {
    names.push_back(&row->name);
    if (row->parent < 1) break;
    const auto it = byCount.find(row->parent);
    row = it == byCount.end() ? nullptr : it->second;
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += "/";
    path += **it;
  }
  return path;
}

// The order in which the main window's tree lists its nodes: depth first from the root
// (number 0), siblings in Sequence order; groups not reachable from the root are not in it.
std::vector<const GroupRow*> treeOrder(const std::vector<GroupRow>& rows) {
  std::unordered_map<long long, std::vector<const GroupRow*>> childrenOf;
  for (const GroupRow& row : rows) childrenOf[row.parent].push_back(&row);
  std::vector<const GroupRow*> order;
  std::unordered_set<long long> placed{0};
  // Without recursion: a deep chain of sub-groups cannot exhaust the stack.
  std::vector<std::pair<long long, size_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    const auto it = childrenOf.find(parent);
    if (it == childrenOf.end() || next >= it->second.size()) {
      stack.pop_back();
      continue;
    }
    const GroupRow* child = it->second[next++];
    if (!placed.insert(child->count).second) continue;
    order.push_back(child);
    stack.push_back({child->count, 0});
  }
  return order;
}

}  // namespace

int CatalogueReport::articleCount() const {
  int n = 0;
  for (const auto& g : groups) n += static_cast<int>(g.articles.size());
  return n;
}

std::string reportPriceText(const std::string& currencySymbol, double price) {
  return currencySymbol + " " + formatFloat(price, "0.00", regionalSettings().decimalSeparator);
}

CatalogueReport readCatalogueReport(const std::string& dataFolder, const std::string& mediumImagesFolder,
                                    const ShopSettings& settings, const ReportOptions& options) {
  CatalogueReport report;
  report.shopName = settings.edShopName;
  report.slogan = settings.edSlogan;

  const std::vector<GroupRow> rows = readGroups(dataFolder);
  std::unordered_map<long long, const GroupRow*> byCount;
  for (const GroupRow& row : rows) byCount.emplace(row.count, &row);

  std::vector<const GroupRow*> printed;
  if (options.range == ReportOptions::Range::All) {
    printed = treeOrder(rows);
  } else if (const auto it = byCount.find(options.currentGroup); it != byCount.end()) {
    printed.push_back(it->second);
  }
  std::unordered_map<long long, size_t> slotOf;
  for (const GroupRow* row : printed) {
    slotOf.emplace(row->count, report.groups.size());
    report.groups.push_back({row->count, groupPath(byCount, *row), {}});
  }
  if (report.groups.empty()) return report;

  // One pass over the articles in (ProductGroup, Sequence) order.
  Table articles(dataFolder, "Catalogue.DB");
  articles.setIndexName("ProductsToGroups");
  articles.open();
  const int groupField = articles.fieldIndex("ProductGroup");
  const int numberField = articles.fieldIndex("ItemNumber");
  const int descriptionField = articles.fieldIndex("ItemDescription");
  const int priceField = articles.fieldIndex("Price");
  const int textField = articles.fieldIndex("ItemText");
  const int pictureField = articles.fieldIndex("MediumImageFile");
  if (options.range == ReportOptions::Range::CurrentGroup)
    articles.setRange({Value::fromInt(options.currentGroup)}, {Value::fromInt(options.currentGroup)});
  for (articles.first(); !articles.atEnd(); articles.next()) {
    const auto slot = slotOf.find(articles.field(groupField).asInteger());
    if (slot == slotOf.end()) continue;
    ReportArticle article;
    article.itemNumber = articles.field(numberField).asString();
    article.description = articles.field(descriptionField).asString();
    article.price = reportPriceText(settings.edCurrencySymbol, articles.field(priceField).asFloat());
    if (options.printTexts) article.text = articles.field(textField).asString();
    if (options.printPictures) {
      const std::string file = articles.field(pictureField).asString();
      // A missing picture is left out without a message.
      if (!file.empty() && fileExists(withTrailingSeparator(mediumImagesFolder) + file))
        article.picturePath = withTrailingSeparator(mediumImagesFolder) + file;
    }
    report.groups[slot->second].articles.push_back(std::move(article));
  }
  articles.close();
  return report;
}

}  // namespace quarvel
