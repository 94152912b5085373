/*
 * Holds the text import window's settings and the chosen file's first lines, kept as raw bytes so
 * the character set can be switched later. Each setter that changes the delimiter, the header
 * option or the character set calls detectColumns. detectColumns decodes the first raw line in the
 * current set and derives the column names, keeping at most MaxImportColumns of them with a
 * notice.
 */
#include "import/text_import_settings.h"

#include "core/numbers.h"
#include "core/text.h"
#include "import/import_error.h"

namespace quarvel {

std::string decodeImportLine(std::string_view raw, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return utf8ToCp1252(raw);
  return std::string(raw);
}

void TextImportSettings::open(const std::string& path) {
  ImportTextReader reader;
  // Windows-1252 here converts nothing, since only raw lines are read; decoding happens per chosen
  // set.
  reader.open(path, TextEncoding::Windows1252);
  std::vector<std::string> lines;
  std::string line;
  std::string head;
  while (lines.size() < ImportPreviewLines && reader.readRawLine(line)) {
    head += line;
    head += '\n';
    lines.push_back(line);
  }
  // The reader skips a byte order mark, so head never holds one and the mark is asked for
  // separately.
  const bool bom = reader.hasByteOrderMark();
  reader.close();
  // Members change only after reading succeeded, so a throw above leaves the settings as they
  // were.
  path_ = path;
  rawLines_ = std::move(lines);
  if (delimiter_.empty()) delimiter_ = ",";
  encoding_ = bom ? TextEncoding::Utf8 : DetectTextEncoding(head);
  detectColumns();
}

std::optional<std::string> TextImportSettings::setDelimiter(std::string_view text) {
  // The size counts bytes, so a multibyte UTF-8 character is refused.
  if (text.size() > 1)
    return de("Als Feldbegrenzer ist nur ein einzelnes Zeichen möglich.");
  delimiter_.assign(text);
  detectColumns();
  return std::nullopt;
}

std::string TextImportSettings::asciiCode() const {
  if (delimiter_.empty()) return {};
  return std::to_string(static_cast<unsigned char>(delimiter_.front()));
}

std::optional<std::string> TextImportSettings::setAsciiCode(std::string_view text) {
  if (text.empty()) {
    delimiter_.clear();
    detectColumns();
    return std::nullopt;
  }
  const auto code = parseInt(text);
  if (!code) return "'" + std::string(text) + de("' ist kein gültiger Integerwert");
  // Only the low byte counts: "9" gives a tab, "300" gives 300 & 0xFF = 44, a comma.
  delimiter_.assign(1, static_cast<char>(static_cast<unsigned char>(*code & 0xFF)));
  detectColumns();
  return std::nullopt;
}

void TextImportSettings::setColumnHeader(bool on) {
  columnHeader_ = on;
  detectColumns();
}

void TextImportSettings::setEncoding(TextEncoding encoding) {
  encoding_ = encoding;
  detectColumns();
}

void TextImportSettings::forgetFile() {
  rawLines_.clear();
  columnNames_.clear();
  columnNotice_.clear();
}

std::vector<std::string> TextImportSettings::previewLines() const {
  std::vector<std::string> lines;
  lines.reserve(rawLines_.size());
  for (const auto& raw : rawLines_) lines.push_back(decodeImportLine(raw, encoding_));
  return lines;
}

void TextImportSettings::detectColumns() {
  columnNotice_.clear();
  // Without lines the first line is empty and no names result.
  const std::string first = rawLines_.empty() ? std::string() : decodeImportLine(rawLines_.front(), encoding_);
  columnNames_ = DetectColumnNames(first, delimiter_, columnHeader_);
  if (columnNames_.size() > MaxImportColumns) {
    columnNotice_ = de("Die erste Zeile ergibt ") + std::to_string(columnNames_.size()) +
                    de(" Spalten; übernommen werden nur die ersten ") + std::to_string(MaxImportColumns) + ".";
    columnNames_.resize(MaxImportColumns);
  }
}

}  // namespace quarvel
