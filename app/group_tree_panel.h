// The left panel of the main window: the product groups as a tree under the fixed root
// "Alle Warengruppen". The group operations (building from the table, new, rename,
// delete, move, drag) belong to the group tree code that fills this panel.
#pragma once

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace quarvel {

class GroupTreePanel : public QWidget {
  Q_OBJECT

 public:
  explicit GroupTreePanel(QWidget* parent = nullptr);

  QTreeWidget* tree() const { return tree_; }
  // The root node "Alle Warengruppen" (number 0); it exists exactly once, at the top.
  QTreeWidgetItem* rootNode() const;
  // Empties the tree down to its root.
  void clearGroups();

 private:
  QTreeWidget* tree_;
};

}  // namespace quarvel
