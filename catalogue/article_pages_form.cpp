/*
 * Builds the two article pages. The standard page shows three article panels of the catalogue
 * table stacked one above another, with a scroll bar. The detail page shows every field of a
 * single article. On the standard page, only the panel holding the table's current record is bound
 * through the RecordBinding. The other visible panels are filled by showRow from rows that
 * readArticleRows returns, using the field positions looked up on each fill. A table observer
 * sends every change to tableChanged, which either reads the bookmark list again or only refills
 * the panels. Scrolling and clicking move the table's cursor with gotoBookmark. The standard
 * panels and the detail texts are placed by hand whenever their parent is resized.
 */
#include "catalogue/article_pages_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "catalogue/record_binding_form.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Grey used for every empty picture box, in both the plain and the hatched look.
const QColor kNoPicture(128, 128, 128);

QLabel* pageHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName("lblHeading");
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 1.35);
  f.setBold(true);
  label->setFont(f);
  label->setContentsMargins(2, 0, 0, 4);
  return label;
}

// The "caption" property is what the rule QLabel[caption="true"] in the standard page's style
// sheet matches to colour the label.
QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("caption", true);
  return label;
}

// Returns the widget it was given, so creating, naming and storing a widget fit in one expression;
// DetailArticlePage::attach finds its widgets again by these names.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Editable with NoInsert: typed text stays as the edit text and is never added to the list, which
// suits bindText, as it binds the box's text rather than an index.
QComboBox* attributeChooser(QWidget* parent, const char* name) {
  auto* box = named(new QComboBox(parent), name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

// Refills the list but keeps the text shown before, so a bound attribute keeps its value. It
// restores the earlier blocking state rather than always unblocking, so clear and addItems report
// no changes to listeners such as the binding.
void fillChooser(QComboBox* box, const QStringList& names) {
  const QString text = box->currentText();
  const bool blocked = box->blockSignals(true);
  box->clear();
  box->addItems(names);
  box->setEditText(text);
  box->blockSignals(blocked);
}

QString priceText(const std::string& stored) {
  if (stored.empty()) return {};
  const auto value = parseRegionalFloat(stored);
  if (!value) return toQString(stored);
  return toQString(formatFloat(*value, "0.00", regionalSettings().decimalSeparator));
}

// Positions of the fields the panels show, by name, once per fill.
enum PanelField { fNumber, fDescription, fPrice, fText, fActive, fMarked, fTextInput, fDetail, fAttribute1,
                  fAttribute2, fAttribute3, fLink, fPicture, fFieldCount };
// Must list the names in the order of PanelField. fillPanels turns each name into a column
// position once per fill, and showRow reads row.texts at that position.
const char* const kPanelFieldNames[fFieldCount] = {
    "ItemNumber", "ItemDescription", "Price",      "ItemText",   "IsActive",   "IsMarked",        "IsTextInput",
    "HasDetail",  "Attribute1",      "Attribute2", "Attribute3", "ItemLink",   "MediumImageFile"};

}  // namespace

// ---- picture ------------------------------------------------------------------------------

namespace {
// A function-local static, so all picture views share one painter, and it exists before
// setPicturePainter is first called.
ArticlePictureView::PicturePainter& picturePainter() {
  static ArticlePictureView::PicturePainter painter;
  return painter;
}
}  // namespace

// Replaces the painter for every view, but a view only uses the new one at its next paint.
void ArticlePictureView::setPicturePainter(PicturePainter painter) { picturePainter() = std::move(painter); }

ArticlePictureView::ArticlePictureView(EmptyLook look, QWidget* parent) : QWidget(parent), look_(look) {
  setObjectName("imgMediumPicture");
  // Opaque painting is allowed because paintEvent fills the whole rectangle on every path through
  // it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ArticlePictureView::setPictureFile(const std::string& file) {
  QString path;
  if (!file.empty()) {
    path = toQString(file);
    if (!path.contains('/') && !path.contains('\\'))
      path = QFile::decodeName(QByteArray::fromStdString(appFolders().MediumImagesFolder)) + path;
  }
  if (path == path_) return;
  path_ = path;
  update();
}

void ArticlePictureView::paintEvent(QPaintEvent*) {
  // A paint request that arrives while the box is painted is not served twice.
  if (painting_) return;
  painting_ = true;
  QPainter p(this);
  const QRect box = rect();
  bool drawn = false;
  // The base colour goes under the picture first, so a picture that does not cover the box leaves
  // base around it. An empty path, no painter, or a painter returning false all fall through to
  // the empty look.
  if (!path_.isEmpty() && picturePainter()) {
    p.fillRect(box, palette().base());
    drawn = picturePainter()(p, box, path_);
  }
  if (!drawn) {
    if (look_ == EmptyLook::Plain) {
      p.fillRect(box, kNoPicture);
    } else {
      p.fillRect(box, palette().base());
      // The hatched look is a cross pattern on base; the outline rectangle is shrunk by one pixel
      // so its right and bottom edges fall inside the widget.
      p.fillRect(box, QBrush(kNoPicture, Qt::DiagCrossPattern));
      p.setPen(kNoPicture);
      p.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }
  painting_ = false;
}

// The standard page forwards this signal as its own pictureDoubleClicked.
void ArticlePictureView::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

// ---- panel ----------------------------------------------------------------------------------

ArticlePanel::ArticlePanel(QWidget* parent) : QFrame(parent) {
  setObjectName("ArticlePanel");
  setFrameShape(QFrame::NoFrame);
  // Styled background lets the style sheet's background and border for ArticlePanel, including the
  // current-panel border, be painted on this QFrame.
  setAttribute(Qt::WA_StyledBackground);
  // The panel has no layout; all of these children are positioned in resizeEvent.
  lblNumber_ = caption(QStringLiteral("Artikelnummer"), this);
  lblDescription_ = caption(QStringLiteral("Produktname/Beschreibung"), this);
  lblPrice_ = caption(QStringLiteral("Preis"), this);
  lblAttributes_ = caption(QStringLiteral("Attribute:"), this);
  edItemNumber_ = named(new QLineEdit(this), "edItemNumber");
  edItemDescription_ = named(new QLineEdit(this), "edItemDescription");
  edPrice_ = named(new QLineEdit(this), "edPrice");
  edPrice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  memoItemText_ = named(new QPlainTextEdit(this), "memoItemText");
  memoItemText_->setTabChangesFocus(true);
  cbIsActive_ = named(new QCheckBox(QStringLiteral("Aktiv"), this), "cbIsActive");
  cbIsMarked_ = named(new QCheckBox(QStringLiteral("Markiert"), this), "cbIsMarked");
  cbIsTextInput_ = named(new QCheckBox(QStringLiteral("Texteingabe"), this), "cbIsTextInput");
  cbHasDetail_ = named(new QCheckBox(QStringLiteral("Detailseite erz."), this), "cbHasDetail");
  // Not offered in this configuration; the other boxes are placed without it.
  named(new QCheckBox(QStringLiteral("Auf Hauptseite"), this), "cbMainPageStandard")->hide();
  cbAttribute_[0] = attributeChooser(this, "cbAttribute1");
  cbAttribute_[1] = attributeChooser(this, "cbAttribute2");
  cbAttribute_[2] = attributeChooser(this, "cbAttribute3");
  picture_ = new ArticlePictureView(ArticlePictureView::EmptyLook::Hatched, this);
  // Filters the panel and every child existing at this point; findChildren is recursive, so inner
  // widgets such as the memo's viewport are caught too. Any press or focus inside the panel
  // therefore reaches eventFilter, while widgets created later would not.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Lays the panel out in three parts: a square picture on the left, a fixed-width column on the
// right and a middle column taking what is left. For a 600×150 panel the picture is 132×132. With
// check boxes 100 wide the right column is 236 and starts at 354, and the middle starts at 156 and
// is 182 wide.
void ArticlePanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const int w = width();
  const int h = height();
  constexpr int margin = 10;
  constexpr int top = 8;
  constexpr int gap = 10;
  const QFontMetrics fm(lblNumber_->font());
  const int labelH = fm.height();
  // Line height never drops below 26, even when the edit's size hint is smaller.
  const int lineH = std::max(26, edItemNumber_->sizeHint().height());
  // Memo and picture follow the panel height: height minus their top offset minus 10.
  const int pictureH = std::max(40, h - top - 10);
  // Square as long as the height allows, but never narrower than 40 nor wider than 180.
  const int pictureW = std::clamp(pictureH, 40, 180);
  picture_->setGeometry(margin, top, pictureW, pictureH);

  // Right column: two check boxes a row, then the attribute choosers; wide enough for
  // the longest check box caption.
  int boxW = 0;
  for (QCheckBox* box : {cbIsActive_, cbIsMarked_, cbIsTextInput_, cbHasDetail_}) boxW = std::max(boxW, box->sizeHint().width());
  // At least 236 pixels, or wide enough for two of the widest check boxes plus 8.
  const int right = std::max(236, 2 * boxW + 8);
  const int rightX = w - margin - right;
  const int boxH = std::max(20, cbIsActive_->sizeHint().height());
  cbIsActive_->setGeometry(rightX, top, right / 2, boxH);
  // The second box takes right - right/2, so an odd width loses no pixel: 237 gives 118 and 119.
  cbIsMarked_->setGeometry(rightX + right / 2, top, right - right / 2, boxH);
  cbIsTextInput_->setGeometry(rightX, top + boxH + 2, right / 2, boxH);
  cbHasDetail_->setGeometry(rightX + right / 2, top + boxH + 2, right - right / 2, boxH);
  const int attributesTop = top + 2 * boxH + 10;
  lblAttributes_->setGeometry(rightX, attributesTop, right, labelH);
  for (int i = 0; i < 3; ++i)
    cbAttribute_[i]->setGeometry(rightX, attributesTop + labelH + 2 + i * (lineH + 4), right, lineH);

  // Middle column: number, name and price side by side, each as wide as its caption at least.
  const int x = margin + pictureW + 14;
  const int middle = std::max(160, rightX - 16 - x);
  // Number and price fields are never narrower than their caption plus 12; otherwise they take a
  // quarter and a fifth of the middle, capped at 150 and 110.
  const int numberW = std::max(fm.horizontalAdvance(lblNumber_->text()) + 12, std::min(150, middle / 4));
  const int priceW = std::max(fm.horizontalAdvance(lblPrice_->text()) + 12, std::min(110, middle / 5));
  // The description gets the rest, and the price is pinned to the middle column's right edge, so
  // the two line up even when the description is clamped to 40.
  const int descriptionW = std::max(40, middle - numberW - priceW - 2 * gap);
  const int fieldTop = top + labelH + 2;
  lblNumber_->setGeometry(x, top, numberW, labelH);
  edItemNumber_->setGeometry(x, fieldTop, numberW, lineH);
  lblDescription_->setGeometry(x + numberW + gap, top, descriptionW, labelH);
  edItemDescription_->setGeometry(x + numberW + gap, fieldTop, descriptionW, lineH);
  lblPrice_->setGeometry(x + middle - priceW, top, priceW, labelH);
  edPrice_->setGeometry(x + middle - priceW, fieldTop, priceW, lineH);
  const int memoTop = fieldTop + lineH + 8;
  // The memo fills from below the lines down to 10 pixels above the panel's bottom, but is never
  // less than 24 high.
  memoItemText_->setGeometry(x, memoTop, middle, std::max(24, h - memoTop - 10));
}

// Mouse presses always activate the panel. Focus activates it only when it comes from the mouse or
// Tab, so focus moved by other means does not change the current record.
bool ArticlePanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      emit activated();
      break;
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        emit activated();
      break;
    }
    case QEvent::ContextMenu: {
      emit activated();
      // Text fields keep their own editing menu.
      const bool editor = qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched) ||
                          (watched->parent() && qobject_cast<QPlainTextEdit*>(watched->parent()));
      if (editor) break;
      emit contextMenuWanted(static_cast<QContextMenuEvent*>(event)->globalPos());
      // Consuming the event stops the widget's default menu; editors fall through to the base
      // filter and show their own.
      return true;
    }
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

