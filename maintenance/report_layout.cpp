/*
 * Builds and paints the pages of the catalogue. The CatalogueReportLayout constructor first
 * measures against the device: fonts, body and footer areas, wrapped description and text lines,
 * and picture sizes per article. It then paginates into pages of bands. Measuring must come first,
 * because paginate reads the heights and line lists that measure fills. paintPage draws one page's
 * bands and its footer from these stored values and reads pictures only at that point. Printing
 * and preview each build a layout for their own device and paint every page in turn, starting a
 * new printer page before each page but the first.
 */
#include "maintenance/report_layout.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Column layout across the 190 mm between the margins.
constexpr double NumberColumnMm = 30;
constexpr double PriceColumnMm = 32;
// The picture column is kept at the right edge only when some article has a picture. PictureMaxMm
// caps both sides of a picture, so at least 5 mm stay free between the price and the picture.
constexpr double PictureColumnMm = 33;
constexpr double PictureMaxMm = 28;
// The 5 mm of an article block beyond its texts: above and below them.
constexpr double BlockTopMm = 1.5;
// This is the full extra height of an article's final part, the 1.5 mm above its text included. A
// part cut off at the end of a page gets only BlockTopMm, so its text runs down to the page
// bottom.
constexpr double BlockGapMm = 5;
constexpr double GroupGapAboveMm = 3;
constexpr double GroupGapBelowMm = 1.5;
constexpr double TitleGapMm = 6;

// The SansSerif style hint lets Qt substitute another sans-serif font when DejaVu Sans is not
// installed.
QFont reportFont(double points, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Wraps the text to `width`; paragraphs at line ends, empty paragraphs keep their line.
QStringList wrapText(const QString& text, const QFont& font, QPaintDevice* device, double width) {
  QStringList lines;
  if (text.isEmpty()) return lines;
  QString flat = text;
  // Line ends are normalised before splitting. For example, "a\r\n\r\nb" becomes the paragraphs
  // "a", "" and "b", which give the lines "a", an empty line and "b".
  flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Trailing line ends of a memo would only add blank lines.
  while (flat.endsWith(QLatin1Char('\n'))) flat.chop(1);
  for (const QString& paragraph : flat.split(QLatin1Char('\n'))) {
    // The line "/-/" only divides the short from the long description in the shop.
    if (paragraph.trimmed().isEmpty() || paragraph == QStringLiteral("/-/")) {
      // An empty entry keeps a blank line of full text-line height.
      lines << QString();
      continue;
    }
    // The layout breaks each paragraph at word boundaries for `width` in the device's pixels.
    // Trimming removes the blank a break leaves at a line's start or end.
    QTextLayout layout(paragraph, font, device);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace

// Called before every layout, so that the printer's width() and height() are the 190 × 277 mm
// inside the margins that the column constants assume.
void setUpReportPage(QPrinter& printer) {
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter));
  printer.setDocName(QStringLiteral("Katalog drucken"));
}

// Taken once per run and passed to every page, so all footers of one print show the same date.
QString reportPrintDate() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }

CatalogueReportLayout::CatalogueReportLayout(const CatalogueReport& report, QPagedPaintDevice& device)
    : report_(report) {
  measure(device);
  paginate();
}

