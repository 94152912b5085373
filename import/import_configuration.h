// Import configuration files (*.sbi): the state of the import window saved line by line,
// Windows-1252 with CR LF, every value on a line of its own without quoting:
//   header, source kind (TEXT or CSV), source file, label text, delimiter, then the five
//   lists lbImport, lbImportZuord, lbKatalogZuord, lboxZuordnungen, lbKatalog, each as a
//   count line followed by one line per entry.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

// The first line of every configuration file.
extern const char* const ImportConfigurationHeader;

struct ImportConfiguration {
  std::string sourceKind;   // "TEXT" or "CSV"
  std::string sourceFile;   // as stored: Windows-1252
  std::string sourceLabel;  // the path again, or "<keine Auswahl>"
  std::string delimiter;
  std::vector<std::string> lbImport;
  std::vector<std::string> lbImportZuord;
  std::vector<std::string> lbKatalogZuord;
  std::vector<std::string> lboxZuordnungen;
  std::vector<std::string> lbKatalog;
};

// The file's bytes. Throws ImportError when a value holds a line break (an expression typed
// over several lines), since the format cannot keep it; the message names the row.
std::string FormatImportConfiguration(const ImportConfiguration& configuration);
// Writes the file; throws ImportError as above or when the file cannot be written.
void WriteImportConfiguration(const std::string& path, const ImportConfiguration& configuration);

// Reads a file. Throws ImportError with "Dies ist keine gültige Import-Spezifikation!" when
// the header differs, the kind is neither TEXT nor CSV, a count is no number, the file ends
// early or the three row lists differ in length; with the file system's message when the
// file cannot be read.
ImportConfiguration ReadImportConfiguration(const std::string& path);
ImportConfiguration ParseImportConfiguration(const std::string& content);

}  // namespace quarvel
