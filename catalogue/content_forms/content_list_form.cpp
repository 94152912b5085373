/*
 * Keeps a list widget in step with the content pool. refresh() walks the pool, adds one line per
 * record with its bookmark under kRecordRole, and selects the line of the record that was current.
 * Choosing a line moves the pool to that bookmark and shows its text. The filling_ flag stops the
 * list's row changes during a refill from moving the pool. The editor and delete commands call
 * changed(), which refills the list and then notifies onPoolChanged.
 */
#include "catalogue/content_forms/content_list_form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

#include "catalogue/content_forms/content_edit_form.h"
#include "catalogue/content_forms/content_tags_form.h"
#include "catalogue/content_pool.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {
// Item data role that holds the record's bookmark.
constexpr int kRecordRole = Qt::UserRole;
}

ContentListBinding::ContentListBinding(Tdm& tdm, QListWidget* names, QPlainTextEdit* text, QObject* parent)
    : QObject(parent), tdm_(tdm), names_(names), text_(text) {
  names_->setSelectionMode(QAbstractItemView::SingleSelection);
  names_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter refreshes the list when it is shown and turns Return or Enter into the editor.
  // Double clicks on the text arrive at its viewport, so the second filter goes there.
  names_->installEventFilter(this);
  if (text_) {
    text_->setReadOnly(true);
    text_->viewport()->installEventFilter(this);
  }

  popup_ = new QMenu(names_);
  popup_->setObjectName("pmContentPool");
  auto add = [this](const QString& caption, const char* name, void (ContentListBinding::*slot)()) {
    QAction* a = popup_->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
  };
  add(QStringLiteral("&Neu..."), "miNewContent", &ContentListBinding::newContent);
  add(QStringLiteral("&Ändern..."), "miChangeContent", &ContentListBinding::changeContent);
  add(QStringLiteral("&Löschen"), "miDeleteContent", &ContentListBinding::deleteContent);
  popup_->addSeparator();
  add(QStringLiteral("Liste der Content Tags..."), "miContentTags", &ContentListBinding::showKeywordList);

  connect(names_, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->exec(names_->viewport()->mapToGlobal(at)); });
  connect(names_, &QListWidget::currentRowChanged, this, &ContentListBinding::rowChosen);
  connect(names_, &QListWidget::itemDoubleClicked, this, [this] { changeContent(); });
  refresh();
}

void ContentListBinding::refresh() {
  Table& pool = tdm_.ContentPool;
  if (!pool.isOpen()) return;
  filling_ = true;
  names_->clear();
  try {
    pool.checkBrowseMode();
    const Table::Bookmark current = pool.bookmark();
    pool.disableControls();
    // Stays -1 when the saved record is not met during the walk, for example when there was none.
    // The first line is then taken below and the pool moves to its first record, so list and pool
    // agree.
    int currentRow = -1;
    for (pool.first(); !pool.atEnd(); pool.next()) {
      auto* item = new QListWidgetItem(toQString(pool["Name"].asString()), names_);
      item->setData(kRecordRole, static_cast<qlonglong>(pool.bookmark()));
      if (pool.bookmark() == current) currentRow = names_->count() - 1;
    }
    // The walk leaves the pool past its end; going back to the saved bookmark keeps the current
    // record unchanged for the table's other views.
    if (current) pool.gotoBookmark(current);
    pool.enableControls();
    if (currentRow < 0 && names_->count() > 0) {
      currentRow = 0;
      pool.first();
    }
    names_->setCurrentRow(currentRow);
  } catch (const TableError& e) {
    // The error may come before disableControls, so controls are re-enabled only when they are
    // actually off.
    if (pool.controlsDisabled()) pool.enableControls();
    showError(e.what());
  }
  filling_ = false;
  showText();
}

void ContentListBinding::rowChosen(int row) {
  // Negative rows arrive while the list is being cleared.
  if (filling_ || row < 0) return;
  try {
    tdm_.ContentPool.gotoBookmark(names_->item(row)->data(kRecordRole).toLongLong());
  } catch (const TableError& e) {
    showError(e.what());
  }
  showText();
}

void ContentListBinding::showText() {
  if (!text_) return;
  Table& pool = tdm_.ContentPool;
  const bool has = pool.isOpen() && !pool.isEmpty();
  text_->setPlainText(has ? toQString(joinLines(pool["Text"].lines(), "\n")) : QString());
}

void ContentListBinding::changed() {
  refresh();
  if (onPoolChanged) onPoolChanged();
}

void ContentListBinding::newContent() {
  if (TContentEditForm::exec(tdm_, ContentTarget::New, names_->window())) changed();
}

void ContentListBinding::changeContent() {
  if (TContentEditForm::exec(tdm_, ContentTarget::Current, names_->window())) changed();
}

void ContentListBinding::deleteContent() {
  if (deleteCurrentContent(tdm_.ContentPool)) changed();
}

void ContentListBinding::showKeywordList() {
  TContentTagsForm::exec(tdm_, names_->window());
  if (onPoolChanged) onPoolChanged();
}

// Return and Enter are consumed so the list does not handle them as well.
bool ContentListBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched == names_ && event->type() == QEvent::Show) refresh();
  if (watched == names_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      changeContent();
      return true;
    }
  }
  if (text_ && watched == text_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    changeContent();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quarvel