void CatalogueReportLayout::measure(QPagedPaintDevice& device) {
  // Every mm() call below depends on this value. At 1200 dpi, for example, one millimetre is 47.24
  // pixels.
  pixelsPerMm_ = device.logicalDpiY() / 25.4;
  titleFont_ = reportFont(12, true);
  sloganFont_ = reportFont(10);
  groupFont_ = reportFont(10, true);
  numberFont_ = reportFont(9);
  descriptionFont_ = reportFont(9, true);
  textFont_ = reportFont(8);
  footerFont_ = reportFont(8);

  const QFontMetricsF footerMetrics(footerFont_, &device);
  const double width = device.width();
  const double height = device.height();
  // The footer is one line of footer text plus 3 mm; the body is the rest of the page, and
  // paginate fills pages only down to the body's bottom.
  const double footerHeight = footerMetrics.lineSpacing() + mm(3);
  body_ = QRectF(0, 0, width, height - footerHeight);
  footer_ = QRectF(0, height - footerHeight, width, footerHeight);

  titleHeight_ = 0;
  // The title band exists only when a shop name or slogan is set. A titleHeight_ of 0 makes
  // paginate leave the Title band out.
  if (!report_.shopName.empty() || !report_.slogan.empty())
    titleHeight_ = QFontMetricsF(titleFont_, &device).lineSpacing() +
                   QFontMetricsF(sloganFont_, &device).lineSpacing() + mm(TitleGapMm);
  groupHeight_ = mm(GroupGapAboveMm) + QFontMetricsF(groupFont_, &device).lineSpacing() + mm(GroupGapBelowMm);
  descriptionLineHeight_ = QFontMetricsF(descriptionFont_, &device).lineSpacing();
  textLineHeight_ = QFontMetricsF(textFont_, &device).lineSpacing();

  bool anyPicture = false;
  for (const auto& group : report_.groups)
    for (const auto& article : group.articles) anyPicture = anyPicture || !article.picturePath.empty();
  // Prices line up at the same place on every page; the picture column only when needed.
  priceRight_ = width - (anyPicture ? mm(PictureColumnMm) : 0);
  textLeft_ = mm(NumberColumnMm);
  const double descriptionWidth = std::max(mm(20), priceRight_ - mm(PriceColumnMm) - textLeft_);
  textWidth_ = std::max(mm(20), priceRight_ - textLeft_);

  articles_.clear();
  articles_.reserve(report_.groups.size());
  for (const auto& group : report_.groups) {
    auto& metrics = articles_.emplace_back();
    metrics.reserve(group.articles.size());
    for (const auto& article : group.articles) {
      ArticleMetrics& a = metrics.emplace_back();
      a.description = wrapText(toQString(article.description), descriptionFont_, &device, descriptionWidth);
      // An article without a description still gets one empty description line, so its head keeps
      // the row for the item number and the price.
      if (a.description.isEmpty()) a.description << QString();
      a.text = wrapText(toQString(article.text), textFont_, &device, textWidth_);
      if (article.picturePath.empty()) continue;
      // Only the size now; the picture is read when its page is painted.
      QImageReader reader(QString::fromStdString(article.picturePath));
      const QSize pixels = reader.size();
      // When the picture's size cannot be read, the size stays empty. No room is reserved for it
      // and paintArticle leaves it out.
      if (!pixels.isValid() || pixels.isEmpty()) continue;
      // Screen size (96 dpi), made smaller to fit the picture column.
      QSizeF size(pixels.width() * 25.4 / 96, pixels.height() * 25.4 / 96);
      const double scale = std::min({1.0, PictureMaxMm / size.width(), PictureMaxMm / size.height()});
      a.pictureSize = QSizeF(mm(size.width() * scale), mm(size.height() * scale));
    }
  }
}

// Example: 2 description lines of 4 mm plus 3 text lines of 3.5 mm make 18.5 mm. With a 21 mm
// picture the head part becomes 21 mm, plus 5 mm as the last part, so 26 mm in all.
double CatalogueReportLayout::articleHeight(const ArticleMetrics& a, int lines, bool head, bool last) const {
  double content = lines * textLineHeight_;
  if (head) content = std::max(content + a.description.size() * descriptionLineHeight_, a.pictureSize.height());
  return content + (last ? mm(BlockGapMm) : mm(BlockTopMm));
}

