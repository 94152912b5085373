// build: the shop build run of the program without windows. Writes the shop folder of the
// program folder from the chosen style template (or --template DIR), then prints the
// BuildLog, the page statistics and where the start page is. Exit status 1 when the run
// was cancelled (no style template, a missing template file, a page not written).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/text.h"
#include "generator/shop_build.h"

namespace quarvel::cli {

namespace {

constexpr const char* kBuildUsage = "build [--template ORDNER] [--quiet]";

int usage() {
  std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", kBuildUsage);
  return 2;
}

std::string kiloBytes(long long bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f KBytes", static_cast<double>(bytes) / 1024.0);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

int build(const std::vector<std::string>& args) {
  std::string templateFolder;
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--template" && i + 1 < args.size()) {
      templateFolder = args[++i];
    } else if (args[i] == "--quiet") {
      quiet = true;
    } else {
      return usage();
    }
  }

  AppFolders folders = appFolders();
  // The choice the program stored with the main window's values.
  folders.TemplatePath = IniFile(folders.SettingsFile).readString("TCatalogueForm", "TemplatePath", "");
  if (!templateFolder.empty()) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(templateFolder, ec);
    folders.TemplatePath = withTrailingSeparator(ec ? templateFolder : absolute.lexically_normal().string());
  }

  ShopSettings settings;
  DerivedShopValues derived;
  applyShopSettings(IniFile(folders.SettingsFile), settings, derived);

  BuildLog::instance().clear();
  ShopBuildResult result;
  try {
    Tdm tdm(folders.DataFolder, Tdm::OpenMode::Deferred);
    tdm.OpenAllTables();
    ShopBuild run(tdm, settings, derived, folders);
    result = run.Run(true);
  } catch (const std::exception& e) {
    for (const auto& line : BuildLog::instance().lines()) std::fprintf(stderr, "%s\n", cp1252ToUtf8(line).c_str());
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }

  if (!quiet)
    for (const auto& line : BuildLog::instance().lines()) std::printf("%s\n", cp1252ToUtf8(line).c_str());
  if (result.cancelled()) {
    std::fprintf(stderr, "Erzeugung abgebrochen.\n");
    return 1;
  }
  const BuildStatistics& s = result.statistics;
  std::printf("Katalogseiten: %lld (%s)\n", s.cataloguePages, kiloBytes(s.catalogueBytes).c_str());
  std::printf("Detailseiten: %lld (%s)\n", s.detailPages, kiloBytes(s.detailBytes).c_str());
  std::printf("Onlineshop: %s\n", folders.ShopFolder.c_str());
  std::printf("Startseite: %s\n", result.startPage.c_str());
  return 0;
}

}  // namespace

void registerCommands_build() {
  registerCommand({"build", kBuildUsage,
                   "erzeugt den Onlineshop aus der gewählten Stilvorlage (Protokoll, Statistik und Startseite auf "
                   "die Standardausgabe)",
                   build});
}

}  // namespace quarvel::cli
