// The main window on a big catalogue: 100,000 articles in 5,000 groups, filled through
// the data module, then the group tree, the Standard page, the searches, the marked
// commands and the consistency check driven through the window's own controls and menu
// entries. Each command is set against the same work done by one plain SQLite statement
// on a copy of the table file, in the same process.
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue_form.h"
#include "catalogue/article_pages_form.h"
#include "catalogue/catalogue_schema.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/group_tree_form.h"
#include "catalogue/search_form.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/event_pump.h"
#include "core/messages.h"
#include "maintenance/db_service_form.h"

using namespace quarvel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// CPU time of the main thread: on a machine busy with other work the wall clock shows the
// waiting too, the CPU time only this program's work.
double threadCpu() {
  // Gives CPU seconds consumed by the calling thread only; other threads and waiting are not
  // counted.
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Sample {
  double wall = 0;
  double cpu = 0;
};

// Captures wall and CPU time at construction; elapsed() can be called repeatedly, and each call
// measures from that same start.
class Stopwatch {
 public:
  Stopwatch() : wall_(Clock::now()), cpu_(threadCpu()) {}
  Sample elapsed() const { return {secondsSince(wall_), threadCpu() - cpu_}; }

 private:
  Clock::time_point wall_;
  double cpu_;
};

// v is taken by value, so sorting leaves the caller's vector alone. The index is q × size, capped
// at the last element: 7 values at q = 0.5 give index 3, the middle one; an empty input gives 0.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Median of wall and CPU time separately.
Sample median(const std::vector<Sample>& samples) {
  std::vector<double> wall, cpu;
  for (const Sample& s : samples) wall.push_back(s.wall), cpu.push_back(s.cpu);
  return {quantile(wall, 0.5), quantile(cpu, 0.5)};
}

// Only wall time counts here, and an empty list gives 0.
double maximum(const std::vector<Sample>& samples) {
  double m = 0;
  for (const Sample& s : samples) m = std::max(m, s.wall);
  return m;
}

constexpr int kTopGroups = 50;
// Each top group gets 99 subgroups, so 50 × 100 = 5,000 groups in total.
constexpr int kSubGroups = 99;  // per top-level group: 50 * (1 + 99) = 5,000 groups
constexpr int kBigGroupArticles = 1000;
constexpr int kArticles = 100000;
// Articles with n % 20 == 7 are marked, which is one in twenty of the 100,000 articles numbered
// 0..99,999.
constexpr int kMarkEvery = 20;  // 5,000 marked
constexpr int kOrphans = 1000;
// Orphans get group numbers from this value upward, beyond any number the fill gives to a real
// group.
constexpr long long kGoneGroups = 1000000;  // group numbers no group carries

struct Catalogue {
  // Holds the Count values the data module assigned, read back after each post.
  std::vector<long long> groups;  // in the order they were appended
  long long bigGroup = 0;
  long long smallGroup = 0;
  std::string bigFirstNumber;
};

std::string articleNumber(int n) {
  char buf[16];
  // Zero-padded to six digits, so the numbers sort as text in numeric order; for example, 42
  // becomes "A000042".
  std::snprintf(buf, sizeof buf, "A%06d", n);
  return buf;
}

void fillArticle(Table& c, int n, const char* extra, bool mayBeMarked = true) {
  c["ItemNumber"].setString(articleNumber(n));
  c["ItemDescription"].setString("Artikel " + std::to_string(n) + " aus Baumwolle, Gr. " + std::to_string(36 + n % 12));
  c["ItemText"].setString("Ein solider Artikel mit ausfuehrlicher Beschreibung: Material, Pflegehinweise, "
                          "Lieferumfang und Masse. Nummer " +
                          std::to_string(n) + extra);
  c["Price"].setFloat(9.95 + n % 100);
  // The article text varies with n: Attribute1 is empty only for multiples of 3, and every 7th
  // article gets a link.
  c["Attribute1"].setString(n % 3 ? "Farben" : "");
  c["MediumImageFile"].setString("bild-" + std::to_string(n) + ".jpg");
  if (n % 7 == 0) c["ItemLink"].setString("https://example.org/a" + std::to_string(n));
  // Orphans pass false here, so the marked set holds exactly the 5,000 regular articles.
  if (mayBeMarked && n % kMarkEvery == 7) c["IsMarked"].setBoolean(true);
}

// Groups and articles through the data module, with its record rules (end-of-group
// numbering) and inside bulk scopes, as an import would write them.
Catalogue fill(const std::string& data) {
  Catalogue cat;
  Tdm tdm(data);
  tdm.setGroupLinkActive(false);
  Table& g = tdm.ProductGroups;
  {
    BulkScope bulk({&g});
    for (int t = 1; t <= kTopGroups; ++t) {
      g.append();
      g["ProductGroup"].setString("Warengruppe " + std::to_string(t));
      g["Parent"].setInteger(0);
      g["Sequence"].setInteger(t);
      g.post();
      // Count is filled in by post, so it is read only after the row is written; the subgroups
      // need it as their Parent.
      const long long top = g["Count"].asInteger();
      cat.groups.push_back(top);
      // Subgroups numbered 2, 4, 6, ...: the consistency check has them to renumber.
      for (int s = 1; s <= kSubGroups; ++s) {
        g.append();
        g["ProductGroup"].setString("Untergruppe " + std::to_string(t) + "." + std::to_string(s));
        g["Parent"].setInteger(top);
        // Subgroups are numbered 2, 4, ..., 198, with gaps the consistency check later closes.
        g["Sequence"].setInteger(2 * s);
        g.post();
        cat.groups.push_back(g["Count"].asInteger());
      }
    }
  }
  // This is index 5,000 / 2 + 50 = 2,550, the big group; the group appended right after it serves
  // as the small group for alternating clicks.
  const size_t bigIndex = cat.groups.size() / 2 + 50;
  cat.bigGroup = cat.groups[bigIndex];
  cat.smallGroup = cat.groups[bigIndex + 1];

  Table& c = tdm.Catalogue;
  BulkScope bulk({&c});
  const int others = static_cast<int>(cat.groups.size()) - 1;
  // The other 4,999 groups share 99,000 articles: base = 19, and 99,000 − 19 × 4,999 = 4,019 of
  // them get one more (20).
  const int base = (kArticles - kBigGroupArticles) / others;
  int withOneMore = (kArticles - kBigGroupArticles) - base * others;
  int n = 0;
  for (size_t gi = 0; gi < cat.groups.size(); ++gi) {
    int count = base;
    if (gi == bigIndex) count = kBigGroupArticles;
    else if (withOneMore > 0) --withOneMore, ++count;
    // Records the big group's first article number so the test can later compare it with the first
    // panel on the Standard page.
    if (gi == bigIndex) cat.bigFirstNumber = articleNumber(n);
    for (int a = 0; a < count; ++a, ++n) {
      c.append();
      c["ProductGroup"].setInteger(cat.groups[gi]);
      // The last article of the last group: the search window's target.
      fillArticle(c, n, gi + 1 == cat.groups.size() && a + 1 == count ? " Endpunkt" : "");
      c.post();
    }
  }
  // Articles whose group is gone; they come last in the catalogue's order.
  for (int k = 0; k < kOrphans; ++k, ++n) {
    c.append();
    // k / 100 spreads the 1,000 orphans over 10 missing groups, 100 articles each.
    c["ProductGroup"].setInteger(kGoneGroups + k / 100);
    fillArticle(c, n, k + 1 == kOrphans ? " Zielpunkt" : "", false);
    c.post();
  }
  return cat;
}

// ---- plain SQLite on the same data ---------------------------------------------------------

sqlite3* openRaw(const std::string& file) {
  sqlite3* db = nullptr;
  // Any failure to open ends the program, so callers never receive a null handle.
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    std::exit(1);
  }
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  // Failed SQL ends the program after printing SQLite's error text and the statement.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "SQL failed: %s\n  %s\n", error ? error : "?", sql.c_str());
    std::exit(1);
  }
}

