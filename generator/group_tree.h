// The product group tree as the generator sees it: read once from the group table, in
// tree order (each group followed by its subgroups, depth first), with the group paths.
// A build does not change groups, so one snapshot serves the whole run.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/table_store.h"

namespace quarvel {

class Tdm;
class SnapshotRows;

struct GroupNode {
  long long count = 0;  // the group's Count; 0 for the root
  std::string name;     // ProductGroup
  long long parent = 0;
  int level = 0;        // 0 for the root, 1 for a top-level group
  Table::Bookmark bookmark = 0;
};

class GroupTree {
 public:
  // Takes the groups from the rows of the group table (its view and order).
  void build(const SnapshotRows& groups);

  // Index 0 is the root "Alle Warengruppen"; the groups follow in tree order. Groups whose
  // parent does not exist are not part of the tree.
  const std::vector<GroupNode>& nodes() const { return nodes_; }
  // Nullptr when the table holds no group with this Count.
  const GroupNode* group(long long count) const;
  // Counts of the groups whose Parent is `count`, by Sequence.
  const std::vector<long long>& children(long long count) const;
  // The names from the top-level ancestor down to the group, joined by TAB; empty for an
  // unknown group. A broken parent chain (a cycle) stops where it repeats.
  std::string groupPath(long long count) const;

 private:
  std::vector<GroupNode> nodes_;
  std::unordered_map<long long, GroupNode> groups_;
  std::unordered_map<long long, std::vector<long long>> children_;
};

// Count of the current row of the group table; 0 when there is none.
long long currentGroupCount(Tdm& tdm);
// GroupPath of the current group: the names of its top-level ancestor down to itself,
// joined by TAB, read from the group table's current row and `tree`.
std::string groupPathOf(Tdm& tdm, const GroupTree& tree);

}  // namespace quarvel
