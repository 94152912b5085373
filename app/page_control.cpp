/*
 * Provides a tab page control made of a row of checkable tool buttons above a stacked widget, with
 * the tabs wrapping onto new rows through a private flow layout. Each page's stack index is also
 * its button id in an exclusive button group, so tab clicks, setCurrentIndex and the stack stay
 * matched through that shared number. Hiding a page only hides its tab, and the layout is then
 * invalidated so the rows are worked out again.
 */
#include "app/page_control.h"

#include <QButtonGroup>
#include <QLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarvel {

namespace {

// Lays its items out left to right and starts a new row when the next one does not fit.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
  }
  // Deletes the layout items it took over in addItem; the tab buttons themselves belong to the tab
  // area widget.
  ~FlowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  // QList::value gives nullptr for an index out of range, which is what callers of itemAt expect
  // at the end.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // Runs the arrangement without moving anything, only to measure the height the rows need at this
  // width.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }
  QSize sizeHint() const override { return minimumSize(); }
  // The widest and tallest single item, so the area never gets smaller than one tab.
  QSize minimumSize() const override {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
  }

 private:
  // Starts a new row when the next item would pass the right edge, unless the row is still empty,
  // so an over-wide item sits alone on its row; with width 100 and two 60x20 hints, the second
  // item goes to (0,20) and 40 is returned.
  int arrange(const QRect& rect, bool apply) const {
    int x = rect.x(), y = rect.y(), rowHeight = 0;
    for (QLayoutItem* item : items_) {
      // Hidden tabs take no space, which is how setPageVisible removes a tab from the rows.
      if (item->widget() && item->widget()->isHidden()) continue;
      const QSize hint = item->sizeHint();
      if (x + hint.width() > rect.right() + 1 && rowHeight > 0) {
        x = rect.x();
        y += rowHeight;
        rowHeight = 0;
      }
      if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
      x += hint.width();
      rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
  }

  QList<QLayoutItem*> items_;
};

}  // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabArea_ = new QWidget(this);
  tabArea_->setObjectName("pageTabs");
  // Passing the tab area as parent installs the flow layout on it, which addPage and
  // setPageVisible reach through layout().
  new FlowLayout(tabArea_);
  tabs_ = new QButtonGroup(this);
  tabs_->setExclusive(true);
  stack_ = new QStackedWidget(this);
  stack_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(tabArea_);
  layout->addWidget(stack_, 1);
  // Tabs drawn with a frame, the chosen one lighter.
  tabArea_->setStyleSheet(
      "QToolButton { border: 1px solid palette(mid); border-bottom: none; padding: 3px 9px;"
      " margin: 2px 1px 0 0; background: palette(button); border-top-left-radius: 3px;"
      " border-top-right-radius: 3px; }"
      "QToolButton:checked { background: palette(base); border-color: palette(dark); }");
  // Button ids equal page indexes, so the clicked id selects the page directly.
  connect(tabs_, &QButtonGroup::idClicked, this, &PageControl::setCurrentIndex);
}

int PageControl::addPage(QWidget* page, const QString& caption) {
  const int index = stack_->addWidget(page);
  auto* tab = new QToolButton(tabArea_);
  tab->setText(caption);
  tab->setCheckable(true);
  tab->setObjectName("tab" + QString::number(index));
  tabArea_->layout()->addWidget(tab);
  tabs_->addButton(tab, index);
  // The first tab starts checked because the stack shows its first added page.
  if (index == 0) tab->setChecked(true);
  return index;
}

int PageControl::count() const { return stack_->count(); }
QWidget* PageControl::page(int index) const { return stack_->widget(index); }
QAbstractButton* PageControl::tab(int index) const { return tabs_->button(index); }

// Captions are compared without ampersands, so a caption with or without its shortcut marker finds
// the same tab; -1 when none matches.
int PageControl::indexOf(const QString& caption) const {
  for (int i = 0; i < count(); ++i)
    if (tab(i)->text().remove('&') == QString(caption).remove('&')) return i;
  return -1;
}

void PageControl::setPageVisible(int index, bool visible) {
  if (QAbstractButton* t = tab(index)) {
    t->setVisible(visible);
    // The page stays in the stack and can still be current; only its tab leaves the rows.
    tabArea_->layout()->invalidate();
  }
}

bool PageControl::isPageVisible(int index) const {
  const QAbstractButton* t = tab(index);
  // isHidden reports the state that was set even while the window is not shown; an unknown index
  // counts as not visible.
  return t && !t->isHidden();
}

int PageControl::currentIndex() const { return stack_->currentIndex(); }
QWidget* PageControl::currentPage() const { return stack_->currentWidget(); }

void PageControl::setCurrentIndex(int index) {
  if (index < 0 || index >= count()) return;
  // The tab is checked first so that a change made in code also updates the tabs; currentChanged
  // is emitted only when the page really changes.
  if (QAbstractButton* t = tab(index)) t->setChecked(true);
  if (stack_->currentIndex() == index) return;
  stack_->setCurrentIndex(index);
  emit currentChanged(index);
}

}  // namespace quarvel
