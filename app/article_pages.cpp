/*
 * Builds the tabbed article area and installs the cached picture painter that the article views
 * draw through. The constructor adds five tabs in the order of the Page enum, so a Page value is
 * also a tab index. The first two tabs start as empty placeholders, and setArticlePages later
 * swaps them for the bound pages. The VAT rate list and the two splitter sizes live in members, so
 * they survive that swap and can be set before the widgets have any geometry. setVatRates always
 * refills the chooser of whichever detail page is current.
 */
#include "app/article_pages.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "catalogue/article_pages_form.h"
#include "core/app_folders.h"
#include "core/qt_text.h"
#include "pictures/forms/article_picture_paint.h"

namespace quarvel {

namespace {

// Sets the object name and returns the same widget, so creating, naming and placing a widget fit
// in one expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

// The painter lambda captures the cache through a shared_ptr, so the cache lives as long as the
// installed painter. Entries are keyed by path and reused only while the file's modification time
// and size still match; otherwise the file is decoded again. A failed decode is cached as a null
// image too, so the painter keeps returning false without retrying until the file changes on disk.
void installArticlePicturePainter() {
  struct Decoded {
    QDateTime modified;
    qint64 size = -1;
    QImage image;
    QImage fitted;  // `image` shrunk into the box it was last drawn in
  };
  // Scrolling repaints the panels often; decoding each time would make it sluggish.
  auto cache = std::make_shared<QHash<QString, Decoded>>();
  ArticlePictureView::setPicturePainter([cache](QPainter& painter, const QRect& box, const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile()) return false;
    auto it = cache->find(file);
    if (it == cache->end() || it->modified != info.lastModified() || it->size != info.size()) {
      // The cache grows to 64 entries and is then emptied completely, rather than dropping entries
      // one at a time.
      if (cache->size() >= 64) cache->clear();
      it = cache->insert(file, {info.lastModified(), info.size(),
                                pictures::loadArticlePicture(appFolders(), fromQString(file)), {}});
    }
    // Returning false reports that nothing was drawn, either because the file was missing or
    // because it could not be decoded.
    if (it->image.isNull()) return false;
    // A picture larger than its box (a medium size above the box's) is shrunk to fit
    // rather than cut off; one that fits is drawn as it is.
    QImage picture = it->image;
    if (picture.width() > box.width() || picture.height() > box.height()) {
      // The shrunk copy is kept while one of its sides still equals the box and it fits inside.
      // Example: a 400x100 image in a 200x100 box gives a fitted 200x50. A later 300x50 box keeps
      // that copy, because the heights match and 200x50 fits.
      if (it->fitted.isNull() || (it->fitted.width() != box.width() && it->fitted.height() != box.height()) ||
          it->fitted.width() > box.width() || it->fitted.height() > box.height())
        it->fitted = picture.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      picture = it->fitted;
    }
    // The background follows the target widget's palette base colour. When painting on a device
    // that is not a widget, such as a pixmap, it falls back to white.
    auto* widget = dynamic_cast<QWidget*>(painter.device());
    const QColor background = widget ? widget->palette().base().color() : QColor(Qt::white);
    pictures::paintArticlePicture(painter, box, picture, pictures::NoPictureLook::Plain, background);
    return true;
  });
}

ArticlePages::ArticlePages(QWidget* parent) : QTabWidget(parent) {
  setObjectName("PageControl1");
  addTab(buildEmptyPage("tsStandard"), QStringLiteral("&Standard"));
  addTab(buildEmptyPage("tsDetail"), QStringLiteral("De&tail"));
  addTab(buildListPage(), QStringLiteral("Li&ste"));
  addTab(buildContentAssignPage(), QStringLiteral("&Content zuordnen"));
  addTab(buildContentPoolPage(), QStringLiteral("Content &Pool"));
}

QWidget* ArticlePages::buildEmptyPage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  return page;
}

// Each placeholder is removed, deleted and replaced at the same index, so the tab order and the
// Page values stay aligned. Removing tabs can move the current tab, which is why the index is
// saved and restored at the end. setVatRates runs again because the new detail page brings an
// empty chooser.
void ArticlePages::setArticlePages(QWidget* standard, DetailArticlePage* detail) {
  const int current = currentIndex();
  const std::pair<QWidget*, QString> pages[] = {{standard, QStringLiteral("&Standard")},
                                                {detail, QStringLiteral("De&tail")}};
  for (int i = 0; i < 2; ++i) {
    QWidget* old = widget(i);
    removeTab(i);
    delete old;
    insertTab(i, pages[i].first, pages[i].second);
  }
  detail_ = detail;
  setVatRates(vatRates_);
  setCurrentIndex(current);
}

QWidget* ArticlePages::buildListPage() {
  auto* page = new QWidget;
  page->setObjectName("tsList");
  auto* v = new QVBoxLayout(page);
  auto* list = named(new QTableWidget(0, 3, page), "ListGrid");
  list->setHorizontalHeaderLabels({QStringLiteral("Produktname"), QStringLiteral("Artikelnummer"), QStringLiteral("Preis")});
  list->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(list);
  return page;
}

