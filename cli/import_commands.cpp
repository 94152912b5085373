// Commands of the catalogue import: import-text runs the text import with the assignment
// of a configuration file (*.sbi) on a text file, import-v1 takes over a version 1
// catalogue. Both work on the tables of the program folder, exactly as the windows do;
// messages, status lines and the message log go to the terminal.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "core/text.h"
#include "import/import_error.h"
#include "import/import_run.h"
#include "import/v1_import.h"

namespace quarvel::cli {

namespace {

constexpr const char* kTextOptions =
    "DATEI --config KONF.sbi [--no-header] [--delimiter ZEICHEN] [--encoding 1252|utf8] "
    "[--match all|group-number|group-name|number] [--ignore-existing] [--quiet]";
const std::string kTextUsage = std::string("import-text ") + kTextOptions;
constexpr const char* kV1Usage = "import-v1 --professional|--standard KATALOG.DB";

int usage(const std::string& text) {
  std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", text.c_str());
  return 2;
}

void print(const std::string& cp1252) { std::printf("%s\n", cp1252ToUtf8(cp1252).c_str()); }

int importText(const std::vector<std::string>& args) {
  std::string file, configFile, delimiter, encoding;
  bool header = true, hasDelimiter = false, quiet = false;
  ImportRunOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Worked out before the option checks, so a value-taking option given last, such as a trailing
    // "--delimiter", falls through to the usage error instead of reading past the end of args.
    const bool hasValue = i + 1 < args.size();
    // "--spec" is the option's first name, kept for existing scripts.
    if ((a == "--config" || a == "--spec") && hasValue) {
      configFile = args[++i];
    } else if (a == "--no-header") {
      header = false;
    } else if (a == "--delimiter" && hasValue) {
      delimiter = args[++i];
      hasDelimiter = true;
      // A tab is hard to pass through a shell, so the two spellings "\t" (typed literally) and
      // "tab" both become a real tab character.
      if (delimiter == "\\t" || delimiter == "tab") delimiter.assign(1, '\t');
    } else if (a == "--encoding" && hasValue) {
      encoding = args[++i];
      if (encoding != "1252" && encoding != "utf8") return usage(kTextUsage);
    } else if (a == "--match" && hasValue) {
      const std::string m = args[++i];
      if (m == "all") options.matching = ArticleMatching::ImportAll;
      else if (m == "group-number") options.matching = ArticleMatching::GroupAndItemNumber;
      else if (m == "group-name") options.matching = ArticleMatching::GroupAndDescription;
      else if (m == "number") options.matching = ArticleMatching::ItemNumberOnly;
      else return usage(kTextUsage);
    } else if (a == "--ignore-existing") {
      options.existing = ExistingArticles::Ignore;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (!a.empty() && a[0] != '-' && file.empty()) {
      file = a;
    } else {
      return usage(kTextUsage);
    }
  }
  // Both the text file and the configuration are required; "import-text data.csv" without --config
  // ends here with exit code 2.
  if (file.empty() || configFile.empty()) return usage(kTextUsage);

  TextImportSettings settings;
  settings.setColumnHeader(header);
  ImportSetup setup(settings);
  setup.openWindow();
  try {
    setup.loadConfiguration(configFile);  // its own source file may be elsewhere; FILE counts
    // Applied after the configuration is loaded, so a delimiter from the command line overrides
    // the configuration's. A refused delimiter comes back as a message and counts as an argument
    // error (exit code 2).
    if (hasDelimiter) {
      if (const auto refused = settings.setDelimiter(delimiter)) {
        std::fprintf(stderr, "%s\n", cp1252ToUtf8(*refused).c_str());
        return 2;
      }
    }
    // This comes after loadConfiguration, so FILE replaces whatever source file the configuration
    // names.
    setup.replaceSourceFile(file);
  } catch (const ImportError& e) {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
  // The encoding is set after the configuration is loaded too, so --encoding overrides it. Without
  // the option, whatever the configuration set stays.
  if (!encoding.empty()) settings.setEncoding(encoding == "utf8" ? TextEncoding::Utf8 : TextEncoding::Windows1252);
  if (!settings.columnNotice().empty()) print(settings.columnNotice());

  ImportProgress progress;
  quiet = quiet || !::isatty(::fileno(stderr));  // the running count is for a terminal only
  // "\r" returns to the start of the line, so each progress text overwrites the previous one. The
  // newline written after the run ends that line.
  if (!quiet) progress.setProgressText = [](const std::string& text) { std::fprintf(stderr, "\r%s", cp1252ToUtf8(text).c_str()); };
  const ImportRunResult result = ImportRun(appFolders().DataFolder, setup, options, progress);
  if (!quiet) std::fprintf(stderr, "\n");
  // The message log is printed whatever the outcome, so failed runs still show their messages.
  for (const auto& line : importMessageLog().lines()) print(line);
  return result.outcome == ImportRunResult::Outcome::Completed ? 0 : 1;
}

int importV1(const std::vector<std::string>& args) {
  std::optional<V1Edition> edition;
  std::string path;
  for (const auto& a : args) {
    // The last edition flag wins: "--standard --professional" imports as Professional.
    if (a == "--professional") edition = V1Edition::Professional;
    else if (a == "--standard") edition = V1Edition::Standard;
    else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
    else return usage(kV1Usage);
  }
  if (!edition || path.empty()) return usage(kV1Usage);
  // The tables are opened in a separate step inside try, so a table error becomes a message and
  // exit code 1 rather than an escaping exception.
  Tdm tdm(appFolders().DataFolder, Tdm::OpenMode::Deferred);
  try {
    tdm.OpenAllTables();
  } catch (const TableError& e) {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
  V1Import import(tdm, appFolders(), *edition);
  std::string lastStatus;
  // Only the latest status line is kept and printed once after the run, instead of every
  // intermediate status.
  const V1ImportResult result = import.run(path, [&](const std::string& s) { lastStatus = s; });
  if (!lastStatus.empty()) print(lastStatus);
  if (!result.detail.empty()) print(result.detail);
  // The rest are this tool's own texts (UTF-8 here).
  if (!result.started) return 1;
  // Skipped records are reported only when there are any, while copied pictures are always
  // reported, even when the count is 0.
  if (result.skipped > 0) std::printf("%lld Datensätze übersprungen\n", result.skipped);
  std::printf("%lld Bilder kopiert\n", result.picturesCopied);
  // Attribute lists are only counted for the Professional edition.
  if (*edition == V1Edition::Professional) std::printf("%lld Attributlisten kopiert\n", result.attributeFilesCopied);
  // The counts above are printed even when the table could not be read; only the exit code shows
  // that failure.
  return result.tableRead ? 0 : 1;
}

}  // namespace

void registerCommands_import() {
  registerCommand({"import-text", kTextUsage,
                   "importiert Artikel aus einer Textdatei mit der Zuordnung einer Import-Spezifikation",
                   importText});
  // The shorter name for the same command.
  registerCommand({"import", std::string("import ") + kTextOptions, "wie import-text", importText});
  registerCommand({"import-v1", kV1Usage,
                   "übernimmt einen Katalog der Version 1 (Professional oder Standard) mit Bildern und Attributlisten",
                   importV1});
}

}  // namespace quarvel::cli
