// The printed catalogue as a reader gets it: rendered to PDF by the report code and read
// back with poppler (texts and their order, word positions, a page picture), and the
// same report written by quarvel-cli print.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/gui_fixture.h"
#include "catalogue/shop_settings.h"
#include "core/ini_file.h"
#include "maintenance/report_layout.h"
#include "print_fixture.h"
#include "print_pdf_reader.h"

namespace quarvel::test {
namespace {

// Lines of a page, trimmed, without the empty ones.
std::vector<std::string> lines(const std::string& page) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    std::string line = page.substr(start, end - start);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(" \r") + 1);
    if (!line.empty()) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// Index of the first line at or after `from` that contains `text`; -1 when none does.
int lineWith(const std::vector<std::string>& page, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(page.size()); ++i)
    if (page[static_cast<size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class PrintPdfTest : public PrintCatalogueTest {
 protected:
  void SetUp() override {
    ensureGuiApplication();
    PrintCatalogueTest::SetUp();
  }

  std::string render(const ReportOptions& options = {}) {
    const CatalogueReport report = read(options);
    const std::string pdf = dir.path() + "katalog.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    setUpReportPage(printer);
    QString error;
    int pages = 0;
    EXPECT_TRUE(printCatalogueReport(printer, report, &error, &pages)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), pages);
    return pdf;
  }

  // A medium picture of one colour, as the picture pipeline leaves them (JPEG).
  void writePicture(const std::string& name, int width, int height, QColor colour = QColor(220, 20, 20)) {
    makeFolders(mediumFolder());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(mediumFolder() + name), "JPEG", 95));
  }
};

const std::string Today = reportPrintDate().toStdString();

