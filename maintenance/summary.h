// The shop summary: how many files the generated shop consists of and how much space they
// take, per folder of the shop folder, with the catalogue and detail pages of the last
// build that was started to be shown.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

struct AppFolders;

// What the last completed build wrote (0 before the first one).
struct ShopPageStatistics {
  long long cataloguePages = 0;
  long long catalogueBytes = 0;
  long long detailPages = 0;
  long long detailBytes = 0;
};

struct SummaryRow {
  std::string folder;  // "Verzeichnis"
  std::string files;   // "Dateien"
  std::string size;    // "Größe"
  std::string path;    // "Pfad"
};

// B bytes as B / 1024 with two decimals and the regional decimal separator, then
// " KBytes": 0 -> "0,00 KBytes", 1536 -> "1,50 KBytes", 1023 -> "1,00 KBytes".
std::string formatKiloBytes(long long bytes);

struct FolderCount {
  long long files = 0;
  long long bytes = 0;
};
// The files directly in the folder (hidden ones included, subfolders skipped); a missing
// folder counts 0 files of 0 bytes.
FolderCount countFolder(const std::string& folder);

// The rows of the summary, in order: "Onlineshop insgesamt", the two page rows when the
// last build wrote a catalogue page, "XML", "Logos", the three picture folders,
// "Sonstige Dateien", an empty row and "Gesamt". Texts are Windows-1252.
std::vector<SummaryRow> collectShopSummary(const AppFolders& folders, const ShopPageStatistics& pages);

}  // namespace quarvel