void ArticlePanel::bindTo(RecordBinding& binding) {
  binding.bind(edItemNumber_, "ItemNumber");
  binding.bind(edItemDescription_, "ItemDescription");
  binding.bind(edPrice_, "Price", RecordBinding::Display::TwoDecimals);
  binding.bind(memoItemText_, "ItemText");
  binding.bind(cbIsActive_, "IsActive");
  binding.bind(cbIsMarked_, "IsMarked");
  binding.bind(cbIsTextInput_, "IsTextInput");
  binding.bind(cbHasDetail_, "HasDetail");
  binding.bindText(cbAttribute_[0], "Attribute1");
  binding.bindText(cbAttribute_[1], "Attribute2");
  binding.bindText(cbAttribute_[2], "Attribute3");
  // Refresh loads the table's current record into the widgets just bound.
  binding.refresh();
}

// Each widget is enabled again after it is unbound, whatever state the binding left it in, before
// showRow fills it.
void ArticlePanel::unbindFrom(RecordBinding& binding) {
  for (QWidget* w : std::initializer_list<QWidget*>{edItemNumber_, edItemDescription_, edPrice_, memoItemText_,
                                                    cbIsActive_, cbIsMarked_, cbIsTextInput_, cbHasDetail_,
                                                    cbAttribute_[0], cbAttribute_[1], cbAttribute_[2]}) {
    binding.unbind(w);
    w->setEnabled(true);
  }
}

