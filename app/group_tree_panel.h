// The left panel of the main window. It holds the group tree window of the catalogue
// ("Warengruppen", the groups under the fixed root "Alle Warengruppen") once the data
// module exists; until then it is empty.
#pragma once

#include <QWidget>

class QTreeView;

namespace quarvel {

class GroupTreeWidget;

class GroupTreePanel : public QWidget {
  Q_OBJECT

 public:
  explicit GroupTreePanel(QWidget* parent = nullptr);

  // Takes the tree into the panel (the panel does not own what it refers to).
  void setTreeWidget(GroupTreeWidget* tree);
  GroupTreeWidget* treeWidget() const { return tree_; }
  // The tree view; nullptr while there is no tree.
  QTreeView* view() const;
  // Reads the tree again from the group table (nothing while there is no tree).
  void BuildGroupTree();

 private:
  GroupTreeWidget* tree_ = nullptr;
};

}  // namespace quarvel
