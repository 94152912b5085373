/*
 * Assigns pool contents to the keywords of one product group by drag and drop. A content list, run
 * by ContentListBinding, is the drag source, and a two-column tree of the group's keyword lines is
 * the drop target. One event filter watches the list's viewport for the drag gesture, the tree's
 * viewport for drag and drop, and the tree itself for Delete. Nothing can be dropped until
 * setGroup gives a group. Each assignment writes to tdm.KatTags and then updates its line, and a
 * pool change refills the whole tree.
 */
#include "catalogue/content_forms/content_assign_form.h"

#include <QAction>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

#include "catalogue/content_forms/content_list_form.h"
#include "catalogue/content_pool.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "core/qt_text.h"

namespace quarvel {

namespace {
// assign and removeAssignment use this as the key instead of the displayed text of column 0.
constexpr int kKeywordRole = Qt::UserRole;  // the keyword of a line, as stored
// A private MIME type, so the tree accepts only drags started from the content list here.
const char* const kMimeType = "application/x-quarvel-content-name";
}  // namespace

ContentAssignBinding::ContentAssignBinding(Tdm& tdm, QTreeWidget* keywords, QListWidget* contents,
                                           QPlainTextEdit* contentText, QObject* parent)
    : QObject(parent), tdm_(tdm), keywords_(keywords), contents_(contents) {
  contentList_ = new ContentListBinding(tdm, contents, contentText, this);
  // After the pool is edited, the lines are rebuilt so the content column matches the pool.
  contentList_->onPoolChanged = [this] { refill(); };
  // Mouse events of a list arrive at its viewport, so the drag gesture is watched there.
  contents_->viewport()->installEventFilter(this);

  keywords_->setColumnCount(2);
  keywords_->setRootIsDecorated(false);
  keywords_->setSelectionMode(QAbstractItemView::SingleSelection);
  keywords_->setAcceptDrops(true);
  keywords_->viewport()->setAcceptDrops(true);
  keywords_->viewport()->installEventFilter(this);
  // Key presses go to the tree itself, not its viewport.
  keywords_->installEventFilter(this);
  keywords_->setContextMenuPolicy(Qt::CustomContextMenu);

  keywordPopup_ = new QMenu(keywords_);
  keywordPopup_->setObjectName("pmKeywords");
  QAction* remove = keywordPopup_->addAction(QStringLiteral("Zuordnung entfernen"));
  remove->setObjectName("miRemoveAssignment");
  remove->setShortcut(QKeySequence::Delete);
  connect(remove, &QAction::triggered, this, &ContentAssignBinding::removeAssignment);
  connect(keywords_, &QTreeWidget::customContextMenuRequested, this, [this, remove](const QPoint& at) {
    // Offered only with a keyword selected.
    remove->setVisible(keywords_->currentItem() != nullptr);
    if (keywords_->currentItem()) keywordPopup_->exec(keywords_->viewport()->mapToGlobal(at));
  });
  // The tree starts with no group: empty headers and no drop targets.
  setGroup(std::nullopt);
}

void ContentAssignBinding::setGroup(std::optional<long long> group) {
  group_ = group;
  refill();
}

void ContentAssignBinding::refill() {
  // Clearing comes first; if reading throws, lines added before the error stay shown under the
  // error box.
  keywords_->clear();
  if (!group_) {
    keywords_->setHeaderLabels({QString(), QString()});
    return;
  }
  keywords_->setHeaderLabels({QStringLiteral("Keyword"), QStringLiteral("Content")});
  // The keyword column takes half of the tree's current width.
  keywords_->header()->resizeSection(0, keywords_->width() / 2);
  try {
    for (const KeywordLine& line : keywordLines(tdm_, *group_)) {
      auto* item = new QTreeWidgetItem(keywords_, {toQString(line.keyword), toQString(line.content)});
      item->setData(0, kKeywordRole, QByteArray::fromStdString(line.keyword));
    }
  } catch (const TableError& e) {
    showError(e.what());
  }
}

bool ContentAssignBinding::canDropAt(const QPoint& viewportPosition) const {
  // A drop needs a group and a line under the pointer, so empty space below the last line refuses
  // it.
  return group_.has_value() && keywords_->itemAt(viewportPosition) != nullptr;
}

void ContentAssignBinding::assign(QTreeWidgetItem* line, const std::string& name) {
  if (!group_ || !line) return;
  try {
    assignContent(tdm_.KatTags, *group_, line->data(0, kKeywordRole).toByteArray().toStdString(), name);
    // Column 1 changes only after assignContent returns, so a failed write keeps the old text.
    line->setText(1, toQString(name));
  } catch (const TableError& e) {
    showError(e.what());
  }
}

bool ContentAssignBinding::dropContent(const QPoint& viewportPosition, const std::string& name) {
  if (!canDropAt(viewportPosition)) return false;
  assign(keywords_->itemAt(viewportPosition), name);
  // Returns true once the drop hit a line, even if assign then showed an error.
  return true;
}

void ContentAssignBinding::removeAssignment() {
  QTreeWidgetItem* line = keywords_->currentItem();
  if (!line || !group_) return;
  const std::string keyword = line->data(0, kKeywordRole).toByteArray().toStdString();
  try {
    quarvel::removeAssignment(tdm_.KatTags, *group_, keyword);
  } catch (const TableError& e) {
    showError(e.what());
  }
  line->setText(1, toQString(keyword));
}

void ContentAssignBinding::startDrag() {
  QListWidgetItem* item = contents_->currentItem();
  // Empty names are not dragged. exec below blocks until the drop ends.
  if (!item || item->text().isEmpty()) return;
  draggedName_ = fromQString(item->text());
  auto* data = new QMimeData;
  data->setData(kMimeType, QByteArray::fromStdString(draggedName_));
  auto* drag = new QDrag(contents_);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

bool ContentAssignBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched == contents_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      // Only a left press arms the drag; its position is the start point for the distance test.
      pressed_ = e->button() == Qt::LeftButton;
      pressPosition_ = e->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
      auto* e = static_cast<QMouseEvent*>(event);
      // The drag begins once the pointer has moved 10 pixels.
      if ((e->buttons() & Qt::LeftButton) && (e->position().toPoint() - pressPosition_).manhattanLength() >= 10) {
        pressed_ = false;
        startDrag();
        // The move is consumed so the list does not also act on it.
        return true;
      }
    }
  } else if (watched == keywords_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* e = static_cast<QDragMoveEvent*>(event);
      // Accepting only this MIME type over a line makes the pointer show a refusal anywhere else.
      if (e->mimeData()->hasFormat(kMimeType) && canDropAt(e->position().toPoint()))
        e->acceptProposedAction();
      else
        e->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      if (e->mimeData()->hasFormat(kMimeType) &&
          dropContent(e->position().toPoint(), e->mimeData()->data(kMimeType).toStdString()))
        e->acceptProposedAction();
      // Returning true keeps the tree's own drop handling out, whether or not the drop was
      // accepted.
      return true;
    }
  } else if (watched == keywords_ && event->type() == QEvent::KeyPress) {
    // Delete on the tree does the same as the menu's remove action.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      removeAssignment();
      return true;
    }
  }
  // All other events continue as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace quarvel
