#include "app/group_tree_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarvel {

GroupTreePanel::GroupTreePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("Panel2");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Warengruppen"), this);
  title->setObjectName("lblGroups");
  title->setFrameShape(QFrame::StyledPanel);
  title->setContentsMargins(4, 2, 4, 2);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("TreeView1");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  // Selection stays visible without focus, the node under the pointer is highlighted,
  // and there are no lines to a root.
  tree_->setRootIsDecorated(false);
  tree_->setMouseTracking(true);
  tree_->setStyleSheet("QTreeView::item:hover { background: palette(midlight); }");
  layout->addWidget(title);
  layout->addWidget(tree_, 1);
  clearGroups();
}

QTreeWidgetItem* GroupTreePanel::rootNode() const { return tree_->topLevelItem(0); }

void GroupTreePanel::clearGroups() {
  tree_->clear();
  auto* root = new QTreeWidgetItem(tree_, QStringList{QStringLiteral("Alle Warengruppen")});
  root->setData(0, Qt::UserRole, 0);
  root->setExpanded(true);
}

}  // namespace quarvel