void ArticlePanel::showRow(const ArticleRow& row, const std::vector<int>& fields) {
  // Index -1, or one past the row's texts, yields an empty string, so a column missing from the
  // table shows blank.
  auto text = [&](int which) -> std::string {
    const int index = fields[static_cast<size_t>(which)];
    return index >= 0 && static_cast<size_t>(index) < row.texts.size() ? row.texts[static_cast<size_t>(index)]
                                                                       : std::string();
  };
  // Assigns only changed text, since QLineEdit::setText moves the cursor to the end.
  auto setLine = [](QLineEdit* edit, const QString& value) {
    if (edit->text() != value) edit->setText(value);
  };
  setLine(edItemNumber_, toQString(text(fNumber)));
  setLine(edItemDescription_, toQString(text(fDescription)));
  setLine(edPrice_, priceText(text(fPrice)));
  // Splits and joins the stored text so the memo always gets \n line ends.
  const QString memo = toQString(joinLines(splitLines(text(fText)), "\n"));
  if (memoItemText_->toPlainText() != memo) memoItemText_->setPlainText(memo);
  // Only the exact text True checks a box; empty or any other spelling leaves it unchecked.
  cbIsActive_->setChecked(text(fActive) == "True");
  cbIsMarked_->setChecked(text(fMarked) == "True");
  cbIsTextInput_->setChecked(text(fTextInput) == "True");
  cbHasDetail_->setChecked(text(fDetail) == "True");
  for (int i = 0; i < 3; ++i) cbAttribute_[i]->setEditText(toQString(text(fAttribute1 + i)));
  setLinked(!text(fLink).empty());
  picture_->setPictureFile(text(fPicture));
}

