// ImportRun: reads the source file line by line and writes one article per line into the
// Catalogue table, through handles of its own on the tables in the data folder (the main
// window has closed the shared ones).
//
// For each line: key values (item number, description, group path) are evaluated; the
// group path is resolved (creating groups); the matching mode finds an existing article
// or none; the line is skipped, updates the found article or appends a new one with the
// import's defaults; every row's value is stored into its field; the article is marked,
// gets its group and, when new and no row sets it, the next sequence number of its group;
// then it is posted.
//
// The run ends when the file is exhausted, the user stopped it (the line in progress is
// finished), an expression failed (the line's article is discarded: "Fehler beim Import
// der Daten."), a value did not fit its field (the article is discarded, the conversion
// message is shown), or the file or a table failed (its message is shown). Every article
// posted before the end stays; posts are committed in batches and at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/table_store.h"
#include "import/import_setup.h"

namespace quarvel {

// The message log window TMeld ("System-Meldungen"): lines collected during the program.
class ImportMessageLog {
 public:
  void add(const std::string& line);
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Called after every added line.
  std::function<void(const std::string&)> onAdded;

 private:
  std::vector<std::string> lines_;
};
ImportMessageLog& importMessageLog();

// What the run shows while it works, and the stop request of the progress window.
struct ImportProgress {
  std::function<void(const std::string&)> setStatus;        // the import window's status line
  std::function<void(const std::string&)> setProgressText;  // the progress window's text
  std::function<void()> finished;                           // "OK" shown, "Abbrechen" hidden
  bool stopRequested = false;                               // set by a confirmed "Abbrechen"
};

struct ImportRunOptions {
  ExistingArticles existing = ExistingArticles::Overwrite;
  ArticleMatching matching = ArticleMatching::ImportAll;
  // The program was started with a second argument: a failed expression goes only to the
  // message log, without a message box.
  bool failuresToLogOnly = false;
  // Posts between two commits.
  int commitEvery = 20000;
};

struct ImportRunResult {
  enum class Outcome {
    Completed,          // the file is exhausted
    Stopped,            // the user stopped the run
    ExpressionFailed,   // "Fehler beim Import der Daten."
    ConversionFailed,   // a value did not fit its field; the import window stays open
    Failed,             // the file or a table could not be read or written
  };
  Outcome outcome = Outcome::Completed;
  long long written = 0;
  std::string message;        // the message shown (empty when none)
  long long cutLines = 0;     // lines with more than 100 values
};

// The rows, source file, text settings and options of `setup`; the run itself reads the
// column names the settings detected. Messages go through messages() (or the log).
ImportRunResult ImportRun(const std::string& dataFolder, const ImportSetup& setup, const ImportRunOptions& options,
                          ImportProgress& progress);

// The store's conversion of an import value into a field: text cut to its width, memo
// whole, numbers and yes/no values by the import's own rules. Throws ImportConversionError
// with the conversion message ("'%s' ist kein gültiger Integerwert für Feld '%s'" ...).
void storeImportText(Field field, const std::string& value);

}  // namespace quarvel
