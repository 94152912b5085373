// Text import speed: a CSV file of N articles (three-level group path, item number, name,
// description, price; Windows-1252, semicolons, quoted values) imported through the import
// run with "WG, Artikelnummer " matching, against sqlite3's .import of the same file into
// a plain table, measured in the same run. Also prints the resident memory at points of
// the run, which must not grow with the file's length beyond the catalogue itself, and
// the processor time of both sides, which other work on the machine does not inflate.
// Run: build/bench/bench_import [N]   (default 100,000)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/catalogue_schema.h"
#include "core/messages.h"
#include "import/import_run.h"

using namespace quarvel;
using Clock = std::chrono::steady_clock;

namespace {

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

void writeCsv(const std::string& path, long n) {
  std::ofstream out(path, std::ios::binary);
  out << "Kategorie;Gruppe;Untergruppe;Nr;Name;Beschreibung;Preis\r\n";
  for (long i = 0; i < n; ++i) {
    // Exports are usually sorted by group: 100 articles per lowest group.
    const long g = i / 100;
    out << "Kategorie " << g / 100 << ";Gruppe " << g / 10 << ";Untergruppe " << g << ";A-" << i
        << ";\"Artikel " << i << "; gr\xF6\xDF" "er\";Beschreibung des Artikels " << i
        << " mit ein paar W\xF6rtern mehr;" << (i % 1000) << "." << (i % 100) << "\r\n";
  }
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User and system time of this process (RUSAGE_SELF) or of its finished children.
double cpuSeconds(int who) {
  rusage usage {};
  getrusage(who, &usage);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/quarvel-bench-import-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string work = std::string(pattern) + "/";
  const std::string csv = work + "artikel.csv";
  const std::string data = work + "data/";
  writeCsv(csv, n);
  createMissingCatalogueTables(data);
  std::printf("file: %ld lines, %.1f MB\n", n, static_cast<double>(fs::file_size(csv)) / 1e6);

  ScriptedMessages quiet;
  ScopedMessageSink sink(&quiet);
  TextImportSettings settings;
  ImportSetup setup(settings);
  setup.openWindow();
  setup.chooseSourceKind("CSV");
  setup.acceptSourceFile(setup.prepareSourceFile(csv));
  auto& rows = setup.assignments;
  rows.lbImportZuord = {"Kategorie+'|'+Gruppe+'|'+Untergruppe", "Nr", "Name", "Beschreibung", "Preis"};
  rows.lbKatalogZuord = {"Warengruppe", "Artikelnummer", "Artikelbezeichnung", "Artikelbeschreibung", "Preis"};
  rows.lboxZuordnungen.assign(5, "");
  ImportRunOptions options;
  options.matching = ArticleMatching::GroupAndItemNumber;
  ImportProgress progress;
  long memoryAt[4] = {residentKb(), 0, 0, 0};
  long written = 0;
  progress.setProgressText = [&](const std::string&) {
    ++written;  // called every tenth article
    const long done = written * 10;
    if (done == n / 4) memoryAt[1] = residentKb();
    if (done == n / 2) memoryAt[2] = residentKb();
  };

  const auto start = Clock::now();
  const double cpuStart = cpuSeconds(RUSAGE_SELF);
  const ImportRunResult result = ImportRun(data, setup, options, progress);
  const double ours = seconds(start);
  const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
  memoryAt[3] = residentKb();
  if (result.written != n || !quiet.log.empty()) {
    std::fprintf(stderr, "import wrote %lld of %ld articles: %s\n", result.written, n, result.message.c_str());
    return 1;
  }

  const std::string plain = work + "plain.db";
  const std::string command = "sqlite3 " + plain + " -cmd '.mode csv' -cmd '.separator ;' '.import " + csv +
                              " articles' > /dev/null";
  const auto sqliteStart = Clock::now();
  const double childCpuStart = cpuSeconds(RUSAGE_CHILDREN);
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "sqlite3 .import failed\n");
    return 1;
  }
  const double theirs = seconds(sqliteStart);
  const double theirsCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpuStart;

  std::printf("import run (WG, Artikelnummer): %8.2f s  %9.0f rows/s\n", ours, n / ours);
  std::printf("sqlite3 .import (plain table):  %8.2f s  %9.0f rows/s\n", theirs, n / theirs);
  std::printf("ratio (import / .import, goal >= 0.3): %.2f\n", theirs / ours);
  std::printf("processor time: import run %.2f s, .import %.2f s (shell and sqlite3), ratio %.2f\n", oursCpu,
              theirsCpu, theirsCpu / oursCpu);
  std::printf("resident memory: start %ld KB, 1/4 %ld KB, 1/2 %ld KB, end %ld KB\n", memoryAt[0], memoryAt[1],
              memoryAt[2], memoryAt[3]);
  fs::remove_all(work);
  return 0;
}