TEST_F(PrintPdfTest, TitlePathLinesAndArticleRowsReadInTreeOrder) {
  addArticle(accessories, "Z-1", "Kabel", 3.2);
  addArticle(laser, "L-1", "Farblaser", 12.5, "Zeile eins\r\nZeile zwei");
  addArticle(monitors, "M-1", "Bildschirm", 149);
  addArticle(printers, "D-1", "Tintendrucker", 99);
  const std::string pdf = render();
  const auto pages = pdfPageTexts(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const auto page = lines(pages[0]);

  // The title, then the groups depth first, siblings by Sequence, each with its articles.
  int at = 0;
  for (const char* expected :
       {"Druckerei M\xC3\xBCller", "Alles rund ums B\xC3\xBCro", "Computer", "Computer/Drucker", "D-1",
        "Computer/Drucker/Laser", "L-1", "Zeile eins", "Zeile zwei", "Computer/Monitore", "M-1",
        "Zubeh\xC3\xB6r", "Z-1"}) {
    const int found = lineWith(page, expected, at);
    ASSERT_GE(found, at) << expected << " missing or out of order in\n" << pages[0];
    at = found + 1;
  }
  EXPECT_EQ(page[2], "Computer");  // the group without articles still has its path line
  const std::string& laserRow = page[static_cast<size_t>(lineWith(page, "L-1"))];
  EXPECT_TRUE(startsWith(laserRow, "L-1")) << laserRow;
  EXPECT_NE(laserRow.find("Farblaser"), std::string::npos) << laserRow;
  EXPECT_TRUE(endsWith(laserRow, "EUR 12,50")) << laserRow;
  EXPECT_EQ(lineWith(page, "EUR 3,20"), lineWith(page, "Z-1"));

  // The footer is the page's last line.
  EXPECT_TRUE(startsWith(page.back(), "gedruckt am: " + Today)) << page.back();
  EXPECT_TRUE(endsWith(page.back(), "Seite 1")) << page.back();

  // Title centred; prices right-aligned at the right margin (no picture column here).
  const auto words = pdfWords(pdf);
  const PdfWord first = findWord(words, "Druckerei"), last = findWord(words, "M\xC3\xBCller");
  EXPECT_NEAR((first.left + last.right) / 2, 210 * PointsPerMm / 2, 2);
  for (const char* price : {"12,50", "99,00", "149,00", "3,20"})
    EXPECT_NEAR(findWord(words, price).right, 200 * PointsPerMm, 1.5) << price;
  EXPECT_NEAR(findWord(words, "L-1").left, 10 * PointsPerMm, 1);
}

TEST_F(PrintPdfTest, CurrentGroupPrintsWithoutItsSubGroups) {
  addArticle(printers, "D-1", "Tintendrucker", 99);
  addArticle(laser, "L-1", "Laserdrucker", 199);
  addArticle(monitors, "M-1", "Bildschirm", 149);
  ReportOptions options;
  options.range = ReportOptions::Range::CurrentGroup;
  options.currentGroup = printers;
  const auto pages = pdfPageTexts(render(options));
  ASSERT_EQ(pages.size(), 1u);
  const std::string& text = pages[0];
  EXPECT_NE(text.find("Computer/Drucker"), std::string::npos);
  EXPECT_NE(text.find("D-1"), std::string::npos);
  for (const char* absent : {"Laser", "L-1", "Monitore", "M-1", "Zubeh"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " printed in\n" << text;
}

// A block is as high as its description and text plus 5 mm. Line spacings are measured
// on the page itself, so the check does not depend on the font's metrics.
TEST_F(PrintPdfTest, BlockHeightsAreTheTextsPlusFiveMillimetres) {
  // Wide letters, so the 60 characters of a description take two lines.
  std::string longDescription = "WWWW1";
  for (int i = 2; i <= 10; ++i) longDescription += (i < 10 ? " WWWW" : " WWW") + std::to_string(i);
  writePicture("hoch.jpg", 100, 400);
  addArticle(laser, "A-1", "Kurz", 1, "", "", 1);
  addArticle(laser, "A-2", "Kurz", 2, "eins\r\nzwei\r\ndrei", "", 2);
  addArticle(laser, "A-3", longDescription, 3, "", "", 3);
  addArticle(laser, "A-4", "Mit Bild", 4, "", "hoch.jpg", 4);
  addArticle(laser, "A-5", "Kurz", 5, "", "", 5);
  ReportOptions options;
  options.range = ReportOptions::Range::CurrentGroup;
  options.currentGroup = laser;
  options.printPictures = false;

  auto top = [](const std::vector<PdfWord>& words, const std::string& text) {
    const PdfWord w = findWord(words, text);
    EXPECT_EQ(w.page, 1) << text;
    return w.top;
  };
  const auto words = pdfWords(render(options));
  const double textLine = (top(words, "drei") - top(words, "eins")) / 2;
  EXPECT_NEAR(top(words, "zwei") - top(words, "eins"), textLine, 0.1);
  // The second line of the long description starts with the first word lower down.
  double descriptionLine = 0;
  for (const PdfWord& w : words)
    if (startsWith(w.text, "WWW") && w.top > top(words, "WWWW1") + 1) {
      descriptionLine = w.top - top(words, "WWWW1");
      break;
    }
  ASSERT_GT(descriptionLine, textLine);
  const double gap = 5 * PointsPerMm;
  EXPECT_NEAR(top(words, "A-2") - top(words, "A-1"), descriptionLine + gap, 0.3);
  EXPECT_NEAR(top(words, "A-3") - top(words, "A-2"), descriptionLine + 3 * textLine + gap, 0.3);
  EXPECT_NEAR(top(words, "A-4") - top(words, "A-3"), 2 * descriptionLine + gap, 0.3);
  // Pictures off: the picture takes no room.
  EXPECT_NEAR(top(words, "A-5") - top(words, "A-4"), descriptionLine + gap, 0.3);

  // Pictures on: the block is at least as high as the picture (28 mm high here).
  options.printPictures = true;
  const auto withPicture = pdfWords(render(options));
  EXPECT_GE(top(withPicture, "A-5") - top(withPicture, "A-4"), 28 * PointsPerMm);
  EXPECT_NEAR(top(withPicture, "A-2") - top(withPicture, "A-1"), descriptionLine + gap, 0.3);
}

// 300 articles over many pages: every page has its footer with the right number, no
// article is lost or printed twice at a page break, a text longer than a page goes on
// over the next one, and nothing runs into the footer.
TEST_F(PrintPdfTest, ThreeHundredArticlesHaveTheFooterOnEveryPage) {
  writePicture("p.jpg", 180, 120);
  const long long groups[] = {computer, printers, laser, monitors, accessories};
  std::string longText;
  for (int i = 1; i <= 150; ++i) longText += (i > 1 ? "\r\n" : "") + std::string("Absatz") + std::to_string(1000 + i);
  std::vector<std::string> expected;  // article numbers in print order
  for (int g = 0; g < 5; ++g)
    for (int i = 0; i < 60; ++i) {
      const int n = g * 60 + i + 1;
      const std::string number = "K" + std::to_string(1000 + n);
      std::string text;
      for (int l = 0; l < n % 5; ++l) text += (l ? "\r\n" : "") + std::string("Eigenschaft ") + std::to_string(l + 1);
      if (n == 137) text = longText;
      addArticle(groups[g], number, "Artikel " + std::to_string(n), n * 1.25, text, n % 7 == 0 ? "p.jpg" : "", i);
      expected.push_back(number);
    }
  const std::string pdf = render();
  const auto pages = pdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 15u);

  const auto words = pdfWords(pdf);
  std::vector<std::string> printed, paragraphs;
  for (const PdfWord& w : words) {
    if (startsWith(w.text, "K1")) printed.push_back(w.text);
    if (startsWith(w.text, "Absatz")) paragraphs.push_back(w.text);
  }
  EXPECT_EQ(printed, expected);
  ASSERT_EQ(paragraphs.size(), 150u);
  EXPECT_TRUE(std::is_sorted(paragraphs.begin(), paragraphs.end()));
  EXPECT_LT(findWord(words, "Absatz1001").page, findWord(words, "Absatz1150").page);

  for (size_t p = 0; p < pages.size(); ++p) {
    const auto page = lines(pages[p]);
    ASSERT_FALSE(page.empty());
    const std::string number = "Seite " + std::to_string(p + 1);
    EXPECT_TRUE(startsWith(page.back(), "gedruckt am: " + Today)) << "page " << p + 1 << ": " << page.back();
    EXPECT_TRUE(endsWith(page.back(), number)) << "page " << p + 1 << ": " << page.back();
    EXPECT_EQ(pages[p].find("Seite "), pages[p].rfind("Seite ")) << "page " << p + 1;
  }
  std::map<int, double> footerTop;
  for (const PdfWord& w : words)
    if (w.text == "gedruckt") footerTop[w.page] = w.top;
  ASSERT_EQ(footerTop.size(), pages.size());
  for (const auto& [page, top] : footerTop) {
    EXPECT_GT(top, 280 * PointsPerMm) << "page " << page;
    EXPECT_LT(top, 287 * PointsPerMm) << "page " << page;  // inside the bottom margin's edge
  }
  for (const PdfWord& w : words) {
    const double top = footerTop[w.page];
    if (std::abs(w.top - top) < 1) continue;  // the footer line itself
    EXPECT_LT(w.bottom, top - 1) << w.text << " on page " << w.page << " runs into the footer";
  }
}

TEST_F(PrintPdfTest, PageIsA4WithThePictureAtTheRightEdge) {
  writePicture("rot.jpg", 180, 120);
  addArticle(laser, "R-1", "Roter Drucker", 12.5, "Ein Drucker in Rot.\r\nMit Kabel.", "rot.jpg", 1);
  addArticle(laser, "R-2", "Ohne Bild", 20, "", "", 2);
  ReportOptions options;
  options.range = ReportOptions::Range::CurrentGroup;
  options.currentGroup = laser;
  const std::string pdf = render(options);

  constexpr int Dpi = 50;
  const QImage page = pdfPageImage(pdf, 1, Dpi);
  QDir().mkpath(QStringLiteral(QUARVEL_BINARY_DIR "/screenshots"));
  page.save(QStringLiteral(QUARVEL_BINARY_DIR "/screenshots/print_page_50dpi.png"));
  // A4 at 50 dpi: 413.4 x 584.6 pixels.
  EXPECT_NEAR(page.width(), 413.4, 1);
  EXPECT_NEAR(page.height(), 584.6, 1);

  // The red picture's pixels.
  QRect red;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 80 && c.blue() < 80) red |= QRect(x, y, 1, 1);
    }
  ASSERT_FALSE(red.isEmpty());
  const double pxPerMm = Dpi / 25.4;
  EXPECT_NEAR(red.right() + 1, 200 * pxPerMm, 2);  // at the right margin
  EXPECT_NEAR(red.width(), 28 * pxPerMm, 2);       // 180 x 120 at screen size, fitted into 28 mm
  EXPECT_NEAR(red.height(), 28 * pxPerMm * 120 / 180, 2);
  const auto words = pdfWords(pdf);
  const PdfWord number = findWord(words, "R-1"), price = findWord(words, "12,50");
  EXPECT_NEAR(red.top(), number.top * Dpi / 72, 3);  // level with its article
  EXPECT_LT(price.right * Dpi / 72, red.left());   // the price stays left of it
  EXPECT_LT(findWord(words, "R-2").top * Dpi / 72, red.bottom() + 5 * pxPerMm + 3);
  EXPECT_GT(findWord(words, "R-2").top * Dpi / 72, red.bottom());
}

