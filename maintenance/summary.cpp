/*
 * Counts the plain files directly inside each shop folder, with their total size, and turns the
 * counts into rows of display text. collectShopSummary walks a fixed table of row names and
 * AppFolders members, calls countFolder for each one and formats the results with formatInt and
 * formatKiloBytes. It adds each count to a running total. The page statistics of the last build
 * are inserted as bracketed rows after the first folder and are not added to the total.
 */
#include "maintenance/summary.h"

#include <filesystem>
#include <system_error>

#include "core/app_folders.h"
#include "core/numbers.h"

namespace quarvel {

namespace fs = std::filesystem;

std::string formatKiloBytes(long long bytes) {
  // The division is done in double so the fraction survives, and the "0.00" pattern then rounds it
  // to two decimals.
  return formatFloat(static_cast<double>(bytes) / 1024.0, "0.00", regionalSettings().decimalSeparator) + " KBytes";
}

FolderCount countFolder(const std::string& folder) {
  FolderCount count;
  std::error_code ec;
  // The error_code overload is used so that a missing or unreadable folder returns the empty count
  // instead of throwing.
  fs::directory_iterator it(folder, ec);
  if (ec) return count;
  // increment(ec) replaces ++it, so an error in the middle of the walk stops it and keeps the
  // counts gathered so far.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code fileError;
    // Links count as what they point to; anything that is not a plain file is skipped.
    if (!it->is_regular_file(fileError)) continue;
    const auto size = it->file_size(fileError);
    // A file whose size cannot be read is left out of both counts, so files and bytes always
    // describe the same set.
    if (fileError) continue;
    ++count.files;
    count.bytes += static_cast<long long>(size);
  }
  return count;
}

std::vector<SummaryRow> collectShopSummary(const AppFolders& folders, const ShopPageStatistics& pages) {
  // Holds pointers into `folders`, which is a reference parameter and outlives the loop.
  struct FolderRow {
    const char* name;
    const std::string* folder;
  };
  // Windows-1252: "Mittelgroße" holds 0xDF.
  const FolderRow folderRows[] = {
      {"Onlineshop insgesamt", &folders.ShopFolder}, {"XML", &folders.XmlFolder},
      {"Logos", &folders.ImagesFolder},              {"Kleine Bilder", &folders.SmallImagesFolder},
      {"Mittelgro\xDF" "e Bilder", &folders.MediumImagesFolder}, {"Gro\xDF" "e Bilder", &folders.BigImagesFolder},
      {"Sonstige Dateien", &folders.FilesFolder}};

  std::vector<SummaryRow> rows;
  FolderCount total;
  // An index loop is used because the page rows must follow the first entry only.
  for (size_t i = 0; i < std::size(folderRows); ++i) {
    const FolderCount count = countFolder(*folderRows[i].folder);
    rows.push_back({folderRows[i].name, formatInt(count.files), formatKiloBytes(count.bytes), *folderRows[i].folder});
    total.files += count.files;
    total.bytes += count.bytes;
    // The pages of the last build lie in the shop folder already: shown, not added.
    if (i == 0 && pages.cataloguePages > 0) {
      rows.push_back({"Katalogseiten", "(" + formatInt(pages.cataloguePages) + ")",
                      "(" + formatKiloBytes(pages.catalogueBytes) + ")", {}});
      rows.push_back({"Detailseiten", "(" + formatInt(pages.detailPages) + ")",
                      "(" + formatKiloBytes(pages.detailBytes) + ")", {}});
    }
  }
  // The default-constructed row gives an empty line between the folders and the total.
  rows.push_back({});
  rows.push_back({"Gesamt", formatInt(total.files), formatKiloBytes(total.bytes), {}});
  return rows;
}

}  // namespace quarvel
