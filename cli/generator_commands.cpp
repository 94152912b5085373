// Commands of the shop generator: render expands one template file for the catalogue of
// the program folder, with the same interpreter as the build run (the template author's
// preview tool). The page goes to standard output as it would be saved (Windows-1252,
// CR LF), the BuildLog to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/numbers.h"
#include "core/text.h"
#include "generator/generator_context.h"
#include "generator/page_names.h"
#include "generator/template_interpreter.h"

namespace quarvel::cli {

namespace {

constexpr const char* kRenderUsage = "render DATEI [--group COUNT] [--article COUNT] [--xml] [--shop-page]";

int usage() {
  std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", kRenderUsage);
  return 2;
}

void printLog() {
  for (const auto& line : BuildLog::instance().lines()) std::fprintf(stderr, "%s\n", cp1252ToUtf8(line).c_str());
}

int render(const std::vector<std::string>& args) {
  std::string file;
  std::optional<long long> group, article;
  bool xml = false, shopPage = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--group" || a == "--article") && i + 1 < args.size()) {
      const auto n = parseInt(args[++i]);
      if (!n) return usage();
      (a == "--group" ? group : article) = *n;
    } else if (a == "--xml") {
      xml = true;
    } else if (a == "--shop-page") {
      shopPage = true;
    } else if (!a.empty() && a[0] != '-' && file.empty()) {
      file = a;
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();
  if (!fileExists(file)) {
    std::fprintf(stderr, "Die Datei %s wurde nicht gefunden.\n", file.c_str());
    return 1;
  }

  AppFolders folders = appFolders();
  // Inclusions resolve in the style template that holds the file.
  const std::string folder = folderOf(file);
  folders.TemplatePath = folder.empty() ? "./" : folder;

  ShopSettings settings;
  DerivedShopValues derived;
  applyShopSettings(IniFile(folders.SettingsFile), settings, derived);

  try {
    Tdm tdm(folders.DataFolder, Tdm::OpenMode::Deferred);
    tdm.OpenAllTables();
    Table& groups = tdm.ProductGroups;
    Table& articles = tdm.Catalogue;
    tdm.setGroupLinkActive(true);
    if (group && !groups.locate("Count", std::to_string(*group), false)) {
      std::fprintf(stderr, "Die Warengruppe %lld gibt es nicht.\n", *group);
      return 1;
    }
    // Like the build run: only active articles.
    articles.setFilter("IsActive='True'");
    articles.setFiltered(true);
    if (article && !articles.locate("Count", std::to_string(*article), false)) {
      std::fprintf(stderr, "Den aktiven Artikel %lld gibt es in dieser Warengruppe nicht.\n", *article);
      return 1;
    }

    // The page kind follows the build run: ".xml" files are XML pages, detail and category
    // pages get no head lines, catalogue pages get their group's keywords.
    const std::string name = lowerCase(fileNameOf(file));
    xml = xml || (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0);
    const bool decorate = !xml && name != "detailpage.htm" && name != "category.htm";
    RunState state;
    state.XmlMode = xml;
    const IniFile templateIni(folders.TemplatePath + "template.ini");
    state.ForceDetailPages = templateIni.readInteger("OPTIONS", "FORCEDETAILPAGES", 0) != 0;
    GeneratorContext context(tdm, settings, derived, folders, state);
    if (shopPage) {
      state.keywordsByGroup = true;
      state.PageGroup.Count = context.currentGroupCount();
      state.PageGroup.GroupPath = context.currentGroupPath();
    }
    OutputLines out;
    TemplateInterpreter(context).RunFile(file, out);
    if (decorate)
      out.edit([&](auto& lines) { DecorateHead(lines, shopPage ? state.PageGroup.GroupPath : std::string(), settings); });
    const std::string page = out.text();
    std::fwrite(page.data(), 1, page.size(), stdout);
    printLog();
    return 0;
  } catch (const BuildCancelled&) {
    printLog();
    std::fprintf(stderr, "Erzeugung abgebrochen.\n");
    return 1;
  } catch (const TableError& e) {
    printLog();
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
}

}  // namespace

void registerCommands_generator() {
  registerCommand({"render", kRenderUsage,
                   "expandiert eine Vorlagendatei für den Katalog (Seite auf die Standardausgabe, Protokoll auf die "
                   "Fehlerausgabe)",
                   render});
}

}  // namespace quarvel::cli