// The two splitterMoved handlers copy the user's first-pane size back into the members. The
// setters are applied at once, so the stored or default sizes take effect before the page is ever
// shown.
QWidget* ArticlePages::buildContentAssignPage() {
  auto* page = new QWidget;
  page->setObjectName("tsContentAssign");
  auto* v = new QVBoxLayout(page);
  contentSplitter_ = named(new QSplitter(Qt::Vertical, page), "ContentSplitter");
  tagSplitter_ = named(new QSplitter(Qt::Horizontal, contentSplitter_), "Panel21");
  tagListe_ = named(new QTreeWidget(tagSplitter_), "TagListe");
  tagListe_->setColumnCount(2);
  tagListe_->setHeaderLabels({QString(), QString()});  // titled once a group is selected
  tagListe_->setRootIsDecorated(false);
  auto* pool = named(new QListWidget(tagSplitter_), "lbContentPool");
  pool->setToolTip(QStringLiteral("Ziehen Sie mit der Maus den Content auf das entsprechende Keyword"));
  auto* text = named(new QPlainTextEdit(contentSplitter_), "memoAssignedContent");
  text->setReadOnly(true);
  v->addWidget(new QLabel(QStringLiteral("Content Pool"), page));
  v->addWidget(contentSplitter_, 1);
  connect(contentSplitter_, &QSplitter::splitterMoved, this,
          [this] { panel21Height_ = contentSplitter_->sizes().value(0); });
  connect(tagSplitter_, &QSplitter::splitterMoved, this, [this] { tagListWidth_ = tagSplitter_->sizes().value(0); });
  setPanel21Height(panel21Height_);
  setTagListWidth(tagListWidth_);
  return page;
}

QWidget* ArticlePages::buildContentPoolPage() {
  auto* page = new QWidget;
  page->setObjectName("tsContentPool");
  auto* v = new QVBoxLayout(page);
  v->addWidget(new QLabel(QStringLiteral("Name"), page));
  v->addWidget(named(new QListWidget(page), "lbPoolNames"), 1);
  v->addWidget(new QLabel(QStringLiteral("Inhalt"), page));
  auto* text = named(new QPlainTextEdit(page), "memoPoolText");
  text->setReadOnly(true);
  v->addWidget(text, 1);
  return page;
}

// Page values are tab indices, and a hidden tab keeps its index, so setCurrentIndex(StandardPage)
// stays correct while other tabs are hidden.
void ArticlePages::setPageShown(Page page, bool shown) { setTabVisible(page, shown); }
bool ArticlePages::isPageShown(Page page) const { return isTabVisible(page); }

// findChildren searches every descendant by object name and hides each match, so a name used on
// both article pages is hidden on both.
void ArticlePages::hideUnofferedControls() {
  for (const char* name : {"cbMainPageStandard", "cbMainPageDetail", "cbVariant", "lblWeight", "edWeight",
                           "lblVatRate", "cbVatRate"})
    for (auto* w : findChildren<QWidget*>(name)) w->hide();
}

// Returns null until setArticlePages has supplied a detail page; until then setVatRates only
// stores the list.
QComboBox* ArticlePages::vatRateChooser() const { return detail_ ? detail_->vatRateChooser() : nullptr; }

// Signals are blocked while the box is cleared and refilled, so listeners see no index change.
// Each item's data is its list position. The old index is kept while it is still in range: index 2
// survives a refill with three rates, but with two rates the box stays on the first item that
// refilling selected.
void ArticlePages::setVatRates(const std::vector<std::string>& rates) {
  vatRates_ = rates;
  QComboBox* box = vatRateChooser();
  if (!box) return;
  const int current = box->currentIndex();
  const bool blocked = box->blockSignals(true);
  box->clear();
  for (size_t i = 0; i < rates.size(); ++i) box->addItem(toQString(rates[i]), static_cast<int>(i));
  if (current >= 0 && current < box->count()) box->setCurrentIndex(current);
  box->blockSignals(blocked);
}

int ArticlePages::panel21Height() const { return panel21Height_; }

// Gives the first pane the requested height and the rest of a 400-pixel total to the second pane,
// with at least 1 pixel. For example, 240 gives {240, 160} and 450 gives {450, 1}.
void ArticlePages::setPanel21Height(int height) {
  panel21Height_ = height;
  contentSplitter_->setSizes({height, std::max(1, 400 - height)});
}

int ArticlePages::tagListWidth() const { return tagListWidth_; }

// Uses the same scheme on a 600-pixel total, so 300 gives {300, 300}.
void ArticlePages::setTagListWidth(int width) {
  tagListWidth_ = width;
  tagSplitter_->setSizes({width, std::max(1, 600 - width)});
}

}  // namespace quarvel
