// quarvel-cli print: the printed catalogue as a PDF file, the same pages the print dialog
// makes, without windows (Qt's offscreen platform gives the fonts and the PDF writer).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

#ifdef QUARVEL_HAS_REPORT
#include <QGuiApplication>
#include <QPrinter>
#include <memory>

#include "catalogue/shop_settings.h"
#include "catalogue/table_store.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/numbers.h"
#include "core/text.h"
#include "maintenance/report_data.h"
#include "maintenance/report_layout.h"
#endif

namespace quarvel::cli {

namespace {

// Usage line of the print command, shown by usage() and by the registration.
constexpr const char* PrintUsage = "print --pdf DATEI [--group NUMMER] [--no-texts] [--no-pictures]";

#ifdef QUARVEL_HAS_REPORT
int usage() {
  std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", PrintUsage);
  return 2;
}

// Reads the catalogue report from the data folder, lays it out on a high-resolution PDF printer
// and prints the number of pages, groups and articles.
int printCatalogue(const std::vector<std::string>& args) {
  std::string pdf;
  ReportOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --pdf needs a value; a lone "--pdf" falls to the usage error, and the file name is required
    // below.
    if (a == "--pdf" && i + 1 < args.size()) {
      pdf = args[++i];
    } else if (a == "--group" && i + 1 < args.size()) {
      const auto count = parseInt(args[++i]);
      if (!count) {
        std::fprintf(stderr, "Keine Warengruppennummer: %s\n", args[i].c_str());
        return 2;
      }
      // --group narrows the range to that single group; a non-numeric value gives exit code 2.
      options.range = ReportOptions::Range::CurrentGroup;
      options.currentGroup = *count;
    } else if (a == "--no-texts") {
      options.printTexts = false;
    } else if (a == "--no-pictures") {
      options.printPictures = false;
    } else {
      return usage();
    }
  }
  if (pdf.empty()) return usage();

  const AppFolders& folders = appFolders();
  if (!folderExists(folders.DataFolder)) {
    std::fprintf(stderr, "Der Datenordner %s existiert nicht.\n", folders.DataFolder.c_str());
    return 1;
  }
  ShopSettings settings;
  settings.load(IniFile(folders.SettingsFile));
  CatalogueReport report;
  try {
    report = readCatalogueReport(folders.DataFolder, folders.MediumImagesFolder, settings, options);
  } catch (const TableError& e) {
    std::fprintf(stderr, "Datenbankfehler: %s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
  // A requested group that yields no groups in the report does not exist, so the command stops
  // before any PDF is written.
  if (options.range == ReportOptions::Range::CurrentGroup && report.groups.empty()) {
    std::fprintf(stderr, "Es gibt keine Warengruppe mit der Nummer %lld.\n", options.currentGroup);
    return 1;
  }

  // The tool has no application object of its own. This one must end before the
  // function returns: destroyed during static teardown, Qt complains on stderr.
  int argc = 3;
  char name[] = "quarvel-cli";
  char platformOption[] = "-platform";
  char platform[] = "offscreen";
  char* argv[] = {name, platformOption, platform, nullptr};
  // Declared after argc and argv, so it is destroyed before them, as QGuiApplication keeps
  // references to both. An application that already exists is used and not owned.
  std::unique_ptr<QGuiApplication> application;
  if (!QCoreApplication::instance()) application = std::make_unique<QGuiApplication>(argc, argv);
  // HighResolution uses the printer's own resolution, not the screen's.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  setUpReportPage(printer);
  QString error;
  int pages = 0;
  // On failure the layout's error text goes to stderr and the exit code is 1.
  if (!printCatalogueReport(printer, report, &error, &pages)) {
    std::fprintf(stderr, "%s\n", error.toStdString().c_str());
    return 1;
  }
  std::printf("%s: %d Seiten, %zu Warengruppen, %d Artikel\n", pdf.c_str(), pages, report.groups.size(),
              report.articleCount());
  return 0;
}
#endif

}  // namespace

// Without QUARVEL_HAS_REPORT nothing is registered, so "print" is not a known command.
void registerCommands_print() {
#ifdef QUARVEL_HAS_REPORT
  registerCommand({"print", PrintUsage,
                   "schreibt den gedruckten Katalog als PDF-Datei (mit --group nur diese Warengruppe ohne "
                   "Untergruppen)",
                   printCatalogue});
#endif
}

}  // namespace quarvel::cli
