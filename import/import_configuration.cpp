/*
 * Converts the import window's state to and from the line-based configuration file and reads or
 * writes that file on disk. FormatImportConfiguration first rejects any value holding a line
 * break, then writes the header, four single values and five counted lists.
 * ParseImportConfiguration reads the same order back through two lambdas that advance one shared
 * line index, so values must be read in exactly the order they were written. Every format fault
 * ends in an ImportError thrown by notAConfiguration.
 */
#include "import/import_configuration.h"

#include <cerrno>
#include <filesystem>

#include "core/file_util.h"
#include "core/numbers.h"
#include "core/text.h"
#include "import/import_error.h"

namespace quarvel {

const char* const ImportConfigurationHeader = "Katalyx 2 Pro Import-Spezifikation";

namespace {

// 16 MiB; larger files are rejected before they are read.
constexpr std::uintmax_t MaxConfigurationSize = 16 * 1024 * 1024;

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Every value ends with CR LF, the last one too, so the content always ends with a line break.
void addLine(std::string& out, const std::string& line) {
  out += line;
  out += "\r\n";
}

// The count line comes first so the reader knows how many following lines belong to the list; an
// empty list is just the line "0".
void addList(std::string& out, const std::vector<std::string>& list) {
  addLine(out, std::to_string(list.size()));
  for (const auto& entry : list) addLine(out, entry);
}

[[noreturn]] void notAConfiguration() { throw ImportError(de("Dies ist keine gültige Import-Spezifikation!")); }

}  // namespace

std::string FormatImportConfiguration(const ImportConfiguration& s) {
  // All checks run before any output is built, so a bad value yields an exception and no partial
  // content.
  for (size_t row = 0; row < s.lbImportZuord.size(); ++row) {
    const bool broken = hasLineBreak(s.lbImportZuord[row]) ||
                        (row < s.lbKatalogZuord.size() && hasLineBreak(s.lbKatalogZuord[row])) ||
                        (row < s.lboxZuordnungen.size() && hasLineBreak(s.lboxZuordnungen[row]));
    if (broken)
      throw ImportError(de("Der Ausdruck der Zuordnung ") + std::to_string(row + 1) +
                        de(" enthält einen Zeilenumbruch und kann nicht gesichert werden. Bitte geben Sie "
                           "ihn in einer Zeile ein."));
  }
  if (hasLineBreak(s.delimiter))
    throw ImportError(de("Ein Zeilenumbruch als Feldbegrenzer kann nicht gesichert werden."));
  if (hasLineBreak(s.sourceFile) || hasLineBreak(s.sourceLabel))
    throw ImportError(de("Der Dateiname der Quelldatei enthält einen Zeilenumbruch und kann nicht gesichert werden."));
  // The free lists are checked last; the message quotes the entry itself.
  for (const auto* list : {&s.lbImport, &s.lbKatalog})
    for (const auto& entry : *list)
      if (hasLineBreak(entry))
        throw ImportError(de("Der Eintrag ") + entry + de(" enthält einen Zeilenumbruch und kann nicht gesichert werden."));

  std::string out;
  addLine(out, ImportConfigurationHeader);
  addLine(out, s.sourceKind);
  addLine(out, s.sourceFile);
  addLine(out, s.sourceLabel);
  addLine(out, s.delimiter);
  addList(out, s.lbImport);
  addList(out, s.lbImportZuord);
  addList(out, s.lbKatalogZuord);
  addList(out, s.lboxZuordnungen);
  addList(out, s.lbKatalog);
  return out;
}

void WriteImportConfiguration(const std::string& path, const ImportConfiguration& configuration) {
  const std::string content = FormatImportConfiguration(configuration);
  if (!writeFileAtomically(path, content))
    throw ImportError(de("Die Datei ") + utf8ToCp1252(path) + de(" kann nicht geschrieben werden."));
}

ImportConfiguration ParseImportConfiguration(const std::string& content) {
  const std::vector<std::string> lines = splitLines(content);
  size_t next = 0;
  // Hands out lines in order; asking past the last line means the file ended early.
  auto line = [&]() -> const std::string& {
    if (next >= lines.size()) notAConfiguration();
    return lines[next++];
  };
  auto list = [&](std::vector<std::string>& entries) {
    const auto count = parseInt(line());
    // The count must parse, be non-negative and fit into the lines still left; a count of 5 with 3
    // lines left is rejected before any entry is copied, so the copy below never reaches past the
    // end.
    if (!count || *count < 0 || static_cast<unsigned long long>(*count) > lines.size() - next) notAConfiguration();
    entries.assign(lines.begin() + static_cast<std::ptrdiff_t>(next),
                   lines.begin() + static_cast<std::ptrdiff_t>(next + static_cast<size_t>(*count)));
    next += static_cast<size_t>(*count);
  };
  ImportConfiguration s;
  if (line() != ImportConfigurationHeader) notAConfiguration();
  s.sourceKind = line();
  // The kind is compared with sameText and kept as read.
  if (!sameText(s.sourceKind, "TEXT") && !sameText(s.sourceKind, "CSV")) notAConfiguration();
  s.sourceFile = line();
  s.sourceLabel = line();
  s.delimiter = line();
  list(s.lbImport);
  list(s.lbImportZuord);
  list(s.lbKatalogZuord);
  list(s.lboxZuordnungen);
  list(s.lbKatalog);
  // The three row lists describe the same rows and must match in length; the two free lists may
  // have any length.
  if (s.lbKatalogZuord.size() != s.lbImportZuord.size() || s.lboxZuordnungen.size() != s.lbImportZuord.size())
    notAConfiguration();
  return s;
}

ImportConfiguration ReadImportConfiguration(const std::string& path) {
  // A folder is tested first, since it exists without being a file.
  if (folderExists(path)) throw ImportError(fileErrorMessage(path, EISDIR));
  if (!fileExists(path)) throw ImportError(fileErrorMessage(path, ENOENT));
  // A configuration is a few kilobytes; a large file picked by mistake is not read whole.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // When the size cannot be obtained, ec is set, the limit is not applied and reading goes ahead.
  if (!ec && size > MaxConfigurationSize) notAConfiguration();
  std::string content;
  // Any read failure is reported as access denied.
  if (!readFileBytes(path, content)) throw ImportError(fileErrorMessage(path, EACCES));
  return ParseImportConfiguration(content);
}

}  // namespace quarvel
