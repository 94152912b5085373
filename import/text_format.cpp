/*
 * Splits delimited import lines into values and column names, guesses the character set from a
 * file head, and streams a file line by line through a 64 KiB buffer. fill reloads the buffer only
 * once position_ reaches filled_. peekByte and takeByte read through it, and readRawLine copies
 * whole runs up to CR, LF or NUL. readLine converts a line to Windows-1252 only when the encoding
 * is UTF-8 and the line has a non-ASCII byte. open skips a leading byte order mark.
 */
#include "import/text_format.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "import/import_error.h"

namespace quarvel {

namespace {

void removeOne(std::string& name, char quote, bool leading) {
  if (name.empty()) return;
  if (leading && name.front() == quote) name.erase(0, 1);
  if (!leading && name.back() == quote) name.pop_back();
}

// Position of the delimiter in `text`, npos when there is none or the delimiter is empty.
size_t findDelimiter(std::string_view text, std::string_view delimiter) {
  if (delimiter.empty()) return std::string_view::npos;
  return text.find(delimiter);
}

bool isValidUtf8(std::string_view text, bool& hasNonAscii) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    hasNonAscii = true;
    size_t extra;
    char32_t cp;
    // Lead bytes C0, C1 and F5 to FF fall to the else branch and reject the text; C0 and C1 could
    // only begin overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the sample still counts as valid.
    for (size_t k = 1; k <= extra; ++k) {
      // The continuation byte would lie past the end of the sample.
      if (i + k >= text.size()) return true;
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, code points above U+10FFFF and surrogates;
    // example: E0 80 80 gives cp 0, below 0x800.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::vector<std::string> DetectColumnNames(std::string_view firstLine, std::string_view delimiter,
                                           bool columnHeader) {
  std::vector<std::string> names;
  std::string_view rest = firstLine;
  size_t n = 0;
  // An empty first line gives no names, and a trailing delimiter adds none: "a,b," ends with rest
  // empty after "b", so two names.
  while (!rest.empty()) {
    ++n;
    std::string_view field;
    const size_t at = findDelimiter(rest, delimiter);
    if (at == std::string_view::npos) {
      field = rest;
      rest = {};
    } else {
      field = rest.substr(0, at);
      rest = rest.substr(at + delimiter.size());
    }
    if (columnHeader)
      names.push_back(trim(field));
    else
      names.push_back("Field[" + std::to_string(n) + "]");
  }
  for (auto& name : names) {
    // The order strips leading quotes before trailing ones: "\"'x'\"" loses the leading " and then
    // ', leaving x'", then the trailing " and ', leaving x.
    removeOne(name, '"', true);
    removeOne(name, '\'', true);
    removeOne(name, '"', false);
    removeOne(name, '\'', false);
  }
  return names;
}

size_t SplitImportLine(std::string_view line, std::string_view delimiter, size_t columnCount,
                       std::vector<std::string>& values) {
  if (columnCount > MaxImportColumns) columnCount = MaxImportColumns;
  std::string_view rest = line;
  size_t count = 0;  // values found so far; the next one is value count + 1
  auto store = [&](std::string_view value) {
    // Values past MaxImportColumns are still counted but not stored, which is how the return can
    // exceed 100.
    if (count < MaxImportColumns) {
      if (values.size() <= count) values.resize(count + 1);
      values[count].assign(value);
    }
    ++count;
  };
  while (!rest.empty()) {
    const char first = rest.front();
    if (first == '"' || first == '\'') {
      rest.remove_prefix(1);
      const size_t close = rest.find(first);
      if (close == std::string_view::npos) {
        // No closing quote: this value is empty and the rest is read as the next values.
        store({});
        continue;
      }
      store(rest.substr(0, close));
      rest.remove_prefix(close + 1);
      // Only a delimiter directly after the closing quote is skipped; "\"a\"x,b" gives the values
      // a, x and b.
      if (!delimiter.empty() && startsWith(rest, delimiter)) rest.remove_prefix(delimiter.size());
    } else {
      const size_t at = findDelimiter(rest, delimiter);
      if (at == std::string_view::npos) {
        store(rest);
        rest = {};
      } else {
        store(rest.substr(0, at));
        rest.remove_prefix(at + delimiter.size());
      }
    }
  }
  // Example: 3 values, columnCount 5, values holding 8 from the previous line: positions 3 to 7
  // are cleared, then the vector is cut to 5.
  const size_t kept = count < MaxImportColumns ? count : MaxImportColumns;
  const size_t size = kept > columnCount ? kept : columnCount;
  if (values.size() < size) values.resize(size);
  for (size_t i = kept; i < values.size(); ++i) values[i].clear();
  values.resize(size);
  return count;
}

TextEncoding DetectTextEncoding(std::string_view head) {
  if (startsWith(head, Utf8Bom)) return TextEncoding::Utf8;
  bool hasNonAscii = false;
  // Pure ASCII reads the same in both sets and falls through to Windows-1252.
  if (isValidUtf8(head, hasNonAscii) && hasNonAscii) return TextEncoding::Utf8;
  return TextEncoding::Windows1252;
}

ImportTextReader::~ImportTextReader() { close(); }

void ImportTextReader::open(const std::string& path, TextEncoding encoding) {
  close();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw ImportError(fileErrorMessage(path, errno));
  // fopen succeeds on a folder; reading it would fail later with a less clear message.
  struct stat info {};
  if (::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    throw ImportError(fileErrorMessage(path, EISDIR));
  }
  file_ = file;
  path_ = path;
  encoding_ = encoding;
  // 1 << 16 is 65536 bytes.
  buffer_.resize(1 << 16);
  position_ = filled_ = 0;
  eof_ = false;
  lineNumber_ = 0;
  byteOrderMark_ = false;
  // A byte order mark is no part of the first column name.
  if (fill() && filled_ >= Utf8Bom.size() &&
      std::memcmp(buffer_.data(), Utf8Bom.data(), Utf8Bom.size()) == 0) {
    position_ = Utf8Bom.size();
    byteOrderMark_ = true;
  }
}

void ImportTextReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool ImportTextReader::fill() {
  if (position_ < filled_) return true;
  if (eof_ || !file_) return false;
  position_ = 0;
  filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (filled_ < buffer_.size()) {
    if (std::ferror(file_)) {
      // errno 0 becomes EIO, so the message always names an error.
      const int error = errno ? errno : EIO;
      eof_ = true;
      throw ImportError(fileErrorMessage(path_, error));
    }
    // A short read without error marks the end, so later calls return false instead of reading
    // again.
    eof_ = true;
  }
  return filled_ > 0;
}

int ImportTextReader::peekByte() {
  if (!fill()) return -1;
  return static_cast<unsigned char>(buffer_[position_]);
}

int ImportTextReader::takeByte() {
  const int c = peekByte();
  if (c >= 0) ++position_;
  return c;
}

bool ImportTextReader::atEnd() { return peekByte() < 0; }

bool ImportTextReader::readRawLine(std::string& line) {
  line.clear();
  // A line is counted only when a byte follows, so a line end at the end of the file adds no line.
  if (peekByte() < 0) return false;
  ++lineNumber_;
  for (;;) {
    if (!fill()) return true;
    // Copy up to the next line end in one step.
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + filled_;
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != '\n' && *stop != '\0') ++stop;
    line.append(begin, stop);
    position_ += static_cast<size_t>(stop - begin);
    // The line runs past the buffer: fill loads more and the copy continues.
    if (stop == end) continue;
    const char c = *stop;
    if (c == '\0')
      throw ImportError(de("Die Datei ") + utf8ToCp1252(path_) + de(" ist keine Textdatei: Zeile ") +
                        std::to_string(lineNumber_) + de(" enthält ein Nullzeichen."));
    ++position_;
    // peekByte refills when the CR was the buffer's last byte, so a CR LF split across two reads
    // still ends just one line.
    if (c == '\r' && peekByte() == '\n') ++position_;
    return true;
  }
}

bool ImportTextReader::readLine(std::string& line) {
  if (!readRawLine(line)) return false;
  if (encoding_ == TextEncoding::Utf8) {
    bool ascii = true;
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    if (!ascii) line = utf8ToCp1252(line);
  }
  return true;
}

}  // namespace quarvel
