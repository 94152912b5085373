/*
 * Connects ProductGroupTree to a Qt tree view. GroupTreeItemModel shows the nodes as a one-column
 * item model whose only top-level row is the root; each index carries its node pointer. It turns
 * the tree's observer notifications into the model's begin and end signals. GroupTreeWidget holds
 * the title, the view and the context menu, and passes keys, menu commands, label edits and drops
 * to the tree. It keeps the view's current index and the tree's selection in step in both
 * directions, and runs commands through guarded(), which shows a TableError and rebuilds the tree
 * from the table.
 */
#include "catalogue/group_tree_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/table_store.h"
#include "core/messages.h"
#include "core/qt_text.h"

namespace quarvel {

namespace {

// MIME type that carries a dragged group's number as decimal text; only this model accepts it.
const char* const kGroupMime = "application/x-quarvel-product-group";

// Sets the tree's editing mark while a label editor is open.
class LabelDelegate : public QStyledItemDelegate {
 public:
  LabelDelegate(ProductGroupTree& tree, GroupTreeItemModel& model, QObject* parent)
      : QStyledItemDelegate(parent), tree_(tree), model_(model) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Opening an editor marks its node, so the Delete key edits the text instead of deleting the
    // group; closing the editor clears the mark.
    tree_.setEditingNode(model_.node(index));
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    tree_.setEditingNode(nullptr);
    QStyledItemDelegate::destroyEditor(editor, index);
  }

 private:
  ProductGroupTree& tree_;
  GroupTreeItemModel& model_;
};

}  // namespace

// ---- model -----------------------------------------------------------------------------------

GroupTreeItemModel::GroupTreeItemModel(ProductGroupTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
  tree_.addObserver(this);
}

GroupTreeItemModel::~GroupTreeItemModel() { tree_.removeObserver(this); }

GroupTreeNode* GroupTreeItemModel::node(const QModelIndex& index) const {
  // Every valid index of this model carries its GroupTreeNode as the internal pointer.
  return index.isValid() ? static_cast<GroupTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex GroupTreeItemModel::indexOf(const GroupTreeNode* n) const {
  if (!n) return {};
  // The root is row 0 at the top level; any other node uses its row among its siblings.
  return createIndex(n->isRoot() ? 0 : n->row(), 0, const_cast<GroupTreeNode*>(n));
}

QModelIndex GroupTreeItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // The top level has exactly one row, the root, so all groups appear beneath it.
  if (!parent.isValid()) return row == 0 ? createIndex(0, 0, tree_.root()) : QModelIndex();
  GroupTreeNode* p = node(parent);
  // Rows past the number of children give an invalid index.
  if (static_cast<size_t>(row) >= p->children.size()) return {};
  return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex GroupTreeItemModel::parent(const QModelIndex& child) const {
  GroupTreeNode* n = node(child);
  // The root and invalid indexes have no parent index.
  if (!n || n->isRoot()) return {};
  return indexOf(n->parent);
}

int GroupTreeItemModel::rowCount(const QModelIndex& parent) const {
  // One top-level row; other columns have no children.
  if (!parent.isValid()) return 1;
  if (parent.column() != 0) return 0;
  return static_cast<int>(node(parent)->children.size());
}

int GroupTreeItemModel::columnCount(const QModelIndex&) const { return 1; }

QVariant GroupTreeItemModel::data(const QModelIndex& index, int role) const {
  GroupTreeNode* n = node(index);
  if (!n) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return toQString(n->text);
    case Qt::DecorationRole:
      return QApplication::style()->standardIcon(n->isRoot() ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon);
    // UserRole gives the group's Count, 0 for the root.
    case Qt::UserRole: return QVariant::fromValue(n->number);
    default: return {};
  }
}

bool GroupTreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  GroupTreeNode* n = node(index);
  // Only label edits of a group are taken. renameGroup answers false for an empty or duplicate
  // name, and the view then keeps the old text.
  if (role != Qt::EditRole || !n || n->isRoot()) return false;
  try {
    return tree_.renameGroup(n, fromQString(value.toString()));
  } catch (const TableError& e) {
    // Table errors reach the panel through onError instead of propagating out of the model.
    if (onError) onError(e.what());
    return false;
  }
}

Qt::ItemFlags GroupTreeItemModel::flags(const QModelIndex& index) const {
  GroupTreeNode* n = node(index);
  if (!n) return Qt::NoItemFlags;
  // Every node accepts drops, the root included; only groups can be dragged or edited.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (!n->isRoot()) f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
  return f;
}

Qt::DropActions GroupTreeItemModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList GroupTreeItemModel::mimeTypes() const { return {kGroupMime}; }

QMimeData* GroupTreeItemModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty() || !node(indexes.first())) return nullptr;
  auto* data = new QMimeData;
  // Only the first index is used, since the view selects a single group at a time.
  data->setData(kGroupMime, QByteArray::number(node(indexes.first())->number));
  return data;
}