void CatalogueReportLayout::paginate() {
  pages_.clear();
  // The first page exists before anything is placed, so even an empty report has one page, with
  // its footer only.
  pages_.emplace_back();
  double y = 0;
  const double bottom = body_.height();
  auto newPage = [&] {
    pages_.emplace_back();
    y = 0;
  };
  auto place = [&](Band::Kind kind, double height, int group = -1, int article = -1, int firstLine = 0,
                   int lineCount = 0) {
    Band band;
    band.kind = kind;
    band.group = group;
    band.article = article;
    band.firstLine = firstLine;
    band.lineCount = lineCount;
    // y is measured from the top of the body, so band rectangles never reach into the footer.
    band.rect = QRectF(0, y, body_.width(), height);
    pages_.back().bands.push_back(band);
    y += height;
  };

  if (titleHeight_ > 0) place(Band::Kind::Title, titleHeight_);
  for (int g = 0; g < static_cast<int>(report_.groups.size()); ++g) {
    const auto& metrics = articles_[static_cast<size_t>(g)];
    // The path line stays with the first block of its group.
    double need = groupHeight_;
    // Capping the first block at one page stops an oversized first block from pushing its group
    // onto a fresh page again and again. The test y > 0 keeps a page that is still empty from
    // being skipped.
    if (!metrics.empty())
      need += std::min(articleHeight(metrics[0], metrics[0].text.size(), true, true), bottom - groupHeight_);
    if (y > 0 && y + need > bottom) newPage();
    place(Band::Kind::GroupPath, groupHeight_, g);

    for (int i = 0; i < static_cast<int>(metrics.size()); ++i) {
      const ArticleMetrics& a = metrics[static_cast<size_t>(i)];
      int first = 0;
      int remaining = static_cast<int>(a.text.size());
      bool head = true;
      while (true) {
        const Band::Kind kind = head ? Band::Kind::Article : Band::Kind::ArticleContinued;
        const double whole = articleHeight(a, remaining, head, true);
        if (y + whole <= bottom) {
          place(kind, whole, g, i, first, remaining);
          break;
        }
        // A block that fits on an empty page is moved whole to the next page instead of being
        // split.
        if (y > 0 && whole <= bottom) {
          newPage();
          continue;
        }
        // Higher than what is left of the page: as many text lines as fit, the rest
        // continues on the next page.
        const double room = bottom - y - mm(BlockTopMm) - (head ? a.description.size() * descriptionLineHeight_ : 0);
        int fit = room > 0 ? static_cast<int>(std::floor(room / textLineHeight_)) : 0;
        if (head && a.pictureSize.height() + mm(BlockTopMm) > bottom - y) fit = 0;
        // At least one text line is held back for the final part, so that part carries the 5 mm
        // gap and the hairline.
        fit = std::min(fit, remaining - 1);
        if (fit <= 0) {
          if (y > 0) {
            newPage();
            continue;
          }
          // A page too small for even one line: place what there is and go on.
          if (remaining <= 1) {
            place(kind, whole, g, i, first, remaining);
            break;
          }
          fit = 1;
        }
        // The cut-off part gets only the top gap. The rest goes on as an ArticleContinued band on
        // a fresh page, without the description, number, price or picture.
        place(kind, articleHeight(a, fit, head, false), g, i, first, fit);
        first += fit;
        remaining -= fit;
        head = false;
        newPage();
      }
    }
  }
}

const QStringList& CatalogueReportLayout::descriptionLines(int group, int article) const {
  return articles_[static_cast<size_t>(group)][static_cast<size_t>(article)].description;
}

const QStringList& CatalogueReportLayout::textLines(int group, int article) const {
  return articles_[static_cast<size_t>(group)][static_cast<size_t>(article)].text;
}

