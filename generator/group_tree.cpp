/*
 * Reads the group rows into a map by Count and a parent-to-children map, then walks those links
 * depth first from Count 0 to fill the levelled node list. build clears all three containers
 * first. groupPath climbs parent links through the same map, and the free functions pass it the
 * group table's current Count.
 */
#include "generator/group_tree.h"

#include <unordered_set>

#include "catalogue/tdm.h"
#include "generator/catalogue_snapshot.h"

namespace quarvel {

namespace {
const std::vector<long long> kNoChildren;
}  // namespace

void GroupTree::build(const SnapshotRows& rows) {
  nodes_.clear();
  groups_.clear();
  children_.clear();
  std::vector<long long> order;  // Counts in table order (Parent, Sequence)
  const int countColumn = rows.column("Count");
  const int nameColumn = rows.column("ProductGroup");
  const int parentColumn = rows.column("Parent");
  if (countColumn >= 0 && nameColumn >= 0 && parentColumn >= 0) {
    for (size_t i = 0; i < rows.size(); ++i) {
      GroupNode node;
      node.count = valueAsInteger(rows.value(i, countColumn), rows.def(countColumn));
      node.name = valueAsString(rows.value(i, nameColumn), rows.def(nameColumn));
      node.parent = valueAsInteger(rows.value(i, parentColumn), rows.def(parentColumn));
      node.bookmark = rows.rowid(i);
      // When several rows share a Count, the first one wins, so order lists each Count once.
      if (groups_.count(node.count)) continue;
      order.push_back(node.count);
      groups_.emplace(node.count, std::move(node));
    }
  }
  // Children are appended in row order. A parent Count with no row still gets a list, but the walk
  // from the root never reaches it.
  for (long long count : order) children_[groups_[count].parent].push_back(count);

  // Depth first from the root; a group is placed once even if the parent links loop.
  nodes_.push_back(GroupNode{0, "Alle Warengruppen", 0, 0, 0});
  std::unordered_set<long long> placed;
  struct Frame {
    long long count;
    size_t next;
    int level;
  };
  // An explicit stack is used instead of recursion. Each frame holds a group, the index of its
  // next child to visit, and its level, and a frame is popped once its children run out.
  std::vector<Frame> stack{{0, 0, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& kids = children(top.count);
    if (top.next >= kids.size()) {
      stack.pop_back();
      continue;
    }
    const long long child = kids[top.next++];
    // Count 0 is the root itself. The placed set keeps a child that is listed twice, or a parent
    // cycle, from producing a second node or an endless walk.
    if (child == 0 || !placed.insert(child).second) continue;
    // This is a copy, so the level set here lives only in nodes_; the node in groups_ keeps level
    // 0.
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
  // The walk ends at an unknown Count (group returns nullptr), at a Count already visited, or
  // after a group whose parent is 0. Example: group 5 with parent 2, and group 2 with parent 0,
  // collect the names of 5, then 2.
  for (const GroupNode* g = group(count); g && seen.insert(g->count).second; g = group(g->parent)) {
    names.push_back(&g->name);
    if (g->parent == 0) break;
  }
  std::string path;
  // Names were collected child first, so they are joined in reverse.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '\t';
    path += **it;
  }
  return path;
}

long long currentGroupCount(Tdm& tdm) {
  Table& groups = tdm.ProductGroups;
  // No open table, or no current row (bookmark 0), gives 0; groupPath then yields an empty path
  // unless a row with Count 0 was read.
  if (!groups.isOpen() || groups.bookmark() == 0) return 0;
  return groups.field("Count").asInteger();
}

std::string groupPathOf(Tdm& tdm, const GroupTree& tree) { return tree.groupPath(currentGroupCount(tdm)); }

}  // namespace quarvel
