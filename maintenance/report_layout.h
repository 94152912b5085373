// The printed catalogue as pages: A4 portrait with 10 mm margins, the title on the first
// page, a path line per group, one block per article and the footer "gedruckt am:" /
// "Seite n" on every page. Positions are device pixels of the paint device the layout
// was made for (a printer, a PDF file, the preview), measured from the top left corner
// of the area inside the margins.
//
// Block heights: an article block is as high as its description plus its description
// text plus 5 mm; with a picture it is at least as high as the picture plus 5 mm. A block
// that does not fit on the rest of a page starts a new page; a block higher than a whole
// page continues its text on the next page.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "maintenance/report_data.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace quarvel {

// A4 portrait, 10 mm margins on all four sides.
void setUpReportPage(QPrinter& printer);

class CatalogueReportLayout {
 public:
  struct Band {
    enum class Kind { Title, GroupPath, Article, ArticleContinued };
    Kind kind = Kind::Article;
    QRectF rect;        // on its page, inside the margins
    int group = -1;     // index into the report's groups
    int article = -1;   // index into that group's articles
    int firstLine = 0;  // the text lines of the article shown in this band
    int lineCount = 0;
  };
  struct Page {
    std::vector<Band> bands;
  };

  // `device` gives the resolution and the font metrics; its page is the report's page.
  CatalogueReportLayout(const CatalogueReport& report, QPagedPaintDevice& device);

  const std::vector<Page>& pages() const { return pages_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  double pixelsPerMm() const { return pixelsPerMm_; }
  QRectF bodyRect() const { return body_; }
  QRectF footerRect() const { return footer_; }

  // The text lines of an article's description and description text after wrapping.
  const QStringList& descriptionLines(int group, int article) const;
  const QStringList& textLines(int group, int article) const;

  // Paints one page (0-based) with the footer; `printDate` follows "gedruckt am:".
  void paintPage(QPainter& painter, int page, const QString& printDate) const;

 private:
  struct ArticleMetrics {
    QStringList description;
    QStringList text;
    QImage picture;
    QSizeF pictureSize;  // in device pixels
  };
  void measure(QPagedPaintDevice& device);
  void paginate();
  double mm(double millimetres) const { return millimetres * pixelsPerMm_; }
  double articleHeight(const ArticleMetrics& a, int lines, bool head, bool last) const;
  void paintArticle(QPainter& painter, const Band& band) const;

  const CatalogueReport& report_;
  double pixelsPerMm_ = 0;
  QRectF body_;
  QRectF footer_;
  QFont titleFont_, sloganFont_, groupFont_, numberFont_, descriptionFont_, textFont_, footerFont_;
  double titleHeight_ = 0, groupHeight_ = 0, descriptionLineHeight_ = 0, textLineHeight_ = 0;
  double textLeft_ = 0, textWidth_ = 0, priceRight_ = 0;
  std::vector<std::vector<ArticleMetrics>> articles_;
  std::vector<Page> pages_;
};

// Lays the report out for the printer and prints every page. False when the printer
// cannot be started (the painter does not begin); `error` then says why in German.
bool printCatalogueReport(QPrinter& printer, const CatalogueReport& report, QString* error = nullptr,
                          int* pagesPrinted = nullptr);

// The date after "gedruckt am:", e.g. "11.12.2026".
QString reportPrintDate();

}  // namespace quarvel
