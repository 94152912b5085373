// Reads a written PDF back with poppler's tools, as a reader of the catalogue sees it:
// the text per page (pdftotext -layout), the words with their places (pdftotext -bbox)
// and a page as a picture (pdftoppm).
#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace quarvel::test {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};
// Runs a shell command line.
CommandResult runCommand(const std::string& commandLine);

int pdfPageCount(const std::string& pdf);
// The text of each page, laid out as on the page (UTF-8).
std::vector<std::string> pdfPageTexts(const std::string& pdf);

struct PdfWord {
  int page = 0;  // 1-based
  double left = 0, top = 0, right = 0, bottom = 0;  // points from the top left corner
  std::string text;
};
std::vector<PdfWord> pdfWords(const std::string& pdf);
// The first word with exactly this text; a default word with page 0 when there is none.
PdfWord findWord(const std::vector<PdfWord>& words, const std::string& text);

// One page (1-based) as a picture at `dpi`.
QImage pdfPageImage(const std::string& pdf, int page, int dpi);

constexpr double PointsPerMm = 72 / 25.4;

}  // namespace quarvel::test
