// Start of the main window on a big catalogue: from the process start until the window
// is shown, its first-show steps have run and no event is waiting, measured in a fresh
// process each time. The same start on an empty catalogue is the reference.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/catalogue_form.h"
#include "catalogue/catalogue_schema.h"
#include "core/app_folders.h"
#include "core/event_pump.h"
#include "core/messages.h"

using namespace quarvel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Clears what an earlier run left in the folder so each run starts from nothing. It returns the
// path with a trailing slash, so file names can be appended directly.
std::string freshFolder(const char* name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir.string() + "/";
}

// Raw inserts: filling is not what is measured.
void fill(const std::string& folder, int topGroups, int subGroups, int articlesPerGroup) {
  const std::string data = folder + "data/";
  // The tables must exist before the INSERTs below are prepared against them.
  createMissingCatalogueTables(data);
  sqlite3* db = nullptr;
  sqlite3_open((data + "ProductGroups.DB").c_str(), &db);
  // All group rows go into one transaction; without it SQLite would commit every INSERT on its
  // own.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* group = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO ProductGroups (Count, ProductGroup, Parent, Sequence) VALUES (?, ?, ?, ?)", -1,
                     &group, nullptr);
  // Holds every group number in insertion order, top-level groups included, so that each group
  // receives articles. With subGroups = 10 the inner loop adds 9 subgroups per top group, so 500
  // top groups give 500 × 10 = 5,000 entries.
  std::vector<int> leaves;
  int count = 0;
  // Binds the next Count value itself (1, 2, 3, ...) and returns it, so a subgroup's Parent can
  // point at the top group just added.
  auto addGroup = [&](const std::string& name, int parent, int sequence) {
    sqlite3_bind_int(group, 1, ++count);
    sqlite3_bind_text(group, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(group, 3, parent);
    sqlite3_bind_int(group, 4, sequence);
    sqlite3_step(group);
    sqlite3_reset(group);
    return count;
  };
  for (int t = 1; t <= topGroups; ++t) {
    const int top = addGroup("Warengruppe " + std::to_string(t), 0, t);
    leaves.push_back(top);
    for (int s = 1; s < subGroups; ++s) leaves.push_back(addGroup("Untergruppe " + std::to_string(s), top, s));
  }
  sqlite3_finalize(group);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  sqlite3_open((data + "Catalogue.DB").c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* article = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO Catalogue (ProductGroup, Sequence, ItemNumber, ItemDescription, ItemText, Price, "
                     "IsActive, IsOnIndexPage, IsMarked, IsVariant, IsTextInput, IsLink, HasDetail, VATRate) "
                     "VALUES (?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 0)",
                     -1, &article, nullptr);
  int n = 0;
  for (int g : leaves)
    for (int a = 1; a <= articlesPerGroup; ++a, ++n) {
      const std::string number = "A" + std::to_string(n), name = "Artikel " + std::to_string(n);
      sqlite3_bind_int(article, 1, g);
      sqlite3_bind_int(article, 2, a);
      sqlite3_bind_text(article, 3, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(article, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(article, 5, "Beschreibung des Artikels mit etwas Text.", -1, SQLITE_STATIC);
      // Prices cycle through 9.95 to 108.95; for example, n = 250 gives 9.95 + 50 = 59.95.
      sqlite3_bind_double(article, 6, 9.95 + n % 100);
      sqlite3_step(article);
      sqlite3_reset(article);
    }
  sqlite3_finalize(article);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The program's own start (without the splash), until nothing is left to do.
int child(const std::string& folder, int argc, char** argv) {
  // The clock starts before the folders are set and QApplication is built, so both are part of the
  // measured start.
  const auto t0 = Clock::now();
  setAppFolders(AppFolders::fromExecutable(folder + "quarvel"));
  // main passes argc = 1, so Qt sees only the program name and not the --child arguments.
  QApplication app(argc, argv);
  ScriptedMessages answers;  // a message box would stop the clock
  ScopedMessageSink sink(&answers);
  setEventPump([] { QCoreApplication::processEvents(); });
  TCatalogueForm form;
  form.createDataModule();
  form.createWindows();
  form.show();
  while (!form.firstShowDone()) QCoreApplication::processEvents();
  // One more pass runs what the first-show steps left queued, so that no event is still waiting
  // when the clock stops.
  QCoreApplication::processEvents();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // This is the only line written to stdout, and the parent reads it from the pipe as this run's
  // seconds.
  std::printf("%.3f\n", seconds);
  // Scripted answers go to stderr, which the child inherits from the parent. They therefore show
  // on the terminal and stay out of the parsed output.
  for (const auto& m : answers.log) std::fprintf(stderr, "  message: %s\n", m.text.c_str());
  return 0;
}

// Median of five fresh starts, read from the child's output.
double startSeconds(const char* self, const std::string& folder, long& peakKiB) {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      // The child's stdout becomes the write end of the pipe.
      dup2(pipeFd[1], 1);
      close(pipeFd[0]);
      execl(self, self, "--child", folder.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; the nonzero status makes the parent reject the run.
      _exit(127);
    }
    // The parent closes its write end so that read returns end of file if the child exits without
    // printing.
    close(pipeFd[1]);
    char buf[64] = {};
    // A single read of at most 63 bytes, which leaves room for the zero terminator that the
    // initialiser already put in place.
    const ssize_t got = read(pipeFd[0], buf, sizeof buf - 1);
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // ru_maxrss is in KiB on Linux. Every run overwrites it, so the caller gets the peak of the
    // last run.
    peakKiB = usage.ru_maxrss;
    // A failed fork target, an empty output or a nonzero exit fails the whole measurement with -1.
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    runs.push_back(std::atof(buf));
  }
  std::sort(runs.begin(), runs.end());
  // With five runs the index is 5 / 2 = 2, the middle of the sorted times.
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // The same binary, started again by startSeconds with --child and a folder, takes this branch.
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    int qtArgc = 1;
    return child(argv[2], qtArgc, argv);
  }
  // This is set before any fork, so every child inherits the offscreen platform when no display is
  // available.
  if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* self = "/proc/self/exe";
  char path[4096] = {};
  // Children are started from the resolved executable path.
  if (readlink(self, path, sizeof path - 1) <= 0) return 1;

  const std::string empty = freshFolder("quarvel-bench-start-empty");
  // The reference catalogue: its tables exist but hold no rows.
  createMissingCatalogueTables(empty + "data/");
  const std::string big = freshFolder("quarvel-bench-start-big");
  const auto f0 = Clock::now();
  // 500 top groups × (1 + 9 subgroups) × 20 articles = 100,000 articles, which matches the printed
  // figures.
  fill(big, 500, 10, 20);
  std::printf("Start of the main window (median of 5 fresh processes, platform %s)\n", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "xcb");
  std::printf("  catalogue of 100,000 articles in 5,000 groups filled in %.2f s (not timed)\n",
              std::chrono::duration<double>(Clock::now() - f0).count());
  long emptyPeak = 0, bigPeak = 0;
  const double emptySeconds = startSeconds(path, empty, emptyPeak);
  const double bigSeconds = startSeconds(path, big, bigPeak);
  if (emptySeconds < 0 || bigSeconds < 0) {
    std::printf("  a start failed\n");
    return 1;
  }
  std::printf("  empty catalogue: %.3f s, %ld MiB resident\n", emptySeconds, emptyPeak / 1024);
  std::printf("  100,000 articles: %.3f s, %ld MiB resident (goal < 1.5 s)\n", bigSeconds, bigPeak / 1024);
  std::printf("  ratio big/empty: %.2f\n", bigSeconds / emptySeconds);
  // Setting QUARVEL_BENCH_KEEP leaves both folders in place for inspection.
  if (!getenv("QUARVEL_BENCH_KEEP")) {
    fs::remove_all(empty);
    fs::remove_all(big);
  }
  return 0;
}
