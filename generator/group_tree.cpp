#include "generator/group_tree.h"

#include <unordered_set>

#include "catalogue/tdm.h"

namespace quarvel {

namespace {
const std::vector<long long> kNoChildren;
}  // namespace

void GroupTree::load(Tdm& tdm) {
  nodes_.clear();
  groups_.clear();
  children_.clear();
  Table& groups = tdm.ProductGroups;
  Table& articles = tdm.Catalogue;

  std::vector<long long> order;  // Counts in table order (Parent, Sequence)
  if (groups.isOpen()) {
    const Table::Bookmark groupRow = groups.bookmark();
    const Table::Bookmark articleRow = articles.isOpen() ? articles.bookmark() : 0;
    const bool link = articles.linkActive();
    groups.disableControls();
    articles.disableControls();
    // Without the link the article table does not follow every step of the scan.
    if (articles.isOpen()) articles.setLinkActive(false);
    const int countField = groups.fieldIndex("Count");
    const int nameField = groups.fieldIndex("ProductGroup");
    const int parentField = groups.fieldIndex("Parent");
    for (groups.first(); !groups.atEnd(); groups.next()) {
      GroupNode node;
      node.count = groups.field(countField).asInteger();
      node.name = groups.field(nameField).asString();
      node.parent = groups.field(parentField).asInteger();
      node.bookmark = groups.bookmark();
      if (groups_.count(node.count)) continue;
      order.push_back(node.count);
      groups_.emplace(node.count, std::move(node));
    }
    if (groupRow) groups.gotoBookmark(groupRow);
    if (articles.isOpen()) {
      articles.setLinkActive(link);
      if (articleRow) articles.gotoBookmark(articleRow);
    }
    articles.enableControls();
    groups.enableControls();
  }
  for (long long count : order) children_[groups_[count].parent].push_back(count);

  // Depth first from the root; a group is placed once even if the parent links loop.
  nodes_.push_back(GroupNode{0, "Alle Warengruppen", 0, 0, 0});
  std::unordered_set<long long> placed;
  struct Frame {
    long long count;
    size_t next;
    int level;
  };
  std::vector<Frame> stack{{0, 0, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& kids = children(top.count);
    if (top.next >= kids.size()) {
      stack.pop_back();
      continue;
    }
    const long long child = kids[top.next++];
    if (child == 0 || !placed.insert(child).second) continue;
    GroupNode node = groups_[child];
    node.level = top.level + 1;
    nodes_.push_back(node);
    stack.push_back({child, 0, node.level});
  }
}

const GroupNode* GroupTree::group(long long count) const {
  const auto it = groups_.find(count);
  return it == groups_.end() ? nullptr : &it->second;
}

const std::vector<long long>& GroupTree::children(long long count) const {
  const auto it = children_.find(count);
  return it == children_.end() ? kNoChildren : it->second;
}

std::string GroupTree::groupPath(long long count) const {
  std::vector<const std::string*> names;
  std::unordered_set<long long> seen;
  for (const GroupNode* g = group(count); g && seen.insert(g->count).second; g = group(g->parent)) {
    names.push_back(&g->name);
    if (g->parent == 0) break;
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '\t';
    path += **it;
  }
  return path;
}

long long currentGroupCount(Tdm& tdm) {
  Table& groups = tdm.ProductGroups;
  if (!groups.isOpen() || groups.bookmark() == 0) return 0;
  return groups.field("Count").asInteger();
}

std::string groupPathOf(Tdm& tdm, const GroupTree& tree) { return tree.groupPath(currentGroupCount(tdm)); }

}  // namespace quarvel
