// The product group tree: the groups of the group table as a tree under the fixed root
// "Alle Warengruppen" (number 0), and the commands that change groups. Every command
// writes the group table at once and keeps the tree in step itself; BuildGroupTree reads
// the whole tree again from the table.
//
// Logic only: a view (the window's tree) listens through GroupTreeObserver and turns the
// notifications into its own row signals; it calls selectNode() when the user selects.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/command_hooks.h"

namespace quarvel {

class Table;
class Tdm;

// One record of the group table.
struct GroupRecord {
  long long count;
  long long parent;
  std::string name;
  std::string templateFile;
};

// The group table in (Parent, Sequence) order, read in one pass on a cursor of its own so
// that `groups` keeps its position and the article table does not follow every record.
// Nothing when the table is closed.
std::vector<GroupRecord> readGroupRecords(const Table& groups);

struct GroupTreeNode {
  std::string text;      // the group's ProductGroup
  long long number = 0;  // the group's Count; 0 for the root
  GroupTreeNode* parent = nullptr;
  std::vector<std::unique_ptr<GroupTreeNode>> children;
  mutable int rowHint = 0;  // where row() found the node last time

  bool isRoot() const { return parent == nullptr; }
  // Position among the parent's children (0 for the root).
  int row() const;
  // True when `node` is this node or lies below it.
  bool contains(const GroupTreeNode* node) const;
};

// Every change is announced before and after, as item views need it.
class GroupTreeObserver {
 public:
  virtual ~GroupTreeObserver() = default;
  virtual void treeAboutToBeReset() {}
  // After a rebuild: the view shows the root expanded one level.
  virtual void treeReset() {}
  virtual void nodeAboutToBeInserted(GroupTreeNode* /*parent*/, int /*row*/) {}
  virtual void nodeInserted(GroupTreeNode* /*node*/) {}
  virtual void nodeAboutToBeRemoved(GroupTreeNode* /*node*/) {}
  virtual void nodeRemoved() {}
  // `row` is the destination among newParent's children before the node leaves its place.
  virtual void nodeAboutToBeMoved(GroupTreeNode* /*node*/, GroupTreeNode* /*newParent*/, int /*row*/) {}
  virtual void nodeMoved(GroupTreeNode* /*node*/) {}
  virtual void nodeTextChanged(GroupTreeNode* /*node*/) {}
  // The selected node changed (nullptr: none).
  virtual void selectionChanged(GroupTreeNode* /*node*/) {}
};

class ProductGroupTree {
 public:
  ProductGroupTree(Tdm& tdm, const CommandHooks& hooks);
  ProductGroupTree(const ProductGroupTree&) = delete;
  ProductGroupTree& operator=(const ProductGroupTree&) = delete;

  void addObserver(GroupTreeObserver* observer);
  void removeObserver(GroupTreeObserver* observer);

  GroupTreeNode* root() { return root_.get(); }
  GroupTreeNode* selected() const { return selected_; }
  // Nullptr when no node carries this number (the root is number 0).
  GroupTreeNode* nodeByNumber(long long number) const;
  int groupCount() const { return static_cast<int>(byNumber_.size()) - 1; }

  // Rebuilds the tree from the group table and selects the first group (if any).
  void BuildGroupTree();
  // Selects the node with this number (nodes below the root only); nothing when none.
  void SelectGroupNode(long long count);
  // The selection change: group table to the node's group, article link on for a group
  // and off for the root, status text. nullptr clears the selection.
  void selectNode(GroupTreeNode* node);

  // Names of the current group record and its ancestors from the top-level group down,
  // joined by TAB; empty while the article link is off; a fixed marker text while the
  // group table is filtered.
  std::string GroupPath();
  // Texts of the node and its ancestors below the root, joined by "/".
  static std::string GroupNodePath(const GroupTreeNode* node);
  // Gives the groups under `parent` the Sequence values 0, 1, 2, ... in their order.
  void RenumberGroupSiblings(long long parent);

  // A new group under the selected node, named from the series "Neue Warengruppe",
  // "Neue Warengruppe (1)", ...; it becomes selected. Returns it (the view starts editing
  // its label), nullptr when nothing is selected.
  GroupTreeNode* newGroup();
  // Label editing ended with `text`. False (old name kept, message shown) for a name
  // that a sibling carries already, or an empty name.
  bool renameGroup(GroupTreeNode* node, const std::string& text);
  // Deletes the selected group with all subgroups and their articles, after asking.
  bool deleteGroup();
  // Exchange the selected group with its previous / next sibling.
  bool moveGroupUp();
  bool moveGroupDown();
  // Makes `dragged` the last child of `target`. Refused (false, nothing changes) for the
  // root and for a target inside the dragged subtree.
  bool dropGroup(GroupTreeNode* dragged, GroupTreeNode* target);

  // "12 Artikel in Schuhe" / "230 Artikel" for the current view.
  std::string statusText();

  // The group whose label is being edited (Delete does not delete while it is set).
  GroupTreeNode* editingNode() const { return editing_; }
  void setEditingNode(GroupTreeNode* node) { editing_ = node; }
  // Off while the tree is being built; the article detail display refreshes only when on.
  bool detailRefreshEnabled() const { return detailRefresh_; }
  void setDetailRefreshEnabled(bool on) { detailRefresh_ = on; }

 private:
  GroupTreeNode* addNode(GroupTreeNode* parent, std::string text, long long number);
  void removeNode(GroupTreeNode* node);
  void moveNode(GroupTreeNode* node, GroupTreeNode* newParent, int row);
  void forgetSubtree(GroupTreeNode* node);
  bool locateGroup(long long count);
  void deleteGroupArticles();
  void deleteSubtree(long long parent);
  void exchangeSequence(long long a, long long b);
  GroupTreeNode* sibling(GroupTreeNode* node, int offset) const;
  template <typename F>
  void notify(F f) {
    const auto copy = observers_;
    for (GroupTreeObserver* o : copy) f(*o);
  }

  Tdm& tdm_;
  const CommandHooks& hooks_;
  std::unique_ptr<GroupTreeNode> root_;
  std::unordered_map<long long, GroupTreeNode*> byNumber_;
  GroupTreeNode* selected_ = nullptr;
  GroupTreeNode* editing_ = nullptr;
  bool detailRefresh_ = true;
  std::vector<GroupTreeObserver*> observers_;
};

}  // namespace quarvel
