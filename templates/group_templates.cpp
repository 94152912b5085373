/*
 * Reads and writes the TemplateFile column of the data module's ProductGroups table.
 * groupTemplateRows orders the records from readGroupRecords as a depth-first walk from the top
 * level (parent Count 0). The other two functions move the shared group table to a Count with
 * locate, while a PositionScope returns the group table and the catalogue to their records
 * afterwards.
 */
#include "templates/group_templates.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "catalogue/group_tree.h"
#include "catalogue/table_scopes.h"
#include "catalogue/tdm.h"
#include "core/file_util.h"

namespace quarvel {

namespace {

// The group table's current record and the article it shows, put back when the scope ends.
class PositionScope {
 public:
  // The catalogue bookmark is only taken when the table is open; a zero bookmark is skipped on
  // return.
  explicit PositionScope(Tdm& tdm)
      : tdm_(tdm), frozenGroups_(tdm.ProductGroups), frozenArticles_(tdm.Catalogue),
        group_(tdm.ProductGroups.bookmark()), article_(tdm.Catalogue.isOpen() ? tdm.Catalogue.bookmark() : 0) {}
  // Errors are swallowed because this can run during unwinding from the rethrow in
  // storeGroupTemplateFile, where a second exception would end the program.
  ~PositionScope() {
    try {
      if (group_) tdm_.ProductGroups.gotoBookmark(group_);
      if (article_ && tdm_.Catalogue.isOpen()) tdm_.Catalogue.gotoBookmark(article_);
    } catch (...) {
    }
  }
  PositionScope(const PositionScope&) = delete;
  PositionScope& operator=(const PositionScope&) = delete;

 private:
  Tdm& tdm_;
  // Declared before the bookmarks, so they are destroyed after the destructor body has moved both
  // tables back.
  FrozenControls frozenGroups_;
  FrozenControls frozenArticles_;
  Table::Bookmark group_;
  Table::Bookmark article_;
};

}  // namespace

std::vector<GroupTemplateRow> groupTemplateRows(Tdm& tdm) {
  std::vector<GroupTemplateRow> rows;
  Table& groups = tdm.ProductGroups;
  if (!groups.isOpen()) return rows;

  const std::vector<GroupRecord> records = readGroupRecords(groups);
  std::unordered_map<long long, std::vector<size_t>> childrenOf;
  // Maps each parent Count to the indices of its children; siblings keep the order of
  // readGroupRecords.
  for (size_t i = 0; i < records.size(); ++i) childrenOf[records[i].parent].push_back(i);

  // Depth first without recursion, as the tree is built: each group right after its
  // parent, siblings in order. A group seen once is not listed again, so a broken parent
  // chain cannot loop.
  struct Pending {
    long long count;
    std::string path;
    const std::string* templateFile;
  };
  // The walk starts at a pseudo-node with Count 0 and no file, which produces no row. Because seen
  // starts with 0, a record with Count 0 is never listed.
  std::vector<Pending> pending{{0, {}, nullptr}};
  std::unordered_set<long long> seen{0};
  while (!pending.empty()) {
    const Pending node = std::move(pending.back());
    pending.pop_back();
    // templateFile points into records, which lives until the function returns.
    if (node.templateFile) rows.push_back({node.count, node.path, *node.templateFile});
    const auto it = childrenOf.find(node.count);
    if (it == childrenOf.end()) continue;
    std::vector<Pending> children;
    for (size_t index : it->second) {
      const GroupRecord& record = records[index];
      // For a duplicate Count only the first record is listed.
      if (!seen.insert(record.count).second) continue;
      children.push_back(
          {record.count, node.path.empty() ? record.name : node.path + "/" + record.name, &record.templateFile});
    }
    // Pushed in reverse so the stack pops the first sibling first.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(std::move(*child));
  }
  return rows;
}

std::optional<std::string> groupTemplateFile(Tdm& tdm, long long count) {
  Table& groups = tdm.ProductGroups;
  if (!groups.isOpen()) return std::nullopt;
  PositionScope keep(tdm);
  if (!groups.locate("Count", std::to_string(count), false)) return std::nullopt;
  return groups.field("TemplateFile").asString();
}

bool storeGroupTemplateFile(Tdm& tdm, long long count, const std::string& file) {
  Table& groups = tdm.ProductGroups;
  if (!groups.isOpen()) return false;
  groups.checkBrowseMode();
  PositionScope keep(tdm);
  if (!groups.locate("Count", std::to_string(count), false)) return false;
  groups.edit();
  try {
    groups.field("TemplateFile").setString(file);
    groups.post();
  } catch (...) {
    groups.cancel();
    throw;
  }
  return true;
}

}  // namespace quarvel
