// The state of the import window (TImportForm) without the window: source kind and file,
// the assignment lists and the two option groups, with the operations the window's
// controls call. The command-line tool builds the same state from a configuration file.
#pragma once

#include <string>
#include <string_view>

#include "import/import_assignments.h"
#include "import/import_configuration.h"
#include "import/text_import_settings.h"

namespace quarvel {

// Group "existierende Produkte".
enum class ExistingArticles { Overwrite, Ignore };
// Group "Unterscheidung": how a line finds the article it updates.
enum class ArticleMatching { ImportAll, GroupAndItemNumber, GroupAndDescription, ItemNumberOnly };

class ImportSetup {
 public:
  // The settings window's state outlives the import window; it is shared, not owned.
  explicit ImportSetup(TextImportSettings& settings) : settings_(&settings) {}

  // Every opening: kind "Text", lists reset, the 23 targets offered.
  void openWindow();
  // Reset: rows and columns emptied, label "<keine Auswahl>".
  void reset();

  // The kind box ("Text" or "CSV"). Choosing another kind than the last one resets the
  // window; returns true then.
  bool chooseSourceKind(std::string_view kind);
  const std::string& sourceKind() const { return shownKind_; }
  // File dialog filter and delimiter preset of the kind shown (its first letter decides).
  std::string fileFilter() const;
  std::string delimiterPreset() const;

  // "Datei wählen", after the open dialog: a copy of the settings opened on the file with
  // the kind's delimiter preset, for the settings window to show. Throws ImportError when
  // the file cannot be read; nothing changes then.
  TextImportSettings prepareSourceFile(const std::string& path) const;
  // The settings window was confirmed: its state becomes the settings, the file the source,
  // and its columns are offered. (Cancelling it simply drops the copy.)
  void acceptSourceFile(const TextImportSettings& confirmed);

  // Another file for a loaded assignment (same columns, e.g. this month's export): the
  // settings are opened on it and its column names detected; the lists stay. Throws
  // ImportError when it cannot be read.
  void replaceSourceFile(const std::string& path);

  const std::string& sourceFile() const { return sourceFile_; }  // file system path
  const std::string& sourceLabel() const { return sourceLabel_; }  // lblImportTabelle
  TextImportSettings& settings() { return *settings_; }
  const TextImportSettings& settings() const { return *settings_; }

  // "Import" enabled: the rows allow it, or a configuration was just loaded.
  bool isImportEnabled() const { return importEnabled_ || assignments.isImportPossible(); }
  // Call after every change of the rows.
  void rowsChanged() { importEnabled_ = false; }

  // "Konf. sichern": the file's content; throws ImportError (line breaks, write errors).
  ImportConfiguration configuration() const;
  void saveConfiguration(const std::string& path) const;
  // "Konf. laden": throws ImportError (not a configuration: nothing changes). When the
  // configuration is loaded but its source file cannot be read, the file system's message
  // is returned and no column names are known; otherwise the empty text.
  std::string loadConfiguration(const std::string& path);

  ImportAssignments assignments;
  ExistingArticles existing = ExistingArticles::Overwrite;
  ArticleMatching matching = ArticleMatching::ImportAll;

 private:
  TextImportSettings* settings_;
  std::string shownKind_ = "Text";
  std::string lastKind_ = "Text";
  std::string sourceFile_;
  std::string sourceLabel_;
  bool importEnabled_ = false;
};

// "<keine Auswahl>"
extern const char* const NoSourceChosen;

}  // namespace quarvel