// quarvel-cli print: the same report from a program folder, without windows.
TEST_F(PrintPdfTest, CliPrintWritesThePdf) {
  addArticle(printers, "D-1", "Tintendrucker", 99, "Mit Text");
  addArticle(laser, "L-1", "Laserdrucker", 199, "Schnell");
  tdm->PostPendingEdits();
  IniFile ini(dir.path() + "quarvel.ini");
  settings.save(ini, PasswordForm::Scrambled);
  const std::string cli = std::string(QUARVEL_BINARY_DIR) + "/program/quarvel-cli --program-folder '" + dir.path() + "' print ";
  const std::string pdf = dir.path() + "cli.pdf";

  struct Case {
    std::string arguments;
    int exitCode;
    std::string output;  // all of stdout and stderr
    std::vector<std::string> printed, notPrinted;
  };
  const Case cases[] = {
      {"--pdf '" + pdf + "'", 0, pdf + ": 1 Seiten, 5 Warengruppen, 2 Artikel\n",
       {"Druckerei M\xC3\xBCller", "Computer/Drucker/Laser", "L-1", "Mit Text", "Seite 1"}, {}},
      {"--group " + std::to_string(printers) + " --no-texts --no-pictures --pdf '" + pdf + "'", 0,
       pdf + ": 1 Seiten, 1 Warengruppen, 1 Artikel\n", {"Computer/Drucker", "D-1"}, {"Mit Text", "Laser"}},
      {"--pdf '" + pdf + "' --group 999", 1, "Es gibt keine Warengruppe mit der Nummer 999.\n", {}, {}},
      {"--pdf /gibt/es/nicht/x.pdf", 1, "Die Datei \"/gibt/es/nicht/x.pdf\" kann nicht geschrieben werden.\n", {}, {}},
      {"--group 2", 2, "Aufruf: quarvel-cli print --pdf DATEI [--group NUMMER] [--no-texts] [--no-pictures]\n", {}, {}},
      {"--pdf '" + pdf + "' --group zwei", 2, "Keine Warengruppennummer: zwei\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::remove(pdf.c_str());
    const CommandResult run = runCommand(cli + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);  // nothing else on stderr either
    if (c.exitCode != 0) {
      EXPECT_FALSE(fileExists(pdf));
      continue;
    }
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const auto pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& text : c.printed) EXPECT_NE(pages[0].find(text), std::string::npos) << text;
    for (const std::string& text : c.notPrinted) EXPECT_EQ(pages[0].find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quarvel::test
