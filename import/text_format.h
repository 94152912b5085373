// The delimited text files the import reads: one article per line, values separated by a
// delimiter, optionally the column names in the first line. Lines are split without any
// quoting rules beyond a value enclosed in double quotes or apostrophes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The column model holds this many positions; values and names beyond it are ignored.
constexpr size_t MaxImportColumns = 100;
// The settings window shows this many lines of the file.
constexpr size_t ImportPreviewLines = 100;

// Column names of the first line. With `columnHeader` each field, trimmed of blanks and
// cleaned of one leading and one trailing quote character, is a name; without it the names
// are Field[1], Field[2], ... and the line only decides how many there are. An empty
// delimiter makes the whole line one field. Returns every name, also beyond 100.
std::vector<std::string> DetectColumnNames(std::string_view firstLine, std::string_view delimiter,
                                           bool columnHeader);

// Splits one line into `values` (position 1 is values[0]). A value that begins with a double
// quote or an apostrophe runs to the next such character; otherwise it runs to the next
// delimiter. Positions up to `columnCount` that the line does not reach become empty, so a
// short line leaves nothing of the previous line behind; positions beyond 100 are dropped.
// Returns how many values the line holds (more than MaxImportColumns when some were dropped).
size_t SplitImportLine(std::string_view line, std::string_view delimiter, size_t columnCount,
                       std::vector<std::string>& values);

// Character set of an import file. Windows-1252 is read as it is; UTF-8 is converted to
// 1252 line by line (characters 1252 cannot hold become "?").
enum class TextEncoding { Windows1252, Utf8 };

// Guess from the first bytes of a file: a UTF-8 byte order mark, or valid UTF-8 that holds
// at least one non-ASCII character, means UTF-8; anything else Windows-1252.
TextEncoding DetectTextEncoding(std::string_view head);

// The three bytes of a UTF-8 byte order mark.
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Reads an import file as a stream, one line at a time: CR LF, LF and CR end a line, a line
// end at the end of the file adds no empty line. A byte order mark at the start is skipped
// in either character set. A NUL byte means the file is no text file: readLine throws an
// ImportError saying so. Never holds more than one line and a read buffer in memory.
class ImportTextReader {
 public:
  ImportTextReader() = default;
  ~ImportTextReader();
  ImportTextReader(const ImportTextReader&) = delete;
  ImportTextReader& operator=(const ImportTextReader&) = delete;

  // Throws ImportError with the file system's message when the file cannot be opened.
  void open(const std::string& path, TextEncoding encoding);
  void close();
  bool isOpen() const { return file_ != nullptr; }
  // True when the file began with a UTF-8 byte order mark (which the reader skipped).
  bool hasByteOrderMark() const { return byteOrderMark_; }
  // The next line, converted to Windows-1252; false at the end of the file. Throws
  // ImportError on a read error or a NUL byte.
  bool readLine(std::string& line);
  // True when no further line follows.
  bool atEnd();
  // The raw bytes of the next line (no conversion), for the preview and detection.
  bool readRawLine(std::string& line);

 private:
  bool fill();
  int peekByte();
  int takeByte();

  std::FILE* file_ = nullptr;
  std::string path_;
  TextEncoding encoding_ = TextEncoding::Windows1252;
  std::vector<char> buffer_;
  size_t position_ = 0;
  size_t filled_ = 0;
  bool eof_ = false;
  bool byteOrderMark_ = false;
  long long lineNumber_ = 0;
};

}  // namespace quarvel