long long scalar(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  // Returns -1 when the query yields no row.
  long long v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  return v;
}

// A consistent copy of a table file (also of what still sits in its log), in WAL mode
// as the table store keeps its files.
std::string copyOf(const std::string& file, const std::string& copy) {
  // VACUUM INTO requires its target not to exist or to be empty, so any old copy is removed first.
  fs::remove(copy);
  sqlite3* db = openRaw(file);
  // VACUUM INTO writes a single file that includes committed content still in the WAL, giving a
  // consistent snapshot.
  exec(db, "VACUUM INTO '" + copy + "'");
  sqlite3_close(db);
  sqlite3* c = openRaw(copy);
  exec(c, "PRAGMA journal_mode=WAL");
  sqlite3_close(c);
  return copy;
}

// Opening the database and attaching happen before the stopwatch starts, so only the statement is
// timed. The attached file is reachable as g.
Sample timedStatement(const std::string& file, const std::string& sql, const std::string& attach = {}) {
  sqlite3* db = openRaw(file);
  if (!attach.empty()) exec(db, "ATTACH '" + attach + "' AS g");
  const Stopwatch watch;
  exec(db, sql);
  const Sample s = watch.elapsed();
  sqlite3_close(db);
  return s;
}

// Every field of an article as text, as the search compares them.
std::string allFieldsText() {
  std::string expr;
  for (const FieldDef& f : catalogueTableDef().fields)
    expr += (expr.empty() ? "" : "||char(9)||") + std::string("coalesce(\"") + f.name + "\",'')";
  return "upper(" + expr + ")";
}

