/*
 * Wraps the group tree widget in a margin-free vertical layout and passes rebuilds on to the
 * tree's groups, so the panel can be used both before and after a tree is attached.
 */
#include "app/group_tree_panel.h"

#include <QVBoxLayout>

#include "catalogue/group_tree_form.h"
#include "catalogue/table_store.h"
#include "core/messages.h"

namespace quarvel {

GroupTreePanel::GroupTreePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("GroupTreePanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void GroupTreePanel::setTreeWidget(GroupTreeWidget* tree) {
  tree_ = tree;
  if (tree_) layout()->addWidget(tree_);
}

QTreeView* GroupTreePanel::view() const { return tree_ ? tree_->view() : nullptr; }

void GroupTreePanel::BuildGroupTree() {
  if (!tree_) return;
  try {
    // A table error during the rebuild is shown as a message and does not leave this method.
    tree_->groups().BuildGroupTree();
  } catch (const TableError& e) {
    showError(e.what());
  }
}

}  // namespace quarvel
