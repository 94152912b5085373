#include "app/article_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/qt_text.h"

namespace quarvel {

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.2);
  l->setFont(f);
  l->setObjectName("lblHeading");
  return l;
}

template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

ArticlePages::ArticlePages(QWidget* parent) : QTabWidget(parent) {
  setObjectName("PageControl1");
  addTab(buildStandardPage(), QStringLiteral("&Standard"));
  addTab(buildDetailPage(), QStringLiteral("De&tail"));
  addTab(buildListPage(), QStringLiteral("Li&ste"));
  addTab(buildContentAssignPage(), QStringLiteral("&Content zuordnen"));
  addTab(buildContentPoolPage(), QStringLiteral("Content &Pool"));
}

QWidget* ArticlePages::buildStandardPage() {
  auto* page = new QWidget;
  page->setObjectName("tsStandard");
  auto* v = new QVBoxLayout(page);
  v->addWidget(heading(QStringLiteral("Katalog Standardansicht"), page));
  auto* grid = named(new QScrollArea(page), "StandardGrid");
  grid->setWidgetResizable(true);
  auto* panels = new QWidget(grid);
  panels->setObjectName("StandardPanels");
  auto* pv = new QVBoxLayout(panels);
  // The panel template: one article per panel, three visible rows.
  pv->addWidget(named(new QCheckBox(QStringLiteral("Auf Hauptseite"), panels), "cbMainPageStandard"));
  pv->addStretch(1);
  grid->setWidget(panels);
  v->addWidget(grid, 1);
  return page;
}

QWidget* ArticlePages::buildDetailPage() {
  auto* page = new QWidget;
  page->setObjectName("tsDetail");
  auto* v = new QVBoxLayout(page);
  v->addWidget(heading(QStringLiteral("Katalog Artikeldetails"), page));
  auto* body = new QWidget(page);
  body->setObjectName("DetailFields");
  auto* grid = new QGridLayout(body);

  auto* fields = new QGridLayout;
  int row = 0;
  auto addField = [&](const QString& caption, QWidget* field) {
    fields->addWidget(new QLabel(caption, body), row, 0, Qt::AlignTop);
    fields->addWidget(field, row, 1);
    ++row;
  };
  addField(QStringLiteral("Artikelnummer:"), named(new QLineEdit(body), "edItemNumber"));
  addField(QStringLiteral("Produktname:"), named(new QLineEdit(body), "edItemDescription"));
  auto* text = named(new QPlainTextEdit(body), "memoItemText");
  text->setMaximumHeight(90);
  addField(QStringLiteral("Beschreibung:"), text);
  addField(QStringLiteral("Preis:"), named(new QLineEdit(body), "edPrice"));
  auto* weightLabel = named(new QLabel(QStringLiteral("Gewicht:"), body), "lblWeight");
  fields->addWidget(weightLabel, row, 0);
  fields->addWidget(named(new QLineEdit(body), "edWeight"), row++, 1);
  auto* vatLabel = named(new QLabel(QStringLiteral("UST-Satz:"), body), "lblVatRate");
  cbVatRate_ = named(new QComboBox(body), "cbVatRate");
  fields->addWidget(vatLabel, row, 0);
  fields->addWidget(cbVatRate_, row++, 1);
  grid->addLayout(fields, 0, 0);

  auto* picture = named(new QLabel(body), "imgMediumPicture");
  picture->setFixedSize(180, 180);
  picture->setAutoFillBackground(true);
  QPalette grey = picture->palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  picture->setPalette(grey);
  grid->addWidget(picture, 0, 1, Qt::AlignTop);

  auto* scales = new QGroupBox(QStringLiteral("Staffelpreise"), body);
  auto* sg = new QGridLayout(scales);
  for (int n = 1; n <= 2; ++n) {
    sg->addWidget(new QLabel(QStringLiteral("ab Menge:"), scales), n - 1, 0);
    sg->addWidget(named(new QLineEdit(scales), n == 1 ? "edGraduateQty1" : "edGraduateQty2"), n - 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("Preis:"), scales), n - 1, 2);
    sg->addWidget(named(new QLineEdit(scales), n == 1 ? "edGraduatePriceScale1" : "edGraduatePriceScale2"), n - 1, 3);
  }
  auto* attributes = new QGroupBox(QStringLiteral("Attribute"), body);
  auto* ag = new QVBoxLayout(attributes);
  for (const char* name : {"cbAttribute1", "cbAttribute2", "cbAttribute3"}) ag->addWidget(named(new QComboBox(attributes), name));
  auto* options = new QGroupBox(QStringLiteral("Optionen"), body);
  auto* og = new QVBoxLayout(options);
  og->addWidget(named(new QCheckBox(QStringLiteral("Aktiv"), options), "cbIsActive"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Markiert"), options), "cbIsMarked"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Auf Hauptseite"), options), "cbMainPageDetail"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Texteingabe"), options), "cbIsTextInput"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Detailseite erzeugen"), options), "cbHasDetail"));
  og->addWidget(named(new QCheckBox(QStringLiteral("Variante"), options), "cbVariant"));
  auto* middle = new QHBoxLayout;
  middle->addWidget(scales);
  middle->addWidget(attributes);
  middle->addWidget(options);
  grid->addLayout(middle, 1, 0, 1, 2);

  auto* detail = new QGroupBox(QStringLiteral("Detailseite"), body);
  auto* dv = new QVBoxLayout(detail);
  dv->addWidget(new QLabel(QStringLiteral("Kurzbeschreibungstext"), detail));
  dv->addWidget(named(new QPlainTextEdit(detail), "memoDetailText1"));
  dv->addWidget(new QLabel(QStringLiteral("Auführlicher Beschreibungstext"), detail));
  dv->addWidget(named(new QPlainTextEdit(detail), "memoDetailText2"));
  grid->addWidget(detail, 2, 0, 1, 2);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  // Bound to the article table by the article editing code.
  body->setEnabled(false);
  // Scrolls in a small window instead of forcing the window's height.
  auto* scroll = named(new QScrollArea(page), "DetailScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  v->addWidget(scroll, 1);
  return page;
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

void ArticlePages::setPageShown(Page page, bool shown) { setTabVisible(page, shown); }
bool ArticlePages::isPageShown(Page page) const { return isTabVisible(page); }

void ArticlePages::hideUnofferedControls() {
  for (const char* name : {"cbMainPageStandard", "cbMainPageDetail", "cbVariant", "lblWeight", "edWeight",
                           "lblVatRate", "cbVatRate"})
    if (auto* w = findChild<QWidget*>(name)) w->hide();
}

void ArticlePages::setVatRates(const std::vector<std::string>& rates) {
  const int current = cbVatRate_->currentIndex();
  cbVatRate_->clear();
  for (size_t i = 0; i < rates.size(); ++i) cbVatRate_->addItem(toQString(rates[i]), static_cast<int>(i));
  if (current >= 0 && current < cbVatRate_->count()) cbVatRate_->setCurrentIndex(current);
}

int ArticlePages::panel21Height() const { return panel21Height_; }

void ArticlePages::setPanel21Height(int height) {
  panel21Height_ = height;
  contentSplitter_->setSizes({height, std::max(1, 400 - height)});
}

int ArticlePages::tagListWidth() const { return tagListWidth_; }

void ArticlePages::setTagListWidth(int width) {
  tagListWidth_ = width;
  tagSplitter_->setSizes({width, std::max(1, 600 - width)});
}

}  // namespace quarvel