// ---- the window ---------------------------------------------------------------------------------

// Counts paint events of one widget: the clock stops when the view has painted.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returns false so the paint still reaches the widget.
    return false;
  }
};

struct Figure {
  std::string what;
  Sample value;  // seconds
  double goal;   // seconds
};
std::vector<Figure> figures;

// The raw comparison is printed only when raw.wall > 0. The CPU ratio prints as 0 when the raw
// side used no measurable CPU.
void report(const std::string& what, Sample s, double goal, Sample raw = {}) {
  figures.push_back({what, s, goal});
  std::printf("  %-46s %8.1f ms (cpu %7.1f)  goal %5g ms", what.c_str(), s.wall * 1000, s.cpu * 1000, goal * 1000);
  if (raw.wall > 0)
    std::printf(" | sqlite3 %.1f ms (cpu %.1f), ratio %.2f (cpu %.2f)", raw.wall * 1000, raw.cpu * 1000,
                s.wall / raw.wall, raw.cpu > 0 ? s.cpu / raw.cpu : 0.0);
  std::printf("\n");
}

QAction* actionNamed(QWidget& form, const char* name) {
  // A missing action ends the program, so triggers below never act on null.
  auto* a = form.findChild<QAction*>(name);
  if (!a) {
    std::fprintf(stderr, "no action %s\n", name);
    std::exit(1);
  }
  return a;
}

