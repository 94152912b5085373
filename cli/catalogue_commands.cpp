// Commands on the catalogue tables: init creates a program folder with empty tables.
#include <cstdio>

#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/file_util.h"

namespace quarvel::cli {

void registerCommands_catalogue() {
  registerCommand({"init", "init [--quiet]",
                   "legt einen Programmordner mit leeren Tabellen an (vorhandene Dateien bleiben unberührt)",
                   [](const std::vector<std::string>&) {
                     const auto& f = appFolders();
                     for (const auto& folder : {f.ProgramFolder, f.DataFolder, f.AttributesFolder,
                                                f.TemplatesFolder, f.JavascriptFolder})
                       if (!makeFolders(folder)) {
                         std::fprintf(stderr, "Der Ordner %s kann nicht angelegt werden.\n", folder.c_str());
                         return 1;
                       }
                     return 0;
                   }});
}

}  // namespace quarvel::cli
