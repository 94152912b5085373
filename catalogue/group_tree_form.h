// The group tree panel of the main window, titled "Warengruppen": a tree view over the
// logic's ProductGroupTree with its popup menu, the keys Insert, F2 and Delete, label
// editing and dragging groups onto other groups.
#pragma once

#include <QAbstractItemModel>
#include <QWidget>
#include <functional>

#include "catalogue/group_tree.h"

class QAction;
class QMenu;
class QTreeView;

namespace quarvel {

// A thin model: the logic's change notifications become precise row signals.
class GroupTreeItemModel : public QAbstractItemModel, public GroupTreeObserver {
  Q_OBJECT

 public:
  explicit GroupTreeItemModel(ProductGroupTree& tree, QObject* parent = nullptr);
  ~GroupTreeItemModel() override;

  GroupTreeNode* node(const QModelIndex& index) const;
  QModelIndex indexOf(const GroupTreeNode* node) const;
  // True between the announcement of a change and its end.
  bool isChanging() const { return changing_ > 0; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // Logic errors while renaming or dropping (the window shows them).
  std::function<void(const std::string&)> onError;
  std::function<void()> afterDrop;

 private:
  void treeAboutToBeReset() override;
  void treeReset() override;
  void nodeAboutToBeInserted(GroupTreeNode* parent, int row) override;
  void nodeInserted(GroupTreeNode* node) override;
  void nodeAboutToBeRemoved(GroupTreeNode* node) override;
  void nodeRemoved() override;
  void nodeAboutToBeMoved(GroupTreeNode* node, GroupTreeNode* newParent, int row) override;
  void nodeMoved(GroupTreeNode* node) override;
  void nodeTextChanged(GroupTreeNode* node) override;

  ProductGroupTree& tree_;
  int changing_ = 0;
  bool moveAsReset_ = false;
};

class GroupTreeWidget : public QWidget, public GroupTreeObserver {
  Q_OBJECT

 public:
  explicit GroupTreeWidget(ProductGroupTree& tree, QWidget* parent = nullptr);
  ~GroupTreeWidget() override;

  QTreeView* view() const { return view_; }
  GroupTreeItemModel* model() const { return model_; }
  QMenu* popupMenu() const { return menu_; }
  ProductGroupTree& groups() const { return tree_; }

 public slots:
  void newGroup();        // "Neue Warengruppe"
  void renameGroup();     // "Umbenennen"
  void deleteGroup();     // "Löschen..."
  void showAllGroups();   // "Alle Warengruppen zeigen"
  void showMainGroups();  // "Nur Hauptwarengruppen zeigen"
  void moveGroupUp();
  void moveGroupDown();

 signals:
  void groupTemplateRequested();  // "Stilvorlage festlegen..."

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void treeReset() override;
  void selectionChanged(GroupTreeNode* node) override;
  void currentIndexChanged(const QModelIndex& index);
  void openPopup(const QPoint& pos);
  // Runs a logic command; a table error is shown and the tree read again from the table.
  void guarded(const std::function<void()>& command);

  ProductGroupTree& tree_;
  GroupTreeItemModel* model_;
  QTreeView* view_;
  QMenu* menu_;
  QAction* actRename_;
  QAction* actDelete_;
  QAction* actTemplate_;
  bool syncing_ = false;
};

}  // namespace quarvel
