// Commands of the database service: index rebuild (with packing) and consistency check,
// printing the same protocol lines as the service window.
#include <algorithm>
#include <cstdio>

#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/text.h"
#include "maintenance/database_service.h"

namespace quarvel::cli {

namespace {

// Only an exact match counts: "--pack=1" or a differently cased option does not.
bool hasOption(const std::vector<std::string>& args, const char* option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

// Unknown options are refused before anything touches the tables.
bool onlyOptions(const std::vector<std::string>& args, const char* allowed) {
  // Every argument must equal the one allowed option. Repeats pass, so "--pack --pack" is
  // accepted, and an empty list returns true.
  for (const auto& a : args) {
    if (a == allowed) continue;
    std::fprintf(stderr, "Unbekannte Option: %s\n", a.c_str());
    return false;
  }
  return true;
}

// Opens every table of the data folder and runs one service operation. Its success gives exit code
// 0; its failure, or any setup error, gives 1.
int runService(const std::function<bool(DatabaseService&)>& operation) {
  const std::string& data = appFolders().DataFolder;
  if (!folderExists(data)) {
    std::fprintf(stderr, "Der Datenordner %s existiert nicht.\n", data.c_str());
    return 1;
  }
  // The tables are opened in deferred mode and then opened explicitly below, so a TableError is
  // caught here and reported as a database error.
  Tdm tdm(data, Tdm::OpenMode::Deferred);
  try {
    tdm.OpenAllTables();
  } catch (const TableError& e) {
    std::fprintf(stderr, "Datenbankfehler: %s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
  // tdm and hooks are declared before the service, so they outlive it.
  CommandHooks hooks;
  DatabaseService service(tdm, hooks);
  // Each protocol line is converted to UTF-8 and flushed at once, so progress shows while a long
  // operation runs.
  service.onLine = [](const std::string& line) {
    std::printf("%s\n", cp1252ToUtf8(line).c_str());
    std::fflush(stdout);
  };
  return operation(service) ? 0 : 1;
}

}  // namespace

void registerCommands_maintenance() {
  registerCommand({"reindex", "reindex [--pack]",
                   "erstellt die Indizes aller Katalogtabellen neu (mit --pack zusätzlich gepackt)",
                   [](const std::vector<std::string>& args) {
                     // Any other argument gives exit code 2 before the tables are opened.
                     if (!onlyOptions(args, "--pack")) return 2;
                     // Without --pack the rebuild uses KeepSpace.
                     const PackOption pack = hasOption(args, "--pack") ? PackOption::Pack : PackOption::KeepSpace;
                     return runService([pack](DatabaseService& s) { return s.rebuildIndexes(pack); });
                   }});
  registerCommand({"check-db", "check-db [--delete-orphans]",
                   "prüft die Katalogdatenbank (mit --delete-orphans werden verwaiste Artikel gelöscht)",
                   [](const std::vector<std::string>& args) {
                     if (!onlyOptions(args, "--delete-orphans")) return 2;
                     const bool remove = hasOption(args, "--delete-orphans");
                     return runService([remove](DatabaseService& s) { return s.checkConsistency(remove); });
                   }});
}

}  // namespace quarvel::cli
