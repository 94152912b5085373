/*
 * Runs poppler's command-line tools through a shell pipe and turns their output into page counts,
 * per-page text, positioned words and page images for the PDF tests. runCommand is the only
 * function that reaches the shell. The others build a command line with the PDF path single-quoted
 * and parse what comes back, giving -1, an empty list or an unreadable image when the tool prints
 * nothing usable.
 */
#include "print_pdf_reader.h"

#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace quarvel::test {

namespace {

// Single quotes let the shell pass a path that contains spaces as one argument.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

CommandResult runCommand(const std::string& commandLine) {
  CommandResult result;
  // stderr is merged into the same pipe; if popen fails, the result keeps exitCode -1 and empty
  // output.
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // A command ended by a signal reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int pdfPageCount(const std::string& pdf) {
  const CommandResult info = runCommand("pdfinfo " + quoted(pdf));
  const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromStdString(info.output));
  // -1 when pdfinfo printed no "Pages:" line, for example because the file could not be read.
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::vector<std::string> pdfPageTexts(const std::string& pdf) {
  const std::string text = runCommand("pdftotext -layout -enc UTF-8 " + quoted(pdf) + " -").output;
  std::vector<std::string> pages;
  size_t start = 0;
  // pdftotext ends every page with a form feed.
  for (size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', start)) {
    // Text after the last form feed is dropped, so "a\fb\f" gives the two pages "a" and "b".
    pages.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  return pages;
}

std::vector<PdfWord> pdfWords(const std::string& pdf) {
  const QString html =
      QString::fromStdString(runCommand("pdftotext -bbox -enc UTF-8 " + quoted(pdf) + " -").output);
  // Page openers are matched in the same pass as words so the page can be counted; page starts at
  // 0 and the first "<page " makes it 1.
  static const QRegularExpression tag(QStringLiteral(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  std::vector<PdfWord> words;
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0) == QStringLiteral("<page ")) {
      ++page;
      continue;
    }
    PdfWord w;
    w.page = page;
    w.left = m.captured(1).toDouble();
    w.top = m.captured(2).toDouble();
    w.right = m.captured(3).toDouble();
    w.bottom = m.captured(4).toDouble();
    QString text = m.captured(5);
    // Turns the entity escapes of the bbox output back into plain characters.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    w.text = text.toStdString();
    words.push_back(w);
  }
  return words;
}

PdfWord findWord(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return w;
  return {};
}

QImage pdfPageImage(const std::string& pdf, int page, int dpi) {
  TempDir dir;
  const std::string prefix = dir.path() + "page";
  // With -singlefile, pdftoppm writes prefix.png without a page suffix; the image is read before
  // the TempDir goes out of scope.
  runCommand("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
             std::to_string(page) + " " + quoted(pdf) + " " + quoted(prefix));
  return QImage(QString::fromStdString(prefix + ".png"));
}

}  // namespace quarvel::test
