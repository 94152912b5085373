// What the text settings window (TfrmTextImport) knows: the delimiter, the header option,
// the character set, the first lines of the chosen file and the column names that follow.
// One object lives as long as the program, so the settings persist between uses; the window
// only shows it and forwards the user's changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/text_format.h"

namespace quarvel {

class TextImportSettings {
 public:
  // Opening on a file: reads its first 100 lines, presets the character set by detection
  // (and "," when the delimiter is empty) and detects the column names. Throws ImportError
  // with the file system's message, or when the file is no text file; the settings then
  // stay as they were.
  void open(const std::string& path);

  const std::string& path() const { return path_; }
  const std::string& delimiter() const { return delimiter_; }
  bool columnHeader() const { return columnHeader_; }
  TextEncoding encoding() const { return encoding_; }

  // The delimiter box. A text of more than one character is refused: the German message is
  // returned and the delimiter stays. An empty text is kept (the whole line is one value).
  std::optional<std::string> setDelimiter(std::string_view text);
  // The ASCII box: the decimal code of the delimiter's first character, empty for none.
  std::string asciiCode() const;
  // Typing a code sets the delimiter to that character (empty text: no delimiter); a text
  // that is no whole number returns "'%s' ist kein gültiger Integerwert" and changes nothing.
  std::optional<std::string> setAsciiCode(std::string_view text);
  void setColumnHeader(bool on);
  void setEncoding(TextEncoding encoding);
  // The file could not be read again: no lines, no column names until it can.
  void forgetFile();

  // The first lines of the file as the text area shows them (in the chosen character set).
  std::vector<std::string> previewLines() const;
  // At most 100 names; see columnNotice().
  const std::vector<std::string>& columnNames() const { return columnNames_; }
  // Non-empty when the first line gave more than 100 names (only the first 100 are used).
  const std::string& columnNotice() const { return columnNotice_; }

 private:
  void detectColumns();

  std::string path_;
  std::string delimiter_ = ",";
  bool columnHeader_ = true;
  TextEncoding encoding_ = TextEncoding::Windows1252;
  std::vector<std::string> rawLines_;  // first lines as they are in the file
  std::vector<std::string> columnNames_;
  std::string columnNotice_;
};

// Decodes a raw line of the file in the given character set.
std::string decodeImportLine(std::string_view raw, TextEncoding encoding);

}  // namespace quarvel
