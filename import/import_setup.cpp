/*
 * Holds the import window's state apart from the window itself, and keeps the source kind, file
 * and label consistent with the assignment lists whenever either changes. The text settings are
 * shared with the settings window. A new file is opened on a copy of them and becomes theirs only
 * once accepted. Choosing another kind or accepting a file resets the lists. Loading a
 * configuration fills the lists directly and enables "Import" even when its source file cannot
 * then be opened.
 */
#include "import/import_setup.h"

#include "core/text.h"
#include "import/import_error.h"

namespace quarvel {

const char* const NoSourceChosen = "<keine Auswahl>";

void ImportSetup::openWindow() {
  shownKind_ = "Text";
  reset();
  assignments.refillTargets();
}

void ImportSetup::reset() {
  assignments.clear();
  sourceLabel_ = NoSourceChosen;
  importEnabled_ = false;
}

bool ImportSetup::chooseSourceKind(std::string_view kind) {
  const std::string chosen = trim(kind);
  // Only the shown kind is normalised; lastKind_ keeps the trimmed text as typed and compares it
  // exactly, so "csv" after "CSV" counts as a change and resets the window.
  shownKind_ = sameText(chosen, "CSV") ? "CSV" : "Text";
  if (chosen == lastKind_) return false;
  lastKind_ = chosen;
  reset();
  return true;
}

std::string ImportSetup::fileFilter() const {
  if (!shownKind_.empty() && upperChar(shownKind_.front()) == 'C')
    return "CSV Dateien (*.csv)|*.CSV|Alle Dateien (*.*)|*.*";
  return "Text Dateien (*.txt)|*.TXT|Alle Dateien (*.*)|*.*";
}

std::string ImportSetup::delimiterPreset() const {
  if (!shownKind_.empty() && upperChar(shownKind_.front()) == 'C') return ";";
  return ",";
}

TextImportSettings ImportSetup::prepareSourceFile(const std::string& path) const {
  // Works on a copy, so a file that fails to open, or a settings window that is cancelled, leaves
  // the shared settings as they were.
  TextImportSettings candidate = *settings_;
  candidate.setDelimiter(delimiterPreset());
  candidate.open(path);
  return candidate;
}

void ImportSetup::acceptSourceFile(const TextImportSettings& confirmed) {
  *settings_ = confirmed;
  sourceFile_ = confirmed.path();
  // reset() empties the lists and sets the label to "<keine Auswahl>", so it must run before the
  // columns are added and the label is set.
  reset();
  assignments.addColumns(confirmed.columnNames());
  assignments.refillTargets();
  sourceLabel_ = utf8ToCp1252(sourceFile_);
}

void ImportSetup::replaceSourceFile(const std::string& path) {
  // The settings are opened first, so a throwing open leaves both the path and the label
  // unchanged.
  settings_->open(path);
  sourceFile_ = path;
  sourceLabel_ = utf8ToCp1252(path);
}

ImportConfiguration ImportSetup::configuration() const {
  ImportConfiguration s;
  s.sourceKind = upperCase(shownKind_);
  s.sourceFile = utf8ToCp1252(sourceFile_);
  s.sourceLabel = sourceLabel_;
  s.delimiter = settings_->delimiter();
  s.lbImport = assignments.lbImport;
  s.lbImportZuord = assignments.lbImportZuord;
  s.lbKatalogZuord = assignments.lbKatalogZuord;
  s.lboxZuordnungen = assignments.lboxZuordnungen;
  s.lbKatalog = assignments.lbKatalog;
  return s;
}

void ImportSetup::saveConfiguration(const std::string& path) const { WriteImportConfiguration(path, configuration()); }

std::string ImportSetup::loadConfiguration(const std::string& path) {
  const ImportConfiguration s = ReadImportConfiguration(path);
  // This check comes before any assignment, so a rejected file leaves the window as it was.
  if (s.delimiter.size() > 1) throw ImportError(de("Dies ist keine gültige Import-Spezifikation!"));
  // chooseSourceKind may reset and empty the lists, so it must run before the loaded lists are
  // assigned.
  chooseSourceKind(sameText(s.sourceKind, "CSV") ? "CSV" : "Text");
  sourceFile_ = cp1252ToUtf8(s.sourceFile);
  sourceLabel_ = s.sourceLabel;
  settings_->setDelimiter(s.delimiter);
  assignments.lbImport = s.lbImport;
  assignments.lbImportZuord = s.lbImportZuord;
  assignments.lbKatalogZuord = s.lbKatalogZuord;
  assignments.lboxZuordnungen = s.lboxZuordnungen;
  assignments.lbKatalog = s.lbKatalog;
  // Set before the file is opened, so "Import" stays enabled even when the open below fails.
  importEnabled_ = true;
  // The column names by which the run finds values come from the source file itself.
  try {
    settings_->open(sourceFile_);
  } catch (const ImportError& e) {
    // The loaded lists and path stay; only the settings drop the unreadable file.
    settings_->forgetFile();
    return e.what();
  }
  return {};
}

}  // namespace quarvel