// A negative row is Qt's sign of a drop onto an item rather than between rows; an invalid parent
// is the empty area of the view.
bool GroupTreeItemModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const {
  // Only groups of this tree, and only onto a node.
  return data && data->hasFormat(kGroupMime) && parent.isValid() && row < 0;
}

bool GroupTreeItemModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  // An unknown number gives nullptr, which dropGroup refuses.
  GroupTreeNode* dragged = tree_.nodeByNumber(data->data(kGroupMime).toLongLong());
  try {
    tree_.dropGroup(dragged, node(parent));
  } catch (const TableError& e) {
    if (onError) onError(e.what());
  }
  // afterDrop runs after every drop, including refused and failed ones.
  if (afterDrop) afterDrop();
  // The logic moved the node already; the view must not remove anything.
  return false;
}

void GroupTreeItemModel::treeAboutToBeReset() {
  // changing_ counts the open brackets; currentIndexChanged ignores the current-index changes the
  // view makes while one is open.
  ++changing_;
  beginResetModel();
}

void GroupTreeItemModel::treeReset() {
  endResetModel();
  --changing_;
}

void GroupTreeItemModel::nodeAboutToBeInserted(GroupTreeNode* parent, int row) {
  ++changing_;
  beginInsertRows(indexOf(parent), row, row);
}

void GroupTreeItemModel::nodeInserted(GroupTreeNode*) {
  endInsertRows();
  --changing_;
}

void GroupTreeItemModel::nodeAboutToBeRemoved(GroupTreeNode* n) {
  ++changing_;
  // Announced while the node still sits at its row; removeNode erases it only afterwards.
  beginRemoveRows(indexOf(n->parent), n->row(), n->row());
}

void GroupTreeItemModel::nodeRemoved() {
  endRemoveRows();
  --changing_;
}

void GroupTreeItemModel::nodeAboutToBeMoved(GroupTreeNode* n, GroupTreeNode* newParent, int row) {
  ++changing_;
  // When Qt refuses the move, the change is announced as a full reset instead; moveAsReset_ tells
  // nodeMoved which bracket to close.
  moveAsReset_ = !beginMoveRows(indexOf(n->parent), n->row(), n->row(), indexOf(newParent), row);
  if (moveAsReset_) beginResetModel();
}

void GroupTreeItemModel::nodeMoved(GroupTreeNode*) {
  if (moveAsReset_) endResetModel();
  else endMoveRows();
  moveAsReset_ = false;
  --changing_;
}

void GroupTreeItemModel::nodeTextChanged(GroupTreeNode* n) {
  // Only this one cell's text changed.
  const QModelIndex index = indexOf(n);
  emit dataChanged(index, index);
}

// ---- panel -------------------------------------------------------------------------------------

GroupTreeWidget::GroupTreeWidget(ProductGroupTree& tree, QWidget* parent) : QWidget(parent), tree_(tree) {
  setObjectName("Panel2");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Warengruppen"), this);
  title->setObjectName("lblGroups");
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setContentsMargins(8, 6, 8, 6);
  title->setAutoFillBackground(true);

  // The model registers as an observer here, before the widget does at the end of the constructor,
  // so it handles each notification first; the widget's treeReset then expands a model that is
  // already reset.
  model_ = new GroupTreeItemModel(tree_, this);
  model_->onError = [](const std::string& message) { showError(message); };
  // After a drop, the view's current index is set back to the tree's selected node.
  model_->afterDrop = [this] {
    if (tree_.selected()) view_->setCurrentIndex(model_->indexOf(tree_.selected()));
  };
  view_ = new QTreeView(this);
  view_->setObjectName("TreeView1");
  view_->setModel(model_);
  view_->setItemDelegate(new LabelDelegate(tree_, *model_, view_));
  view_->setHeaderHidden(true);
  view_->setRootIsDecorated(false);  // no lines to a root
  view_->setUniformRowHeights(true);
  view_->setMouseTracking(true);     // the node under the pointer is highlighted
  view_->setAttribute(Qt::WA_Hover);
  // A label opens for editing with the edit key or a click on the node that is already selected.
  view_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setDragEnabled(true);
  view_->setAcceptDrops(true);
  view_->setDropIndicatorShown(true);
  view_->setDragDropMode(QAbstractItemView::DragDrop);
  view_->setDefaultDropAction(Qt::MoveAction);
  view_->setDragDropOverwriteMode(true);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  view_->setFrameShape(QFrame::NoFrame);
  // The selection stays visible when the tree loses the focus.
  QPalette pal = view_->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  view_->setPalette(pal);
  // The filter hands the Insert and Delete keys to the group commands.
  view_->installEventFilter(this);
  layout->addWidget(title);
  layout->addWidget(view_, 1);

  menu_ = new QMenu(this);
  menu_->setObjectName("TreePopup");
  menu_->addAction(QStringLiteral("Neue Warengruppe"), this, &GroupTreeWidget::newGroup);
  actRename_ = menu_->addAction(QStringLiteral("Umbenennen"), this, &GroupTreeWidget::renameGroup);
  actDelete_ = menu_->addAction(QStringLiteral("Löschen..."), this, &GroupTreeWidget::deleteGroup);
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("Alle Warengruppen zeigen"), this, &GroupTreeWidget::showAllGroups);
  menu_->addAction(QStringLiteral("Nur Hauptwarengruppen zeigen"), this, &GroupTreeWidget::showMainGroups);
  menu_->addSeparator();
  actTemplate_ = menu_->addAction(QStringLiteral("Stilvorlage festlegen..."), this, &GroupTreeWidget::groupTemplateRequested);

  connect(view_, &QWidget::customContextMenuRequested, this, &GroupTreeWidget::openPopup);
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { currentIndexChanged(current); });
  tree_.addObserver(this);
  // The view is brought in line with the tree as it stands now, since earlier notifications did
  // not reach this widget.
  treeReset();
  selectionChanged(tree_.selected());
}