// save and restore hand the caller's pen, font and render hints back unchanged. Bands are painted
// in the order paginate placed them.
void CatalogueReportLayout::paintPage(QPainter& painter, int page, const QString& printDate) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QColor ink(30, 30, 30);
  for (const Band& band : pages_[static_cast<size_t>(page)].bands) {
    switch (band.kind) {
      case Band::Kind::Title: {
        painter.setPen(ink);
        painter.setFont(titleFont_);
        // The shop name fills one title line and the slogan sits directly below it; the TitleGapMm
        // under them stays empty.
        const double nameHeight = QFontMetricsF(titleFont_, painter.device()).lineSpacing();
        painter.drawText(QRectF(band.rect.left(), band.rect.top(), band.rect.width(), nameHeight),
                         Qt::AlignHCenter | Qt::AlignTop, toQString(report_.shopName));
        painter.setFont(sloganFont_);
        painter.drawText(QRectF(band.rect.left(), band.rect.top() + nameHeight, band.rect.width(),
                                QFontMetricsF(sloganFont_, painter.device()).lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop, toQString(report_.slogan));
        break;
      }
      case Band::Kind::GroupPath: {
        const double top = band.rect.top() + mm(GroupGapAboveMm);
        // This recovers the group font's line spacing from the band height. The rule drawn 0.5 mm
        // under it lies inside the lower gap.
        const double lineHeight = band.rect.height() - mm(GroupGapAboveMm) - mm(GroupGapBelowMm);
        painter.setPen(QColor(20, 50, 100));
        painter.setFont(groupFont_);
        painter.drawText(QRectF(0, top, band.rect.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         toQString(report_.groups[static_cast<size_t>(band.group)].path));
        painter.setPen(QPen(QColor(20, 50, 100), mm(0.3)));
        painter.drawLine(QPointF(0, top + lineHeight + mm(0.5)), QPointF(band.rect.width(), top + lineHeight + mm(0.5)));
        break;
      }
      case Band::Kind::Article:
      case Band::Kind::ArticleContinued:
        paintArticle(painter, band);
        break;
    }
  }

  // Footer: date left, page number right, under a thin line.
  painter.setPen(QPen(QColor(150, 150, 150), mm(0.2)));
  // The rule sits 1.5 mm into the footer area, and the footer text starts 0.5 mm below it.
  const double lineY = footer_.top() + mm(1.5);
  painter.drawLine(QPointF(0, lineY), QPointF(footer_.width(), lineY));
  painter.setPen(ink);
  painter.setFont(footerFont_);
  const QRectF textRect(0, lineY + mm(0.5), footer_.width(), footer_.bottom() - lineY - mm(0.5));
  // Both texts share one rectangle; left and right alignment put the date and the page number on
  // the same row.
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("gedruckt am: ") + printDate);
  painter.drawText(textRect, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Seite ") + QString::number(page + 1));
  painter.restore();
}

void CatalogueReportLayout::paintArticle(QPainter& painter, const Band& band) const {
  const ReportArticle& article =
      report_.groups[static_cast<size_t>(band.group)].articles[static_cast<size_t>(band.article)];
  const ArticleMetrics& a = articles_[static_cast<size_t>(band.group)][static_cast<size_t>(band.article)];
  // Continued parts start straight with their text lines below the top gap, since only the head
  // part draws the description row.
  double y = band.rect.top() + mm(BlockTopMm);
  const bool head = band.kind == Band::Kind::Article;
  if (head) {
    painter.setPen(QColor(30, 30, 30));
    painter.setFont(numberFont_);
    // The number column stops 2 mm short of textLeft_, so a long item number is clipped before it
    // reaches the description.
    painter.drawText(QRectF(0, y, textLeft_ - mm(2), descriptionLineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                     toQString(article.itemNumber));
    painter.setFont(descriptionFont_);
    // The price is right-aligned in its 32 mm column ending at priceRight_, on the row of the
    // first description line.
    painter.drawText(QRectF(priceRight_ - mm(PriceColumnMm), y, mm(PriceColumnMm), descriptionLineHeight_),
                     Qt::AlignRight | Qt::AlignVCenter, toQString(article.price));
    const double top = y;
    for (const QString& line : a.description) {
      painter.drawText(QRectF(textLeft_, y, textWidth_, descriptionLineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                       line);
      y += descriptionLineHeight_;
    }
    if (!a.pictureSize.isEmpty()) {
      QImageReader reader(QString::fromStdString(article.picturePath));
      // setAutoTransform applies the orientation stored in the image file. The picture is drawn
      // right-aligned at the top of the head, next to the first description line.
      reader.setAutoTransform(true);
      const QImage picture = reader.read();
      // A picture that cannot be read is left out like a missing one.
      if (!picture.isNull())
        painter.drawImage(QRectF(QPointF(body_.width() - a.pictureSize.width(), top),
                                 a.pictureSize),
                          picture);
    }
  }
  painter.setPen(QColor(70, 70, 70));
  painter.setFont(textFont_);
  for (int i = band.firstLine; i < band.firstLine + band.lineCount; ++i) {
    painter.drawText(QRectF(textLeft_, y, textWidth_, textLineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                     a.text[i]);
    y += textLineHeight_;
  }
  // A hairline between the blocks, in the gap under the last part.
  if (band.firstLine + band.lineCount == a.text.size()) {
    const double lineY = band.rect.bottom() - mm(1.5);
    painter.setPen(QPen(QColor(215, 215, 215), mm(0.15)));
    painter.drawLine(QPointF(0, lineY), QPointF(body_.width(), lineY));
  }
}

bool printCatalogueReport(QPrinter& printer, const CatalogueReport& report, QString* error, int* pagesPrinted) {
  // The output format decides whether the error message names the file or the printer.
  const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
  const auto fail = [&] {
    if (error) {
      *error = pdf ? QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(printer.outputFileName())
                   : QStringLiteral("Der Drucker \"%1\" kann nicht gestartet werden.").arg(printer.printerName());
    }
    return false;
  };
  // A file that cannot be written is found before the painter tries it (Qt would warn
  // on stderr besides our message).
  if (pdf && !QFile(printer.outputFileName()).open(QIODevice::WriteOnly)) return fail();
  // The caller has already set the report page on the printer, so the layout measures the A4 body.
  const CatalogueReportLayout layout(report, printer);
  QPainter painter;
  // begin fails when the printer or the PDF output cannot be started; fail then fills `error`.
  if (!painter.begin(&printer)) return fail();
  const QString date = reportPrintDate();
  for (int page = 0; page < layout.pageCount(); ++page) {
    if (page > 0) printer.newPage();
    layout.paintPage(painter, page, date);
  }
  painter.end();
  // The page count is written only after every page has been painted.
  if (pagesPrinted) *pagesPrinted = layout.pageCount();
  return true;
}

}  // namespace quarvel