// The [current="true"] style rule is applied only when the widget is polished, so the panel is
// unpolished and polished again; the early return avoids doing that when nothing changes.
void ArticlePanel::setCurrent(bool current) {
  if (property("current").toBool() == current) return;
  setProperty("current", current);
  style()->unpolish(this);
  style()->polish(this);
  update();
}

// Changes the font only when the underline differs, avoiding a needless font change on each fill.
void ArticlePanel::setLinked(bool linked) {
  QFont f = edItemDescription_->font();
  if (f.underline() == linked) return;
  f.setUnderline(linked);
  edItemDescription_->setFont(f);
}

void ArticlePanel::setAttributeListNames(const QStringList& names) {
  for (QComboBox* box : cbAttribute_) fillChooser(box, names);
}

// ---- standard page ------------------------------------------------------------------------------

StandardArticlePage::StandardArticlePage(QWidget* parent) : QWidget(parent) {
  setObjectName("tsStandard");
  setAttribute(Qt::WA_StyledBackground);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(12, 10, 12, 10);
  v->setSpacing(6);
  v->addWidget(pageHeading(QStringLiteral("Katalog Standardansicht"), this));
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  // The area has no layout: placePanels positions the panels and the empty text whenever the
  // area's Resize event reaches eventFilter.
  area_ = named(new QWidget(this), "StandardGrid");
  area_->installEventFilter(this);
  scrollBar_ = named(new QScrollBar(Qt::Vertical, this), "StandardScrollBar");
  scrollBar_->setRange(0, 0);
  // A page of the scroll bar is the three visible rows.
  scrollBar_->setPageStep(kVisibleRows);
  row->addWidget(area_, 1);
  row->addWidget(scrollBar_);
  v->addLayout(row, 1);
  emptyText_ = named(new QLabel(QStringLiteral("In dieser Ansicht gibt es keine Artikel."), area_), "lblNoArticles");
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setProperty("caption", true);
  for (int i = 0; i < kVisibleRows; ++i) {
    auto* panel = new ArticlePanel(area_);
    panel->setObjectName(QString("ArticlePanel%1").arg(i + 1));
    // The page filters each panel for wheel events, so turning the wheel over a panel scrolls the
    // rows.
    panel->installEventFilter(this);
    panels_[i] = panel;
    // The lambda captures the panel's slot i rather than a row; activatePanel adds top_ to find
    // the row.
    connect(panel, &ArticlePanel::activated, this, [this, i] { activatePanel(i); });
    connect(panel, &ArticlePanel::contextMenuWanted, this, [this](const QPoint& pos) {
      if (panelMenu_) panelMenu_->exec(pos);
    });
    connect(panel->picture(), &ArticlePictureView::doubleClicked, this, &StandardArticlePage::pictureDoubleClicked);
    panel->hide();
  }
  // fillPanels sets the scroll bar's range and value itself; placing_ keeps that from re-entering
  // scrolledTo and fillPanels.
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (!placing_) scrolledTo(value);
  });
  // Qt style sheets name the class quarvel::ArticlePanel as quarvel--ArticlePanel.
  setStyleSheet(
      "#tsStandard { background: palette(window); }"
      "quarvel--ArticlePanel { background: palette(base); border: 1px solid palette(mid); border-radius: 6px; }"
      "quarvel--ArticlePanel[current=\"true\"] { border: 2px solid palette(highlight); }"
      "QLabel[caption=\"true\"] { color: palette(dark); }");
}