void settle() {
  // Three passes, so events posted while handling earlier ones are processed too.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path dir = fs::temp_directory_path() / "quarvel-bench-tree";
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const std::string folder = dir.string() + "/";
  const std::string data = folder + "data/";
  const std::string catalogueFile = data + "Catalogue.DB";
  const std::string groupsFile = data + "ProductGroups.DB";
  createMissingCatalogueTables(data);

  auto t0 = Clock::now();
  const Catalogue cat = fill(data);
  std::printf("Catalogue: %zu groups, %d articles + %d orphans, 5,000 marked; filled through Tdm in %.2f s\n",
              cat.groups.size(), kArticles, kOrphans, secondsSince(t0));

  setAppFolders(AppFolders::fromExecutable(folder + "quarvel"));
  int qtArgc = 1;
  // QApplication sees only the program name; argc and argv are otherwise unused.
  QApplication app(qtArgc, argv);
  (void)argc;
  ScriptedMessages answers;  // a message box would stop the clock
  ScopedMessageSink sink(&answers);
  setEventPump([] { QCoreApplication::processEvents(); });
  TCatalogueForm form;
  form.createDataModule();
  form.createWindows();
  form.resize(1280, 860);
  form.show();
  while (!form.firstShowDone()) QCoreApplication::processEvents();
  settle();
  auto* workspace = form.findChild<CatalogueWorkspace*>();
  if (!workspace) return std::fprintf(stderr, "no workspace\n"), 1;
  Tdm& tdm = workspace->dataModule();
  ProductGroupTree& tree = workspace->tree();
  GroupTreeWidget* treeWidget = workspace->treeWidget();
  StandardArticlePage* page = workspace->standardPage();
  std::printf("Main window %dx%d, platform %s\n", form.width(), form.height(), qPrintable(QGuiApplication::platformName()));
  bool allRight = true;
  auto check = [&](bool ok, const char* what) {
    // A failed check is printed and makes the exit status 2, but the run continues.
    if (!ok) std::printf("  WRONG: %s\n", what), allRight = false;
  };

  // ---- selecting a group until its articles are painted --------------------------------------
  PaintCounter painted;
  // The first panel's item number field painting is taken as the sign that the group's articles
  // are on screen.
  page->panel(0)->itemNumber()->installEventFilter(&painted);
  auto clickGroup = [&](GroupTreeNode* node) {
    const QModelIndex index = treeWidget->model()->indexOf(node);
    // Scrolling and settling before the stopwatch starts keeps tree scrolling out of the measured
    // time.
    treeWidget->view()->scrollTo(index);
    settle();
    painted.paints = 0;
    const Stopwatch watch;
    treeWidget->view()->setCurrentIndex(index);
    while (painted.paints == 0 && watch.elapsed().wall < 30) QCoreApplication::processEvents();
    return watch.elapsed();
  };
  std::vector<Sample> selections;
  for (int i = 0; i < 7; ++i) {
    // Selecting the small group first makes every big-group click a real change of the current
    // index.
    clickGroup(tree.nodeByNumber(cat.smallGroup));
    selections.push_back(clickGroup(tree.nodeByNumber(cat.bigGroup)));
  }
  check(page->rowCount() == kBigGroupArticles, "the big group's row count");
  check(page->panel(0)->itemNumber()->text().toStdString() == cat.bigFirstNumber, "the big group's first article");
  Sample raw;
  {
    sqlite3* db = openRaw(catalogueFile);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Catalogue WHERE ProductGroup = ? ORDER BY Sequence", -1, &stmt, nullptr);
    std::vector<Sample> runs;
    for (int i = 0; i < 7; ++i) {
      const Stopwatch watch;
      sqlite3_bind_int64(stmt, 1, cat.bigGroup);
      size_t bytes = 0;
      while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
          if (auto* s = sqlite3_column_text(stmt, c)) bytes += std::char_traits<unsigned char>::length(s);
      // The statement is prepared once and reset after each run, so only the stepping is measured.
      sqlite3_reset(stmt);
      runs.push_back(watch.elapsed());
      if (bytes == 0) std::printf("  (no rows read)\n");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    raw = median(runs);
  }
  std::printf("Group selection (1,000 articles), median of 7 clicks in the tree, until painted; max %.1f ms\n",
              maximum(selections) * 1000);
  report("select group of 1,000 articles", median(selections), 0.100, raw);

  // ---- scrolling the Standard page and painting its panels -------------------------------------
  std::vector<Sample> panelPaints, scrollSteps;
  std::vector<double> paintWall;
  QScrollBar* bar = page->scrollBar();
  for (int top = 1; top <= 300; ++top) {
    const Stopwatch step;
    bar->setValue(top);
    settle();
    scrollSteps.push_back(step.elapsed());
    // Each panel is repainted synchronously with repaint(), so one panel's paint time can be
    // measured on its own.
    for (int p = 0; p < StandardArticlePage::kVisibleRows; ++p) {
      const Stopwatch paint;
      page->panel(p)->repaint();
      panelPaints.push_back(paint.elapsed());
      paintWall.push_back(panelPaints.back().wall);
    }
  }
  // 300 steps of one row each, starting from top row 0, must end at row 300.
  check(page->topRow() == 300, "scrolled to row 300");
  std::printf("Standard page, 300 scroll steps by one row in the big group: panel paint 95%% %.2f ms, max %.2f ms; "
              "scroll step (fill + paint of the page) median %.2f ms (cpu %.2f), max %.2f ms\n",
              quantile(paintWall, 0.95) * 1000, maximum(panelPaints) * 1000, median(scrollSteps).wall * 1000,
              median(scrollSteps).cpu * 1000, maximum(scrollSteps) * 1000);
  report("paint of one Standard-page panel (median)", median(panelPaints), 0.005);

  // ---- full-text search over the whole catalogue -------------------------------------------------
  clickGroup(tree.root());
  auto* searchField = form.findChild<QLineEdit*>("edSearch");
  QAction* searchButton = actionNamed(form, "tbSearch");
  std::vector<Sample> searches;
  for (int i = 0; i < 3; ++i) {
    // Clearing the text and going back to the first record makes each of the three runs start from
    // the same place.
    searchField->setText("");
    tdm.Catalogue.first();
    settle();
    searchField->setText("zielpunkt");
    const Stopwatch watch;
    searchButton->trigger();
    settle();
    searches.push_back(watch.elapsed());
    // The query is lower case while the stored text reads "Zielpunkt", so a hit also shows that
    // the search ignores case.
    check(tdm.Catalogue["ItemText"].asString().find("Zielpunkt") != std::string::npos, "search hit");
  }
  const std::string searchSql = "SELECT rowid FROM Catalogue WHERE instr(" + allFieldsText() +
                                ", 'ZIELPUNKT') > 0 ORDER BY ProductGroup, Sequence, rowid LIMIT 1";
  raw = timedStatement(catalogueFile, searchSql);
  std::printf("Full-text search, tool bar field, all articles in view (root selected), hit in the last of %d:\n",
              kArticles + kOrphans);
  report("search first to last article (tool bar)", median(searches), 1.0, raw);

  // The search window over all groups, from the first group to the last one's last article.
  TSearchForm* searchForm = workspace->searchForm();
  // Starts from the first group, so the window has to walk through all groups up to the last one.
  clickGroup(tree.root()->children.front().get());
  workspace->showSearchWindow();
  settle();
  searchForm->allGroups()->setChecked(true);
  searchForm->searchText()->setText("endpunkt");
  Stopwatch watch;
  searchForm->findNextButton()->click();
  settle();
  const Sample windowSearch = watch.elapsed();
  check(tdm.Catalogue["ItemText"].asString().find("Endpunkt") != std::string::npos, "search window hit");
  // The target lies in the last group appended, so the window must select that group.
  check(tree.selected() && tree.selected()->number == cat.groups.back(), "search window selects the last group");
  searchForm->hide();
  raw = timedStatement(catalogueFile, "SELECT rowid FROM Catalogue WHERE instr(" + allFieldsText() +
                                          ", 'ENDPUNKT') > 0 ORDER BY ProductGroup, Sequence, rowid LIMIT 1");
  report("search window, all 5,000 groups from the first", windowSearch, 1.0, raw);

  // ---- marked articles ------------------------------------------------------------------------------
  clickGroup(tree.nodeByNumber(cat.bigGroup));
  std::vector<long long> marked;
  {
    sqlite3* db = openRaw(catalogueFile);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM Catalogue WHERE IsMarked = 1", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) marked.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  check(marked.size() == kArticles / kMarkEvery, "5,000 marked");
  const std::string copy = folder + "copy.DB";
  // The raw comparison runs on a copy taken before clearing, so it has the same 5,000 marks to
  // reset.
  copyOf(catalogueFile, copy);
  watch = Stopwatch();
  actionNamed(form, "miClearMarks")->trigger();
  settle();
  const Sample clear = watch.elapsed();
  {
    sqlite3* db = openRaw(catalogueFile);
    check(scalar(db, "SELECT count(*) FROM Catalogue WHERE IsMarked = 1") == 0, "no marks left");
    sqlite3_close(db);
  }
  raw = timedStatement(copy, "UPDATE Catalogue SET IsMarked = 0 WHERE IsMarked = 1");
  std::printf("Marked articles (5,000 spread over the catalogue, the big group in view):\n");
  report("\"Alle Markierungen loeschen\"", clear, 5.0, raw);

  {  // the same 5,000 marked again (not timed)
    Table again(data, "Catalogue.DB");
    again.open();
    BulkScope bulk({&again});
    for (long long bookmark : marked)
      if (again.gotoBookmark(bookmark)) {
        again.edit();
        again["IsMarked"].setBoolean(true);
        again.post();
      }
  }
  settle();
  // A fresh copy, now with the marks set again, for the raw DELETE below.
  copyOf(catalogueFile, copy);
  const long long before = [&] {
    sqlite3* db = openRaw(catalogueFile);
    const long long n = scalar(db, "SELECT count(*) FROM Catalogue");
    sqlite3_close(db);
    return n;
  }();
  watch = Stopwatch();
  actionNamed(form, "miCutMarked")->trigger();
  settle();
  const Sample cut = watch.elapsed();
  {
    sqlite3* db = openRaw(catalogueFile);
    check(scalar(db, "SELECT count(*) FROM Catalogue") == before - static_cast<long long>(marked.size()),
          "5,000 articles cut");
    sqlite3_close(db);
  }
  raw = timedStatement(copy, "DELETE FROM Catalogue WHERE IsMarked = 1");
  report("cut marked (\"Ausschneiden\")", cut, 5.0, raw);

  // ---- consistency check deleting the orphans -----------------------------------------------------------
  // The cut left gaps in every group's numbering: the final renumbering has work everywhere.
  auto runCheck = [&](const char* label, std::vector<std::string>* protocol) {
    Sample inside;
    // This is queued with a zero timer before the trigger, so it runs from the event processing
    // during the command, when the service window can be found. Its stopwatch times only the
    // check, while the outer one times the whole command.
    QTimer::singleShot(0, &form, [&] {
      auto* service = form.findChild<TdbServiceForm*>();
      service->deleteOrphansBox()->setChecked(true);
      const Stopwatch t;
      service->checkButton()->click();
      inside = t.elapsed();
      if (protocol) {
        protocol->clear();
        for (int i = 0; i < service->protocol()->count(); ++i)
          protocol->push_back(service->protocol()->item(i)->text().toStdString());
      }
      // Closing the service window lets the triggered command finish.
      service->closeButton()->click();
    });
    const Stopwatch t;
    actionNamed(form, "miDatabaseService")->trigger();
    settle();
    const Sample whole = t.elapsed();
    std::printf("  %s: check %.3f s (cpu %.3f), whole command (detach, window, tree rebuilt) %.3f s (cpu %.3f)\n",
                label, inside.wall, inside.cpu, whole.wall, whole.cpu);
    return inside;
  };
  const std::string groupsCopy = folder + "groups-copy.DB";
  // Copies are taken before the check changes anything, so the raw statements start from the same
  // data.
  copyOf(catalogueFile, copy);
  copyOf(groupsFile, groupsCopy);
  std::printf("Consistency check with orphan deletion (4,950 subgroups to renumber):\n");
  std::vector<std::string> protocol;
  const Sample check1000 = runCheck("1,000 orphans", &protocol);
  check(std::find(protocol.begin(), protocol.end(),
                  "1000 verwaiste Katalogeinträge gefunden, die keiner Warengruppe zugeordnet sind") != protocol.end(),
        "protocol counts 1000 orphans");
  if (!allRight)
    for (const std::string& line : protocol) std::printf("    protocol: %s\n", line.c_str());
  const std::string renumberCatalogue =
      "WITH numbered AS (SELECT rowid AS id, ROW_NUMBER() OVER (ORDER BY ProductGroup, Sequence, rowid) AS n "
      "FROM Catalogue) UPDATE Catalogue SET Sequence = numbered.n FROM numbered "
      "WHERE Catalogue.rowid = numbered.id AND Catalogue.Sequence IS NOT numbered.n;";
  raw = timedStatement(
      copy,
      "BEGIN;"
      "WITH numbered AS (SELECT rowid AS id, ROW_NUMBER() OVER (PARTITION BY Parent ORDER BY Sequence, rowid) AS n "
      "FROM g.ProductGroups WHERE Parent IN (SELECT Count FROM g.ProductGroups)) UPDATE g.ProductGroups "
      "SET Sequence = numbered.n FROM numbered WHERE ProductGroups.rowid = numbered.id AND "
      "ProductGroups.Sequence IS NOT numbered.n;"
      "DELETE FROM Catalogue WHERE ProductGroup NOT IN (SELECT Count FROM g.ProductGroups);" +
          renumberCatalogue + "COMMIT;",
      groupsCopy);
  report("consistency check deleting 1,000 orphans", check1000, 5.0, raw);

  // Linear, not quadratic: 1,000 and then 3,000 orphans in front of the catalogue (group 0),
  // so both runs renumber every article once.
  auto addOrphans = [&](int count) {
    // A separate table handle writes directly to the file, outside the window.
    Table more(data, "Catalogue.DB");
    more.open();
    BulkScope bulk({&more});
    for (int k = 0; k < count; ++k) {
      more.append();
      more["ProductGroup"].setInteger(0);
      more["Sequence"].setInteger(k + 1);
      // Numbers from 200,000 upward do not collide with the articles filled earlier.
      fillArticle(more, 2 * kArticles + k, "", false);
      more.post();
    }
  };
  addOrphans(kOrphans);
  settle();
  const Sample again1000 = runCheck("1,000 orphans in group 0", nullptr);
  // The earlier check already removed the first 1,000, so this run sees the 3,000 new orphans.
  addOrphans(3 * kOrphans);
  settle();
  const Sample again3000 = runCheck("3,000 orphans in group 0", nullptr);
  std::printf("  3,000 / 1,000 orphans cpu time ratio %.2f (linear <= 3, quadratic ~ 9)\n",
              again3000.cpu / again1000.cpu);

  std::printf("\nSummary (goal met?)\n");
  for (const Figure& f : figures)
    std::printf("  %-46s %8.1f ms (cpu %7.1f)  %s\n", f.what.c_str(), f.value.wall * 1000, f.value.cpu * 1000,
                f.value.wall <= f.goal ? "yes" : f.value.cpu <= f.goal ? "wall NO, cpu yes" : "NO");
  for (const auto& m : answers.log) std::fprintf(stderr, "  message: %s\n", m.text.c_str());
  if (!getenv("QUARVEL_BENCH_KEEP")) {
    // The window is closed before its folder is removed. QUARVEL_BENCH_KEEP keeps both.
    form.close();
    fs::remove_all(dir);
  }
  return allRight ? 0 : 2;
}