GroupTreeWidget::~GroupTreeWidget() { tree_.removeObserver(this); }

void GroupTreeWidget::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const TableError& e) {
    // After the error is shown the tree is rebuilt; a failure of the rebuild itself is dropped, so
    // nothing escapes the handler.
    showError(e.what());
    // The records changed so far stay; the tree shows them as the table holds them.
    try {
      tree_.BuildGroupTree();
    } catch (const TableError&) {
    }
  }
}

void GroupTreeWidget::treeReset() {
  // Only the root is expanded, so the top-level groups show collapsed.
  view_->collapseAll();
  view_->expand(model_->indexOf(tree_.root()));
}

void GroupTreeWidget::selectionChanged(GroupTreeNode* node) {
  // syncing_ makes currentIndexChanged ignore the change the view reports, so selectNode is not
  // called back.
  syncing_ = true;
  const QModelIndex index = model_->indexOf(node);
  if (index.isValid()) {
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
  } else {
    // nullptr has no index, so the view's selection is cleared.
    view_->selectionModel()->clear();
  }
  syncing_ = false;
}

void GroupTreeWidget::currentIndexChanged(const QModelIndex& index) {
  // Ignored while this widget sets the index itself, while the model is changing, or when the
  // index names the node that is selected already.
  if (syncing_ || model_->isChanging()) return;
  GroupTreeNode* node = model_->node(index);
  if (node == tree_.selected()) return;
  guarded([&] { tree_.selectNode(node); });
}

bool GroupTreeWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Insert) {
      newGroup();
      return true;
    }
    // While a label editor is open, Delete is left to the editor.
    if (key == Qt::Key_Delete && !tree_.editingNode()) {
      deleteGroup();
      return true;
    }
  }
  // Losing the focus clears the editing mark, except to the tree's own label editor.
  if (watched == view_ && event->type() == QEvent::FocusOut && !view_->isAncestorOf(QApplication::focusWidget()))
    tree_.setEditingNode(nullptr);
  return QWidget::eventFilter(watched, event);
}

void GroupTreeWidget::openPopup(const QPoint& pos) {
  const QModelIndex index = view_->indexAt(pos);
  if (index.isValid()) view_->setCurrentIndex(index);  // a right click selects first
  // Rename, delete and template need a group; with the root selected they are disabled.
  const bool group = tree_.selected() && !tree_.selected()->isRoot();
  actRename_->setEnabled(group);
  actDelete_->setEnabled(group);
  actTemplate_->setEnabled(group);
  // The position arrives in viewport coordinates, so the viewport maps it to the screen.
  menu_->exec(view_->viewport()->mapToGlobal(pos));
}

void GroupTreeWidget::newGroup() {
  guarded([&] {
    // newGroup has already selected the node, so its index is current; the label editor opens at
    // once.
    if (GroupTreeNode* node = tree_.newGroup()) {
      const QModelIndex index = model_->indexOf(node);
      view_->scrollTo(index);
      view_->setFocus();
      view_->edit(index);  // the user types the name; rename rules apply
    }
  });
}

void GroupTreeWidget::renameGroup() {
  GroupTreeNode* node = tree_.selected();
  // There is nothing to rename for the root or when nothing is selected.
  if (!node || node->isRoot()) return;
  view_->setFocus();
  view_->edit(model_->indexOf(node));
}

void GroupTreeWidget::deleteGroup() {
  guarded([&] { tree_.deleteGroup(); });
}

// expandAll shows every level.
void GroupTreeWidget::showAllGroups() { view_->expandAll(); }

void GroupTreeWidget::showMainGroups() {
  // The same view state as after a rebuild: only the top-level groups.
  view_->collapseAll();
  view_->expand(model_->indexOf(tree_.root()));
}

void GroupTreeWidget::moveGroupUp() {
  // The tree's move commands raise TableError for a missing group; guarded shows it and rebuilds.
  guarded([&] { tree_.moveGroupUp(); });
}

void GroupTreeWidget::moveGroupDown() {
  guarded([&] { tree_.moveGroupDown(); });
}

}  // namespace quarvel