// Detaching removes the table observer and unbinds the bound panel before the page and its panels
// go away.
StandardArticlePage::~StandardArticlePage() { attach(nullptr, nullptr); }

// The old observer and the old binding are released before the pointers change, because each needs
// the object it was registered with. Passing null for both leaves an empty page.
void StandardArticlePage::attach(Tdm* tdm, RecordBinding* binding) {
  if (tdm_) tdm_->Catalogue.removeObserver(observer_);
  if (binding_ && boundPanel_ >= 0) panels_[boundPanel_]->unbindFrom(*binding_);
  boundPanel_ = -1;
  tdm_ = tdm;
  binding_ = binding;
  if (tdm_) observer_ = tdm_->Catalogue.addObserver([this](Table&, TableChange c) { tableChanged(static_cast<int>(c)); });
  reload();
}

void StandardArticlePage::setAttributeListNames(const QStringList& names) {
  for (ArticlePanel* panel : panels_) panel->setAttributeListNames(names);
}

// Returns the position of the current record in rows_, or -1. While inserting, the current record
// is the trailing 0 placeholder: rows {17, 42, 0} give 2. Otherwise the cursor's bookmark is
// searched for, and a record that is not in the view's list gives -1.
int StandardArticlePage::findCurrent() const {
  if (!tdm_ || !tdm_->Catalogue.isOpen()) return -1;
  if (tdm_->Catalogue.state() == Table::State::Insert) return rows_.empty() || rows_.back() != 0 ? -1 : rowCount() - 1;
  const Table::Bookmark current = tdm_->Catalogue.bookmark();
  if (current == 0) return -1;
  const auto it = std::find(rows_.begin(), rows_.end(), current);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void StandardArticlePage::reload() {
  rows_.clear();
  if (tdm_ && tdm_->Catalogue.isOpen()) {
    try {
      // A read error leaves the list empty, so the page shows its no-articles text instead of
      // throwing out of a notification.
      rows_ = articleViewBookmarks(*tdm_);
    } catch (const TableError&) {
      rows_.clear();
    }
    // A new article is shown at the end until it is posted into its place.
    if (tdm_->Catalogue.state() == Table::State::Insert) rows_.push_back(0);
  }
  fillPanels();
}

// The change arrives as int from the observer lambda and is cast back here. A scroll to a record
// outside the list reads the list again, because only a reload can pick it up. Edits and a pending
// insert with its placeholder only refresh the link underline, as the binding already updates the
// fields. Every other record change, such as a post or a cancel, reloads, as does DataChanged.
void StandardArticlePage::tableChanged(int change) {
  if (!tdm_) return;
  Table& table = tdm_->Catalogue;
  switch (static_cast<TableChange>(change)) {
    case TableChange::Scrolled:
      if (findCurrent() < 0) reload();
      else fillPanels();
      break;
    case TableChange::RecordChanged:
      if (table.state() == Table::State::Edit) {
        // Typing: the binding updates the fields; only the link mark may change.
        if (boundPanel_ >= 0) panels_[boundPanel_]->setLinked(!table["ItemLink"].isNull());
      } else if (table.state() == Table::State::Insert && !rows_.empty() && rows_.back() == 0) {
        if (boundPanel_ >= 0) panels_[boundPanel_]->setLinked(!table["ItemLink"].isNull());
      } else {
        reload();
      }
      break;
    case TableChange::DataChanged:
      reload();
      break;
  }
}

// Moves top_ so the current row is visible. For example, with 10 rows, current row 7 and top 2,
// top becomes 5; maxTop is 7.
void StandardArticlePage::fillPanels() {
  current_ = findCurrent();
  const int n = rowCount();
  // The current article is always in sight.
  const int maxTop = std::max(0, n - kVisibleRows);
  if (current_ >= 0) {
    if (current_ < top_) top_ = current_;
    if (current_ >= top_ + kVisibleRows) top_ = current_ - kVisibleRows + 1;
  }
  top_ = std::clamp(top_, 0, maxTop);
  placing_ = true;
  scrollBar_->setRange(0, maxTop);
  scrollBar_->setValue(top_);
  scrollBar_->setEnabled(n > kVisibleRows);
  placing_ = false;

  std::vector<Table::Bookmark> shown;
  for (int i = 0; i < kVisibleRows; ++i) {
    const int r = top_ + i;
    // The current row and rows past the end ask for bookmark 0; data[i] is then used for panel i,
    // so the positions must match.
    shown.push_back(r < n && r != current_ ? rows_[static_cast<size_t>(r)] : 0);
  }
  std::vector<ArticleRow> data;
  std::vector<int> fields(fFieldCount, -1);
  if (tdm_ && tdm_->Catalogue.isOpen()) {
    try {
      data = readArticleRows(*tdm_, shown);
    } catch (const TableError&) {
      data.clear();
    }
    for (int f = 0; f < fFieldCount; ++f) fields[static_cast<size_t>(f)] = tdm_->Catalogue.fieldIndex(kPanelFieldNames[f]);
  }

  // After the adjustment above, the current row is always among the three shown, so wanted is -1
  // only when there is no current row.
  const int wanted = current_ >= top_ && current_ < top_ + kVisibleRows ? current_ - top_ : -1;
  // Unbinding first keeps at most one panel bound to the binding at a time.
  if (binding_ && boundPanel_ != wanted) {
    if (boundPanel_ >= 0) panels_[boundPanel_]->unbindFrom(*binding_);
    boundPanel_ = -1;
  }
  for (int i = 0; i < kVisibleRows; ++i) {
    ArticlePanel* panel = panels_[i];
    const int r = top_ + i;
    if (r >= n) {
      panel->hide();
      continue;
    }
    if (i == wanted && binding_) {
      if (boundPanel_ != i) {
        panel->bindTo(*binding_);
        boundPanel_ = i;
      }
      // The bound panel's fields come from the binding; only the link mark and the picture are
      // read from the table's current record here.
      Table& table = tdm_->Catalogue;
      panel->setLinked(!table["ItemLink"].isNull());
      panel->picture()->setPictureFile(table["MediumImageFile"].asString());
    } else if (static_cast<size_t>(i) < data.size()) {
      panel->showRow(data[static_cast<size_t>(i)], fields);
    }
    panel->setCurrent(i == wanted);
    panel->show();
  }
  // Shown only when the list has no rows at all.
  emptyText_->setVisible(n == 0);
  placePanels();
}

// Divides the area evenly: a height of 456 gives (456 - 12) / 3 = 148, with panels at y 0, 154 and
// 308, all full width.
void StandardArticlePage::placePanels() {
  const int h = area_->height();
  const int w = area_->width();
  constexpr int gap = 6;
  // Every panel gets the same height, so all three lay out their fields alike.
  const int panelHeight = (h - gap * (kVisibleRows - 1)) / kVisibleRows;
  for (int i = 0; i < kVisibleRows; ++i) panels_[i]->setGeometry(0, i * (panelHeight + gap), w, panelHeight);
  emptyText_->setGeometry(0, 0, w, h);
}

bool StandardArticlePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::Resize) placePanels();
  if (event->type() == QEvent::Wheel) {
    // One notch is an angle delta of 120, so integer division ignores smaller deltas. Scrolling up
    // gives positive steps, which lower the value. The new value reaches scrolledTo through
    // valueChanged.
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    if (steps != 0 && scrollBar_->isEnabled()) {
      scrollBar_->setValue(scrollBar_->value() - steps);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Scrolling by the user keeps the current article in sight by moving it with the rows.
void StandardArticlePage::scrolledTo(int top) {
  top_ = top;
  if (!tdm_ || rows_.empty()) return fillPanels();
  if (current_ < 0 || (current_ >= top_ && current_ < top_ + kVisibleRows)) return fillPanels();
  // Moves the cursor to the edge row nearest the old current row. With current row 1, top becomes
  // 4 and the target is 4; with current row 9 and top 2, the target is 4. Both are capped at the
  // last row.
  const int target = std::min(current_ < top_ ? top_ : top_ + kVisibleRows - 1, rowCount() - 1);
  const Table::Bookmark bookmark = rows_[static_cast<size_t>(target)];
  try {
    // The placeholder has no bookmark and cannot be moved to. If moving fails, fillPanels pulls
    // top_ back to show the current row.
    if (bookmark != 0) tdm_->Catalogue.gotoBookmark(bookmark);
  } catch (const TableError& e) {
    showError(e.what());
  }
  fillPanels();
}

// Ignores the current row, empty slots and the placeholder. It only moves the cursor; the panels
// are refilled through the table's change notification.
void StandardArticlePage::activatePanel(int index) {
  if (!tdm_) return;
  const int r = top_ + index;
  if (r == current_ || r >= rowCount()) return;
  const Table::Bookmark bookmark = rows_[static_cast<size_t>(r)];
  if (bookmark == 0) return;
  try {
    tdm_->Catalogue.gotoBookmark(bookmark);
  } catch (const TableError& e) {
    showError(e.what());
  }
}

// ---- detail page ---------------------------------------------------------------------------------

DetailArticlePage::DetailArticlePage(QWidget* parent) : QWidget(parent) {
  // Unlike the standard page, this page uses layouts. Object names matter here because attach
  // finds the widgets with findChild.
  setObjectName("tsDetail");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(12, 10, 12, 10);
  v->setSpacing(8);
  v->addWidget(pageHeading(QStringLiteral("Katalog Artikeldetails"), this));

  auto* top = new QHBoxLayout;
  top->setSpacing(16);
  auto* form = new QGridLayout;
  form->setHorizontalSpacing(10);
  form->setVerticalSpacing(6);
  int row = 0;
  // Returns the label so that a hidden field can hide its label as well.
  auto addField = [&](const QString& text, QWidget* field, const char* labelName = nullptr) {
    auto* label = new QLabel(text, this);
    if (labelName) label->setObjectName(labelName);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setContentsMargins(0, 4, 0, 0);
    form->addWidget(label, row, 0);
    form->addWidget(field, row, 1);
    ++row;
    return label;
  };
  addField(QStringLiteral("Artikelnummer:"), named(new QLineEdit(this), "edItemNumber"));
  addField(QStringLiteral("Produktname:"), named(new QLineEdit(this), "edItemDescription"));
  auto* text = named(new QPlainTextEdit(this), "memoItemText");
  text->setTabChangesFocus(true);
  text->setFixedHeight(96);
  addField(QStringLiteral("Beschreibung:"), text);
  auto* price = named(new QLineEdit(this), "edPrice");
  price->setMaximumWidth(140);
  price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  addField(QStringLiteral("Preis:"), price);
  auto* weight = named(new QLineEdit(this), "edWeight");
  weight->setMaximumWidth(140);
  QLabel* weightLabel = addField(QStringLiteral("Gewicht:"), weight, "lblWeight");
  cbVatRate_ = named(new QComboBox(this), "cbVatRate");
  cbVatRate_->setMaximumWidth(140);
  QLabel* vatLabel = addField(QStringLiteral("UST-Satz:"), cbVatRate_, "lblVatRate");
  // Not offered in this configuration.
  for (QWidget* w : std::initializer_list<QWidget*>{weight, weightLabel, cbVatRate_, vatLabel}) w->hide();
  form->setColumnStretch(1, 1);
  top->addLayout(form, 1);
  picture_ = new ArticlePictureView(ArticlePictureView::EmptyLook::Plain, this);
  picture_->setFixedSize(180, 180);
  top->addWidget(picture_, 0, Qt::AlignTop);
  v->addLayout(top);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(10);
  auto* scales = named(new QGroupBox(QStringLiteral("Staffelpreise"), this), "gbGraduatePrices");
  auto* sg = new QGridLayout(scales);
  // Two graduated rows, whose widgets end in 1 and 2 to match the GraduateQty and
  // GraduatePriceScale fields bound in attach.
  for (int n = 0; n < 2; ++n) {
    sg->addWidget(new QLabel(QStringLiteral("ab Menge:"), scales), n, 0);
    auto* qty = named(new QLineEdit(scales), n == 0 ? "edGraduateQty1" : "edGraduateQty2");
    auto* scale = named(new QLineEdit(scales), n == 0 ? "edGraduatePriceScale1" : "edGraduatePriceScale2");
    qty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sg->addWidget(qty, n, 1);
    sg->addWidget(new QLabel(QStringLiteral("Preis:"), scales), n, 2);
    sg->addWidget(scale, n, 3);
  }
  auto* attributes = named(new QGroupBox(QStringLiteral("Attribute"), this), "gbAttributes");
  auto* ag = new QVBoxLayout(attributes);
  cbAttribute_[0] = attributeChooser(attributes, "cbAttribute1");
  cbAttribute_[1] = attributeChooser(attributes, "cbAttribute2");
  cbAttribute_[2] = attributeChooser(attributes, "cbAttribute3");
  for (QComboBox* box : cbAttribute_) ag->addWidget(box);
  auto* options = named(new QGroupBox(QStringLiteral("Optionen"), this), "gbOptions");
  auto* og = new QVBoxLayout(options);
  og->addWidget(named(new QCheckBox(QStringLiteral("Aktiv"), options), "cbIsActive"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Markiert"), options), "cbIsMarked"));
  auto* indexPage = named(new QCheckBox(QStringLiteral("Auf Hauptseite"), options), "cbMainPageDetail");
  og->addWidget(indexPage);
  og->addWidget(named(new QCheckBox(QStringLiteral("Texteingabe"), options), "cbIsTextInput"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Detailseite erzeugen"), options), "cbHasDetail"));
  auto* variant = named(new QCheckBox(QStringLiteral("Variante"), options), "cbVariant");
  og->addWidget(variant);
  indexPage->hide();  // the boxes below move up
  variant->hide();
  middle->addWidget(scales, 2);
  middle->addWidget(attributes, 2);
  middle->addWidget(options, 1);
  v->addLayout(middle);

  // The detail group has no layout; placeDetailTexts positions its labels and memos whenever the
  // group's Resize event reaches eventFilter.
  detailGroup_ = named(new QGroupBox(QStringLiteral("Detailseite"), this), "gbDetailPage");
  lblDetail1_ = new QLabel(QStringLiteral("Kurzbeschreibungstext"), detailGroup_);
  lblDetail2_ = new QLabel(QStringLiteral("Auführlicher Beschreibungstext"), detailGroup_);
  memoDetail1_ = named(new QPlainTextEdit(detailGroup_), "memoDetailText1");
  memoDetail2_ = named(new QPlainTextEdit(detailGroup_), "memoDetailText2");
  memoDetail1_->setTabChangesFocus(true);
  memoDetail2_->setTabChangesFocus(true);
  detailGroup_->installEventFilter(this);
  v->addWidget(detailGroup_, 1);
}

bool DetailArticlePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == detailGroup_ && event->type() == QEvent::Resize) placeDetailTexts();
  return QWidget::eventFilter(watched, event);
}

// Each memo gets half the group's height minus 30; the second label starts at half the
// height, its memo 5 pixels below it. The first memo stops short of the second label when
// the title and caption above it leave too little room, so no caption is ever covered.
void DetailArticlePage::placeDetailTexts() {
  // With a height of 300, a title font 16 high and labels 18 high, top is 22 and the first memo
  // starts at 44. Half is 150 and memoHeight is 120, but the first memo gets min(120, 150 - 6 -
  // 44) = 100. The second label sits at 150 and its memo at 173, 120 high.
  const int w = detailGroup_->width();
  const int h = detailGroup_->height();
  const int half = h / 2;
  const int labelHeight = lblDetail1_->sizeHint().height();
  const int memoHeight = std::max(20, half - 30);
  const int top = detailGroup_->fontMetrics().height() + 6;
  const int memo1Top = top + labelHeight + 4;
  lblDetail1_->setGeometry(12, top, w - 24, labelHeight);
  memoDetail1_->setGeometry(12, memo1Top, w - 24, std::max(20, std::min(memoHeight, half - 6 - memo1Top)));
  lblDetail2_->setGeometry(12, half, w - 24, labelHeight);
  memoDetail2_->setGeometry(12, half + labelHeight + 5, w - 24, memoHeight);
}

// A null binding is ignored. Widgets are found by the names given in the constructor, and the
// hidden weight, VAT, main-page and variant widgets are bound as well. The VAT chooser is bound by
// index, and the attribute boxes by text as Attribute1 to Attribute3.
void DetailArticlePage::attach(RecordBinding* binding) {
  if (!binding) return;
  RecordBinding& b = *binding;
  b.bind(findChild<QLineEdit*>("edItemNumber"), "ItemNumber");
  b.bind(findChild<QLineEdit*>("edItemDescription"), "ItemDescription");
  b.bind(findChild<QPlainTextEdit*>("memoItemText"), "ItemText");
  b.bind(findChild<QLineEdit*>("edPrice"), "Price", RecordBinding::Display::TwoDecimals);
  b.bind(findChild<QLineEdit*>("edWeight"), "Weight");
  b.bindIndex(cbVatRate_, "VATRate");
  b.bind(findChild<QLineEdit*>("edGraduateQty1"), "GraduateQty1");
  b.bind(findChild<QLineEdit*>("edGraduateQty2"), "GraduateQty2");
  b.bind(findChild<QLineEdit*>("edGraduatePriceScale1"), "GraduatePriceScale1", RecordBinding::Display::TwoDecimals);
  b.bind(findChild<QLineEdit*>("edGraduatePriceScale2"), "GraduatePriceScale2", RecordBinding::Display::TwoDecimals);
  for (int i = 0; i < 3; ++i) b.bindText(cbAttribute_[i], "Attribute" + std::to_string(i + 1));
  b.bind(findChild<QCheckBox*>("cbIsActive"), "IsActive");
  b.bind(findChild<QCheckBox*>("cbIsMarked"), "IsMarked");
  b.bind(findChild<QCheckBox*>("cbMainPageDetail"), "IsOnIndexPage");
  b.bind(findChild<QCheckBox*>("cbIsTextInput"), "IsTextInput");
  b.bind(findChild<QCheckBox*>("cbHasDetail"), "HasDetail");
  b.bind(findChild<QCheckBox*>("cbVariant"), "IsVariant");
  b.bind(memoDetail1_, "DetailText1");
  b.bind(memoDetail2_, "DetailText2");
  b.refresh();
}

// Refills all three attribute lists, keeping each box's current text.
void DetailArticlePage::setAttributeListNames(const QStringList& names) {
  for (QComboBox* box : cbAttribute_) fillChooser(box, names);
}

}  // namespace quarvel
