/*
 * Keeps an in-memory tree of the product groups in step with the group table. BuildGroupTree reads
 * every record through readGroupRecords and hangs each one under its Parent. Each command (new,
 * rename, delete, move, drop) writes the table first and then changes the tree through addNode,
 * removeNode or moveNode, which announce every change to the observers before and after. byNumber_
 * maps each group's Count to its node, with the root under 0. selected_ and editing_ point into
 * the tree, so removals and rebuilds clear them before nodes are destroyed.
 */
#include "catalogue/group_tree.h"

#include <algorithm>
#include <unordered_set>

#include "catalogue/table_scopes.h"
#include "catalogue/tdm.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"

namespace quarvel {

namespace {

const char* const kRootText = "Alle Warengruppen";
const char* const kNewGroupName = "Neue Warengruppe";
// A Sequence above every value a renumbering gives, used while two groups change places.
constexpr long long kParkedSequence = 2147483647;
// Sequence given to a dropped group before RenumberGroupSiblings rewrites the Sequence values of
// its new siblings.
constexpr long long kDroppedSequence = 1073741822;

// Filter text for the children of `parent`; for 7 it gives Parent='7'.
std::string parentFilter(long long parent) { return "Parent='" + std::to_string(parent) + "'"; }

}  // namespace

int GroupTreeNode::row() const {
  // The root has no siblings; its row is 0, the model's single top-level row.
  if (!parent) return 0;
  // Views ask for rows all the time: the last position is checked first.
  const auto& siblings = parent->children;
  if (rowHint >= 0 && static_cast<size_t>(rowHint) < siblings.size() && siblings[static_cast<size_t>(rowHint)].get() == this)
    return rowHint;
  // Linear search when the hint is stale, for example after an earlier sibling was removed or the
  // node was moved; the hint is updated, and -1 means the node is not among its parent's children.
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return rowHint = static_cast<int>(i);
  return -1;
}

bool GroupTreeNode::contains(const GroupTreeNode* node) const {
  // Walks up the parent chain from `node`, so a node contains itself and everything below it.
  for (; node; node = node->parent)
    if (node == this) return true;
  return false;
}

ProductGroupTree::ProductGroupTree(Tdm& tdm, const CommandHooks& hooks) : tdm_(tdm), hooks_(hooks) {
  root_ = std::make_unique<GroupTreeNode>();
  root_->text = kRootText;
  // The root is registered under number 0, which is why groupCount subtracts one.
  byNumber_[0] = root_.get();
}

void ProductGroupTree::addObserver(GroupTreeObserver* observer) { observers_.push_back(observer); }

void ProductGroupTree::removeObserver(GroupTreeObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

GroupTreeNode* ProductGroupTree::nodeByNumber(long long number) const {
  const auto it = byNumber_.find(number);
  return it == byNumber_.end() ? nullptr : it->second;
}

// ---- building -------------------------------------------------------------------------

std::vector<GroupRecord> readGroupRecords(const Table& groups) {
  std::vector<GroupRecord> rows;
  if (!groups.isOpen()) return rows;
  // A second cursor on the same file, so the caller's table neither moves nor drags the article
  // table along; the field indices are looked up once before the loop.
  Table reader(folderOf(groups.filePath()), fileNameOf(groups.filePath()));
  reader.setIndexName("idxSequence");
  reader.open();
  const int countField = reader.fieldIndex("Count");
  const int parentField = reader.fieldIndex("Parent");
  const int nameField = reader.fieldIndex("ProductGroup");
  const int fileField = reader.fieldIndex("TemplateFile");
  for (reader.first(); !reader.atEnd(); reader.next())
    rows.push_back({reader.field(countField).asInteger(), reader.field(parentField).asInteger(),
                    reader.field(nameField).asString(), reader.field(fileField).asString()});
  return rows;
}

void ProductGroupTree::BuildGroupTree() {
  Table& groups = tdm_.ProductGroups;
  // Both tables stay frozen until the function returns, and detailRefresh_ stays false until the
  // end, so the detail display does not refresh while the tree is built.
  FrozenControls frozenGroups(groups);
  FrozenControls frozenArticles(tdm_.Catalogue);
  detailRefresh_ = false;

  std::vector<GroupRecord> rows = readGroupRecords(groups);
  std::unordered_map<long long, std::vector<size_t>> childrenOf;
  // Row indices per Parent in read order, which is Sequence order within each parent; this becomes
  // the children's order.
  for (size_t i = 0; i < rows.size(); ++i) childrenOf[rows[i].parent].push_back(i);

  notify([](GroupTreeObserver& o) { o.treeAboutToBeReset(); });
  // Both pointers refer to nodes that clear() is about to destroy, so they are reset first.
  selected_ = nullptr;
  editing_ = nullptr;
  root_->children.clear();
  byNumber_.clear();
  byNumber_[0] = root_.get();
  {
    BusyScope busy(hooks_);
    // Depth first without recursion: a deep chain of subgroups cannot exhaust the stack.
    // Only groups reachable from the root are shown, so a broken parent chain cannot loop.
    std::vector<GroupTreeNode*> pending{root_.get()};
    while (!pending.empty()) {
      GroupTreeNode* node = pending.back();
      pending.pop_back();
      const auto it = childrenOf.find(node->number);
      if (it == childrenOf.end()) continue;
      for (size_t index : it->second) {
        GroupRecord& row = rows[index];
        // A Count already placed is skipped, so a duplicate Count, or a record numbered 0 like the
        // root, yields no second node.
        if (byNumber_.count(row.count)) continue;
        auto child = std::make_unique<GroupTreeNode>();
        child->text = std::move(row.name);
        child->number = row.count;
        child->parent = node;
        child->rowHint = static_cast<int>(node->children.size());
        byNumber_[row.count] = child.get();
        node->children.push_back(std::move(child));
      }
      // Pushed in reverse so the first child is taken next; the children's order is already fixed
      // by the loop above.
      for (auto c = node->children.rbegin(); c != node->children.rend(); ++c) pending.push_back(c->get());
    }
  }
  notify([](GroupTreeObserver& o) { o.treeReset(); });

  // The table follows the selected group; with no group the article view stays empty.
  if (!root_->children.empty()) {
    selectNode(root_->children.front().get());
  } else {
    // With no group the link is switched on and the selection cleared; selectNode(nullptr) leaves
    // the link as it is.
    tdm_.setGroupLinkActive(true);
    selectNode(nullptr);
  }
  detailRefresh_ = true;
}

// ---- selection ---------------------------------------------------------------------------

void ProductGroupTree::SelectGroupNode(long long count) {
  // Number 0 is the root, which this call never selects.
  if (count == 0) return;
  if (GroupTreeNode* node = nodeByNumber(count)) selectNode(node);
}

void ProductGroupTree::selectNode(GroupTreeNode* node) {
  editing_ = nullptr;
  selected_ = node;
  // For a group the table goes to its record and the link is on; for the root the link is off; for
  // nullptr the link keeps its state and only the status and the observers are updated.
  if (node && !node->isRoot()) {
    locateGroup(node->number);
    if (!tdm_.groupLinkActive()) tdm_.setGroupLinkActive(true);
  } else if (node) {
    tdm_.setGroupLinkActive(false);
  }
  hooks_.status(statusText());
  notify([node](GroupTreeObserver& o) { o.selectionChanged(node); });
}

std::string ProductGroupTree::statusText() {
  const int count = tdm_.Catalogue.isOpen() ? tdm_.Catalogue.recordCount() : 0;
  std::string text = std::to_string(count) + " Artikel";
  // The count is whatever the article table holds at the moment; the group name is added only for
  // a selected non-root node.
  if (selected_ && !selected_->isRoot()) text += " in " + selected_->text;
  return text;
}

bool ProductGroupTree::locateGroup(long long count) {
  return tdm_.ProductGroups.locate("Count", std::to_string(count), false);
}

// ---- paths --------------------------------------------------------------------------------

std::string ProductGroupTree::GroupPath() {
  Table& groups = tdm_.ProductGroups;
  if (groups.filtered()) return "illegal function fullpath call";
  if (!tdm_.groupLinkActive() || !groups.isOpen() || groups.bookmark() == 0) return "";
  // The ancestors are read on a cursor of their own: the group table stays where it is.
  Table reader(folderOf(groups.filePath()), fileNameOf(groups.filePath()));
  reader.open();
  std::vector<std::string> names{groups["ProductGroup"].asString()};
  std::unordered_set<long long> seen{groups["Count"].asInteger()};
  long long parent = groups["Parent"].asInteger();
  // Climbs Parent links until 0. `seen` stops a chain that comes back to a group already visited,
  // and a parent that cannot be found ends the path there.
  while (parent != 0 && seen.insert(parent).second && reader.locate("Count", std::to_string(parent), false)) {
    names.push_back(reader["ProductGroup"].asString());
    parent = reader["Parent"].asInteger();
  }
  std::string path;
  // The names were collected from the current group upward, so they are joined in reverse: a group
  // Schuhe under Kleidung gives Kleidung, TAB, Schuhe.
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "\t") + *it;
  return path;
}

std::string ProductGroupTree::GroupNodePath(const GroupTreeNode* node) {
  std::string path;
  // Prepends each ancestor's text and never the root's, so Schuhe under Kleidung gives
  // "Kleidung/Schuhe" and the root gives an empty path.
  for (; node && !node->isRoot(); node = node->parent) path = node->text + (path.empty() ? "" : "/" + path);
  return path;
}

// ---- renumbering ---------------------------------------------------------------------------

void ProductGroupTree::RenumberGroupSiblings(long long parent) {
  Table& groups = tdm_.ProductGroups;
  FrozenControls frozen(tdm_.Catalogue);
  // The article controls stay frozen and the group table runs as one bulk operation under a filter
  // on `parent`; all three are undone on return.
  BulkScope bulk({&groups});
  FilterScope siblings(groups, parentFilter(parent));
  // Visiting by bookmark keeps the order of the walk independent of the values written.
  std::vector<Table::Bookmark> order;
  for (groups.first(); !groups.atEnd(); groups.next()) order.push_back(groups.bookmark());
  for (size_t i = 0; i < order.size(); ++i) {
    // A record that is gone since the walk is skipped but still uses up its position i.
    if (!groups.gotoBookmark(order[i])) continue;
    // Records that already hold i are not written: Sequences 0, 2, 5 become 0, 1, 2, and only the
    // last two are posted.
    if (groups["Sequence"].asInteger() == static_cast<long long>(i) && !groups["Sequence"].isNull()) continue;
    groups.edit();
    groups["Sequence"].setInteger(static_cast<long long>(i));
    groups.post();
  }
}

// ---- tree changes ----------------------------------------------------------------------------

GroupTreeNode* ProductGroupTree::addNode(GroupTreeNode* parent, std::string text, long long number) {
  // New nodes always go last among the parent's children; the row is announced before the node
  // exists.
  const int row = static_cast<int>(parent->children.size());
  notify([&](GroupTreeObserver& o) { o.nodeAboutToBeInserted(parent, row); });
  auto node = std::make_unique<GroupTreeNode>();
  node->text = std::move(text);
  node->number = number;
  node->parent = parent;
  node->rowHint = row;
  GroupTreeNode* added = node.get();
  parent->children.push_back(std::move(node));
  byNumber_[number] = added;
  notify([added](GroupTreeObserver& o) { o.nodeInserted(added); });
  return added;
}

void ProductGroupTree::forgetSubtree(GroupTreeNode* node) {
  // Children first. Every number in the subtree leaves byNumber_, and selected_ or editing_
  // pointing into it are cleared, because erasing the node from its parent destroys the whole
  // subtree.
  for (auto& child : node->children) forgetSubtree(child.get());
  byNumber_.erase(node->number);
  if (selected_ == node) selected_ = nullptr;
  if (editing_ == node) editing_ = nullptr;
}

void ProductGroupTree::removeNode(GroupTreeNode* node) {
  notify([node](GroupTreeObserver& o) { o.nodeAboutToBeRemoved(node); });
  forgetSubtree(node);
  auto& siblings = node->parent->children;
  // node->row() is read while the node still sits among its siblings. Later siblings keep stale
  // row hints, which row() repairs by searching.
  siblings.erase(siblings.begin() + node->row());
  notify([](GroupTreeObserver& o) { o.nodeRemoved(); });
}

void ProductGroupTree::moveNode(GroupTreeNode* node, GroupTreeNode* newParent, int row) {
  GroupTreeNode* oldParent = node->parent;
  const int oldRow = node->row();
  // Rows count positions before the node leaves. Inserting at its own row or at the one after
  // would leave it where it is, so nothing is done or announced.
  if (oldParent == newParent && (row == oldRow || row == oldRow + 1)) return;
  notify([&](GroupTreeObserver& o) { o.nodeAboutToBeMoved(node, newParent, row); });
  std::unique_ptr<GroupTreeNode> owned = std::move(oldParent->children[static_cast<size_t>(oldRow)]);
  oldParent->children.erase(oldParent->children.begin() + oldRow);
  // When moving down within the same parent, removing the node shifted the later rows by one, so a
  // target of 3 for a node at row 1 becomes 2.
  if (oldParent == newParent && oldRow < row) --row;
  owned->parent = newParent;
  newParent->children.insert(newParent->children.begin() + row, std::move(owned));
  notify([node](GroupTreeObserver& o) { o.nodeMoved(node); });
}

GroupTreeNode* ProductGroupTree::sibling(GroupTreeNode* node, int offset) const {
  if (!node || node->isRoot()) return nullptr;
  // Returns nullptr for a null node, the root, or a position outside the siblings.
  const int row = node->row() + offset;
  const auto& siblings = node->parent->children;
  if (row < 0 || row >= static_cast<int>(siblings.size())) return nullptr;
  return siblings[static_cast<size_t>(row)].get();
}

// ---- commands -----------------------------------------------------------------------------------

GroupTreeNode* ProductGroupTree::newGroup() {
  // The selected node becomes the parent; with the root selected the new group gets Parent 0 and
  // is a top-level group.
  GroupTreeNode* parentNode = selected_;
  if (!parentNode) return nullptr;
  Table& groups = tdm_.ProductGroups;
  const long long parent = parentNode->number;
  long long count = 0;
  std::string name = kNewGroupName;
  {
    FilterScope siblings(groups, parentFilter(parent));
    // Tries the base name, then "(1)", "(2)", and so on, until no sibling under the filter carries
    // it.
    for (int n = 1; groups.locate("ProductGroup", name, true); ++n)
      name = std::string(kNewGroupName) + " (" + std::to_string(n) + ")";
    // The sibling count is the next free Sequence when the siblings are numbered 0, 1, 2, ...;
    // with three siblings the new group gets 3.
    const int sequence = groups.recordCount();
    groups.append();
    groups["ProductGroup"].setString(name);
    groups["Parent"].setInteger(parent);
    groups["Sequence"].setInteger(sequence);
    groups.post();
    // The Count is read back from the posted record and becomes the node's number.
    count = groups["Count"].asInteger();
  }
  GroupTreeNode* node = addNode(parentNode, name, count);
  selectNode(node);
  return node;
}

bool ProductGroupTree::renameGroup(GroupTreeNode* node, const std::string& text) {
  editing_ = nullptr;
  if (!node || node->isRoot()) return false;
  if (text == node->text) return true;
  if (!isFilled(trim(text))) {
    showWarning("Der Name einer Warengruppe darf nicht leer sein.");
    return false;
  }
  Table& groups = tdm_.ProductGroups;
  if (!locateGroup(node->number)) return false;
  // The record's Parent, so that the duplicate check looks only among its siblings.
  const long long parent = groups["Parent"].asInteger();
  // A change of letter case only is always accepted.
  if (!sameText(text, node->text) &&
      groups.locateFields({"ProductGroup", "Parent"}, {text, std::to_string(parent)}, true)) {
    showWarning("Eine Warengruppe mit diesem Namen existiert bereits.");
    // The failed search may have moved the table, so the group is made current again.
    locateGroup(node->number);
    return false;
  }
  groups.edit();
  groups["ProductGroup"].setString(text);
  groups.post();
  // The node takes the text as the table holds it after posting.
  node->text = groups["ProductGroup"].asString();
  notify([node](GroupTreeObserver& o) { o.nodeTextChanged(node); });
  if (node == selected_) hooks_.status(statusText());
  return true;
}

// Deletes the articles the article table shows; deleteSubtree and deleteGroup call it right after
// locateGroup has made the group current.
void ProductGroupTree::deleteGroupArticles() {
  Table& articles = tdm_.Catalogue;
  // The question for each article is off for this loop and comes back when the scope ends.
  ScopedSwitch noQuestion(tdm_.ConfirmArticleDelete, false);
  // Deleting makes the following article current, so the walk ends on an empty view.
  articles.first();
  while (articles.bookmark() != 0)
    if (!articles.deleteRecord()) break;
}

void ProductGroupTree::deleteSubtree(long long parent) {
  Table& groups = tdm_.ProductGroups;
  std::vector<long long> children;
  {
    FilterScope siblings(groups, parentFilter(parent));
    // The children's numbers are collected first and the filter ends before the recursion, which
    // sets filters of its own and moves the table.
    for (groups.first(); !groups.atEnd(); groups.next()) children.push_back(groups["Count"].asInteger());
  }
  for (long long child : children) {
    if (child == parent) continue;  // a group listed as its own parent
    // Post-order: a child's subgroups go before its articles and its record. The group `parent`
    // itself is left to the caller, and a child that can no longer be found is skipped.
    deleteSubtree(child);
    if (!locateGroup(child)) continue;
    deleteGroupArticles();
    groups.deleteRecord();
  }
}

bool ProductGroupTree::deleteGroup() {
  GroupTreeNode* node = selected_;
  if (!node || node->isRoot()) return false;
  if (messages().ask("Diese Warengruppe mit allen Unterwarengruppen wirklich löschen?",
                     {Answer::Yes, Answer::Cancel}) != Answer::Yes)
    return false;
  Table& groups = tdm_.ProductGroups;
  {
    // Renumbering after each delete is off for the whole subtree; the parent's remaining children
    // are renumbered once below.
    ScopedSwitch noRenumbering(tdm_.RenumberAfterDelete, false);
    BusyScope busy(hooks_);
    FrozenControls frozen(tdm_.Catalogue);
    BulkScope bulk({&groups, &tdm_.Catalogue});
    LinkScope link(tdm_.Catalogue, true);
    const long long count = node->number;
    deleteSubtree(count);
    if (locateGroup(count)) {
      const long long parent = groups["Parent"].asInteger();
      deleteGroupArticles();
      groups.deleteRecord();
      RenumberGroupSiblings(parent);
    }
  }
  // The next selection is chosen before removeNode destroys the node: the following sibling, else
  // the preceding one, else the parent.
  GroupTreeNode* next = sibling(node, 1);
  if (!next) next = sibling(node, -1);
  if (!next) next = node->parent;
  removeNode(node);
  selectNode(next);
  return true;
}

void ProductGroupTree::exchangeSequence(long long a, long long b) {
  Table& groups = tdm_.ProductGroups;
  FrozenControls frozen(tdm_.Catalogue);
  if (!locateGroup(a)) throw TableError("Die Warengruppe " + std::to_string(a) + " wurde nicht gefunden.");
  const long long sequenceA = groups["Sequence"].asInteger();
  groups.edit();
  // a is parked first so that the two records never hold the same Sequence: with a at 3 and b at
  // 4, a goes to the parked value, b to 3, then a to 4.
  groups["Sequence"].setInteger(kParkedSequence);
  groups.post();
  if (!locateGroup(b)) throw TableError("Die Warengruppe " + std::to_string(b) + " wurde nicht gefunden.");
  const long long sequenceB = groups["Sequence"].asInteger();
  groups.edit();
  groups["Sequence"].setInteger(sequenceA);
  groups.post();
  // Writing b moved the table, so a is made current again before its final write.
  locateGroup(a);
  groups.edit();
  groups["Sequence"].setInteger(sequenceB);
  groups.post();
}

bool ProductGroupTree::moveGroupUp() {
  GroupTreeNode* node = selected_;
  GroupTreeNode* before = sibling(node, -1);
  if (!before) return false;
  exchangeSequence(node->number, before->number);
  // Inserting the node at its previous sibling's row places it just before that sibling, matching
  // the exchanged Sequence values.
  moveNode(node, node->parent, before->row());
  return true;
}

bool ProductGroupTree::moveGroupDown() {
  GroupTreeNode* node = selected_;
  GroupTreeNode* after = sibling(node, 1);
  if (!after) return false;
  exchangeSequence(node->number, after->number);
  // The following sibling is moved to the node's row, which swaps the two just as moving the node
  // down would.
  moveNode(after, node->parent, node->row());
  return true;
}

bool ProductGroupTree::dropGroup(GroupTreeNode* dragged, GroupTreeNode* target) {
  // contains() includes the dragged node itself, so a drop onto the group itself or onto one of
  // its descendants is refused; that would cut the subtree off from the root.
  if (!dragged || !target || dragged->isRoot() || dragged->contains(target)) return false;
  Table& groups = tdm_.ProductGroups;
  {
    FrozenControls frozen(tdm_.Catalogue);
    if (!locateGroup(dragged->number)) return false;
    groups.edit();
    groups["Parent"].setInteger(target->number);
    groups["Sequence"].setInteger(kDroppedSequence);
    groups.post();
    RenumberGroupSiblings(target->number);
  }
  // The tree node goes last among the target's children.
  moveNode(dragged, target, static_cast<int>(target->children.size()));
  // Locating and renumbering moved the group table; it returns to the selected group.
  if (selected_ && !selected_->isRoot()) locateGroup(selected_->number);
  return true;
}

}  // namespace quarvel
