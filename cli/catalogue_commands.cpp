// Commands on the catalogue tables: init creates a program folder with empty tables.
#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue_schema.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/text.h"

namespace quarvel::cli {

// Registers init, which creates the five folders in turn and then the catalogue tables still
// missing in the data folder. The first folder that cannot be made ends the command with status 1,
// before any table is touched.
void registerCommands_catalogue() {
  registerCommand({"init", "init [--quiet]",
                   "legt einen Programmordner mit leeren Tabellen an (vorhandene Dateien bleiben unberührt)",
                   [](const std::vector<std::string>& args) {
                     // --quiet may stand anywhere among the arguments; any other argument is
                     // ignored rather than rejected.
                     const bool quiet = std::find(args.begin(), args.end(), "--quiet") != args.end();
                     const auto& f = appFolders();
                     for (const auto& folder : {f.ProgramFolder, f.DataFolder, f.AttributesFolder,
                                                f.TemplatesFolder, f.JavascriptFolder})
                       if (!makeFolders(folder)) {
                         std::fprintf(stderr, "Der Ordner %s kann nicht angelegt werden.\n", folder.c_str());
                         return 1;
                       }
                     try {
                       // Each name the call returns is printed after the data folder path, which
                       // ends in a separator, so the line shows the full file path.
                       for (const auto& name : createMissingCatalogueTables(f.DataFolder))
                         if (!quiet) std::printf("angelegt: %s%s\n", f.DataFolder.c_str(), name.c_str());
                     } catch (const TableError& e) {
                       // A table that cannot be created ends the command with status 1; tables
                       // created before it stay in place.
                       std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
                       return 1;
                     }
                     return 0;
                   }});
}

}  // namespace quarvel::cli
