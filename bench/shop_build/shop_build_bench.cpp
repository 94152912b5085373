// The whole shop build, timed, against Hugo building the equivalent site from the same
// data in the same run.
//
// 1. 10,000 articles in 500 groups (50 top-level groups with 10 groups each, 20 articles
//    per group) with the first shipped style template (resources/templates, alphabetical;
//    the bench's own template when there is none): our pages per second against Hugo's,
//    and the average page size of both.
// 2. 100,000 articles in 5,000 groups, as 50 x 100 and as 500 x 10, each in a child
//    process: time and peak resident memory (the child's VmHWM).
//
// Run: build/bench/bench_shop_build [--own-template] [--no-hugo] [--no-large] [--keep]
//                                    [--size TOP SUB PER]  (first catalogue; default 50 10 20)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "generator/shop_build.h"

namespace fs = std::filesystem;
using namespace quarvel;
using Clock = std::chrono::steady_clock;
// The repeat count is shared by our builds and Hugo's. With 3 runs, the median is element 1 after
// sorting.
constexpr int kRepeats = 3;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// User plus system time of this process (RUSAGE_SELF) or of its waited-for children: on a
// machine shared with other work the wall clock says more about the load than the build.
double cpuSeconds(int who, bool systemOnly = false) {
  rusage u{};
  getrusage(who, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  // With systemOnly, only kernel time is returned. The build's output shows this part separately,
  // as the file-writing share of its CPU time.
  return systemOnly ? s(u.ru_stime) : s(u.ru_utime) + s(u.ru_stime);
}

// The name is fixed, so a rerun first deletes whatever the last run left there.
std::string freshFolder(const std::string& name) {
  const auto dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string() + "/";
}

void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary ofstream is closed at the end of the statement, so the file is complete when
  // writeText returns.
  std::ofstream(path, std::ios::binary) << text;
}

struct FolderSize {
  long long files = 0, bytes = 0;
};
// The extension must match exactly, so ".htm" does not count ".html" files, nor the other way
// round.
FolderSize sizeOf(const std::string& folder, const std::string& extension) {
  FolderSize s;
  // A template without XML files never makes the XML folder.
  std::error_code ec;
  // The error_code form makes a missing folder give zero files instead of throwing.
  if (!fs::is_directory(folder, ec)) return s;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().extension() != extension) continue;
    ++s.files;
    s.bytes += static_cast<long long>(e.file_size());
  }
  return s;
}

// The catalogue as both tools read it.
struct Article {
  std::string number, name, text;
  double price;
};
struct Group {
  std::string name;
  int parent;  // index into groups, -1 for a top-level group
  std::vector<Article> articles;
};

// Each top-level group is pushed right before its subgroups, so a parent's index is always smaller
// than its children's. n runs across all groups, so 50/10/20 gives 550 groups and 10,000 article
// numbers, 100000 to 109999. Top-level groups get no articles.
std::vector<Group> makeCatalogue(int topGroups, int subGroups, int articlesPerGroup) {
  std::vector<Group> groups;
  int n = 0;
  for (int t = 0; t < topGroups; ++t) {
    const int top = static_cast<int>(groups.size());
    groups.push_back({"Bereich " + std::to_string(t + 1), -1, {}});
    for (int s = 0; s < subGroups; ++s) {
      Group g{"Gruppe " + std::to_string(t + 1) + "." + std::to_string(s + 1), top, {}};
      for (int a = 0; a < articlesPerGroup; ++a, ++n) {
        const std::string num = std::to_string(100000 + n);
        // Names and texts hold single bytes above 0x7F, in the same windows-1252 the templates
        // declare. The Hugo side re-encodes them with its utf8 lambda.
        g.articles.push_back({num, "Artikel " + num + " Tee gr\xFCn",
                              "Ein feiner Tee aus der Ernte " + std::to_string(2000 + n % 25) +
                                  ", kr\xE4" "ftig im Geschmack, mit Noten von Malz und Honig. Sorgf\xE4ltig verpackt.",
                              1.5 + (n % 400) * 0.25});
      }
      groups.push_back(std::move(g));
    }
  }
  return groups;
}

void fillTables(Tdm& tdm, const std::vector<Group>& groups) {
  Table& g = tdm.ProductGroups;
  Table& c = tdm.Catalogue;
  BulkScope bulk({&g, &c});
  tdm.setGroupLinkActive(false);
  // counts[i] keeps the Count value the table gave group i. Subgroup rows refer to it as Parent
  // and article rows as ProductGroup. Parents come first, so counts[parent] is always set before
  // it is read.
  std::vector<long long> counts(groups.size());
  // The array is indexed by parent + 1, so top-level groups (parent -1) share slot 0. Each parent
  // numbers its children 0, 1, 2 and so on.
  std::vector<int> sequence(groups.size() + 1, 0);
  for (size_t i = 0; i < groups.size(); ++i) {
    const Group& group = groups[i];
    g.append();
    g["ProductGroup"].setString(group.name);
    g["Parent"].setInteger(group.parent < 0 ? 0 : counts[static_cast<size_t>(group.parent)]);
    g["Sequence"].setInteger(sequence[static_cast<size_t>(group.parent + 1)]++);
    g.post();
    // Count is read after post(), where the value the table assigned to the new row is available.
    counts[i] = g["Count"].asInteger();
    int seq = 0;
    for (const Article& a : group.articles) {
      c.append();
      c["ProductGroup"].setInteger(counts[i]);
      c["Sequence"].setInteger(seq++);
      c["ItemNumber"].setString(a.number);
      c["ItemDescription"].setString(a.name);
      c["ItemText"].setString(a.text);
      // DetailText1 holds the text twice, which gives detail pages more body than the list rows.
      c["DetailText1"].setString(a.text + " " + a.text);
      c["Price"].setFloat(a.price);
      c["GraduatePriceScale1"].setFloat(a.price * 0.9);
      c["GraduateQty1"].setFloat(10);
      c["IsActive"].setBoolean(true);
      c["HasDetail"].setBoolean(true);
      c.post();
    }
  }
}

// The bench's own template: what a shop page needs, nothing more.
void writeOwnTemplate(const std::string& folder) {
  // CRLF line ends and the windows-1252 charset match the single-byte catalogue texts.
  const std::string head =
      "<!DOCTYPE html>\r\n<html lang=\"de\">\r\n<head>\r\n<meta charset=\"windows-1252\">\r\n";
  writeText(folder + "index.html", head +
                                       "<title>{SHOPTITLE}</title>\r\n</head>\r\n<body>\r\n<h1>{SHOPTITLE}</h1>\r\n<ul>\r\n"
                                       "{FORALLMAINCATEGORIES}<li><a href=\"{MAINCATEGORYPAGELINK}\">{MAINCATEGORYNAME}"
                                       "</a></li>\r\n{ENDFORALLMAINCATEGORIES}</ul>\r\n</body>\r\n</html>\r\n");
  writeText(folder + "shoppage.htm",
            head + "<title>{GROUPNAME} - {SHOPTITLE}</title>\r\n</head>\r\n<body>\r\n<h1>{GROUPNAME}</h1>\r\n"
                   "<ul>\r\n{FORALLSUBCATEGORIES}<li><a href=\"{SUBCATEGORYPAGELINK}\">{SUBCATEGORYNAME}</a></li>\r\n"
                   "{ENDFORALLSUBCATEGORIES}</ul>\r\n<table>\r\n{FORALLPRODUCTS}\r\n"
                   "<tr><td><a href=\"{DETAILPAGENAME}\">{PRODUCTNUMBER}</a></td><td>{PRODUCTTEXT}</td>"
                   "<td>{PRODUCTDESCRIPTION}</td><td>{PRICE} {CURRENCY}</td></tr>\r\n"
                   "{FORALLPRODUCTSEND}\r\n</table>\r\n</body>\r\n</html>\r\n");
  writeText(folder + "detailpage.htm",
            head + "<title>{PRODUCTTEXT} - {SHOPTITLE}</title>\r\n</head>\r\n<body>\r\n<h1>{PRODUCTTEXT}</h1>\r\n"
                   "<p>Artikelnummer {PRODUCTNUMBER}</p>\r\n<p>{PRODUCTDESCRIPTION}</p>\r\n<p>{DETAILTEXT1}</p>\r\n"
                   "<p>{PRICE} {CURRENCY}</p>\r\n<p><a href=\"{GROUPPAGENAME}\">{GROUPNAME}</a></p>\r\n"
                   "</body>\r\n</html>\r\n");
  writeText(folder + "template.ini", "[OPTIONS]\r\nFORCEDETAILPAGES=1\r\n");
}

std::string chooseTemplate(const std::string& scratch, bool own, std::string& label) {
  // QUARVEL_SOURCE_DIR comes from the build; the shipped templates are read from the source tree,
  // not from the installed program.
  const fs::path shipped = fs::path(QUARVEL_SOURCE_DIR) / "resources" / "templates";
  std::vector<fs::path> candidates;
  std::error_code ec;
  // Any iteration error ends the loop, and a missing folder simply yields no candidates. Only
  // subfolders with an index.html count.
  for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory() && fs::exists(it->path() / "index.html")) candidates.push_back(it->path());
  // Sorting makes the pick the alphabetically first folder, independent of directory order.
  std::sort(candidates.begin(), candidates.end());
  // The bench's own template is used with --own-template or when no shipped template exists. It is
  // written fresh into the scratch folder.
  if (!candidates.empty() && !own) {
    label = "shipped template " + candidates.front().filename().string();
    return candidates.front().string() + "/";
  }
  label = "the bench's own template";
  const std::string ownFolder = scratch + "own-template/";
  writeOwnTemplate(ownFolder);
  return ownFolder;
}

struct OurRun {
  double seconds = 0, cpu = 0, system = 0;
  long long pages = 0;
  FolderSize html;
  ShopBuildResult result;
};

// fillCatalogue and buildOurs both call this with the same scratch folder, so the build reads the
// DataFolder the fill wrote.
AppFolders programFolders(const std::string& scratch, const std::string& templatePath) {
  AppFolders folders = AppFolders::fromExecutable(scratch + "program/quarvel");
  folders.TemplatePath = templatePath;
  return folders;
}

// Writes the catalogue tables; returns the seconds it took.
double fillCatalogue(const std::string& scratch, int top, int sub, int perGroup) {
  // The catalogue is made before the clock starts, so only writing the tables is timed.
  const auto groups = makeCatalogue(top, sub, perGroup);
  const AppFolders folders = programFolders(scratch, "");
  createMissingCatalogueTables(folders.DataFolder);
  Tdm tdm(folders.DataFolder);
  const auto start = Clock::now();
  fillTables(tdm, groups);
  return secondsSince(start);
}

OurRun buildOurs(const std::string& scratch, const std::string& templatePath) {
  AppFolders folders = programFolders(scratch, templatePath);
  // The folders are installed process-wide before the build.
  setAppFolders(folders);
  ShopSettings settings;
  settings.edShopName = "Teehaus am Fjord";
  settings.edSlogan = "Gute Tees seit 1990";
  settings.memoMetaTags = {"Tee", "Kaffee"};
  DerivedShopValues derived;
  deriveShopValues(settings, derived);

  OurRun run;
  // Clearing the log makes it hold only this run's lines.
  BuildLog::instance().clear();
  // Each timed run starts from an empty shop folder with nothing left to write back.
  fs::remove_all(folders.ShopFolder);
  ::sync();
  const auto start = Clock::now();
  const double cpuStart = cpuSeconds(RUSAGE_SELF);
  const double systemStart = cpuSeconds(RUSAGE_SELF, true);
  {
    Tdm tdm(folders.DataFolder);
    ShopBuild build(tdm, settings, derived, folders);
    run.result = build.Run(false);
  }
  run.seconds = secondsSince(start);
  run.cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
  run.system = cpuSeconds(RUSAGE_SELF, true) - systemStart;
  run.html = sizeOf(folders.ShopFolder, ".htm");
  const FolderSize xml = sizeOf(folders.XmlFolder, ".xml");
  // The page count is .htm files in the shop folder plus .xml files in the XML folder.
  run.pages = run.html.files + xml.files;
  return run;
}

void printStages(const ShopBuildResult& result) {
  for (const auto& s : result.stages)
    std::printf("    %-18s %6lld ms %10lld pieces\n", s.name.c_str(), s.milliseconds, s.pieces);
}

// Hugo: one section per group (with its articles' table on the list page), one page per
// article, and the start page, from content files written from the same data.
double buildHugo(int top, int sub, int perGroup, int repeats, FolderSize& html, bool& ok, double& cpu) {
  // The same generator is rerun, so Hugo gets exactly the data our build had.
  const auto groups = makeCatalogue(top, sub, perGroup);
  const std::string site = freshFolder("quarvel-bench-hugo");
  // disableKinds leaves the home, section and page kinds, matching our start, group and detail
  // pages. unsafe lets raw HTML in content through.
  writeText(site + "config.toml",
            "baseURL = \"http://127.0.0.1/\"\ntitle = \"Teehaus am Fjord\"\ndisableKinds = [\"taxonomy\", \"term\", "
            "\"RSS\", \"sitemap\", \"robotsTXT\", \"404\"]\n[markup.goldmark.renderer]\nunsafe = true\n");
  const std::string head = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n";
  writeText(site + "layouts/index.html",
            head + "<title>{{ .Site.Title }}</title>\n</head>\n<body>\n<h1>{{ .Site.Title }}</h1>\n<ul>\n"
                   "{{ range .Sections }}<li><a href=\"{{ .RelPermalink }}\">{{ .Title }}</a></li>\n{{ end }}</ul>\n"
                   "</body>\n</html>\n");
  writeText(site + "layouts/_default/list.html",
            head + "<title>{{ .Title }} - {{ .Site.Title }}</title>\n</head>\n<body>\n<h1>{{ .Title }}</h1>\n"
                   "<ul>\n{{ range .Sections }}<li><a href=\"{{ .RelPermalink }}\">{{ .Title }}</a></li>\n{{ end }}"
                   "</ul>\n<table>\n{{ range .RegularPages }}<tr><td><a href=\"{{ .RelPermalink }}\">"
                   "{{ .Params.number }}</a></td><td>{{ .Title }}</td><td>{{ .Params.text }}</td><td>"
                   "{{ printf \"%.2f\" .Params.price }} EUR</td></tr>\n{{ end }}</table>\n</body>\n</html>\n");
  writeText(site + "layouts/_default/single.html",
            head + "<title>{{ .Title }} - {{ .Site.Title }}</title>\n</head>\n<body>\n<h1>{{ .Title }}</h1>\n"
                   "<p>Artikelnummer {{ .Params.number }}</p>\n<p>{{ .Params.text }}</p>\n{{ .Content }}\n"
                   "<p>{{ printf \"%.2f\" .Params.price }} EUR</p>\n<p><a href=\"{{ .Parent.RelPermalink }}\">"
                   "{{ .Parent.Title }}</a></p>\n</body>\n</html>\n");
  // Each byte of 0x80 or more is taken as the code point of the same value and written as two
  // UTF-8 bytes. For example, 0xFC becomes 0xC3 0xBC.
  auto utf8 = [](const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  };
  std::vector<std::string> dirs(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    // Slugs come from the group index, which keeps spaces and dots in group names out of paths.
    const std::string slug = "g" + std::to_string(i);
    // A parent always comes before its children, so dirs[parent] is already set and subgroup
    // folders nest inside their top-level folder.
    dirs[i] = g.parent < 0 ? site + "content/" + slug + "/" : dirs[static_cast<size_t>(g.parent)] + slug + "/";
    // _index.md turns the folder into a Hugo section carrying the group's title.
    writeText(dirs[i] + "_index.md", "---\ntitle: \"" + utf8(g.name) + "\"\n---\n");
    for (const Article& a : g.articles)
      writeText(dirs[i] + "a" + a.number + ".md", "---\ntitle: \"" + utf8(a.name) + "\"\nnumber: \"" + a.number +
                                                     "\"\nprice: " + std::to_string(a.price) + "\ntext: \"" +
                                                     utf8(a.text) + "\"\n---\n" + utf8(a.text + " " + a.text) + "\n");
  }
  // The median of `repeats` runs, each into an empty output folder after a sync, as ours.
  std::vector<std::pair<double, double>> runs;  // seconds, CPU seconds
  ok = true;
  // A failed run ends the loop early, and the median is then taken over the runs so far.
  for (int i = 0; i < repeats && ok; ++i) {
    fs::remove_all(site + "public");
    ::sync();
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds(RUSAGE_CHILDREN);
    const std::string cmd = "cd '" + site + "' && hugo --quiet --destination public > hugo.log 2>&1";
    // Hugo's output goes to hugo.log in the site folder, the file main names when Hugo fails.
    ok = std::system(cmd.c_str()) == 0;
    runs.emplace_back(secondsSince(start), cpuSeconds(RUSAGE_CHILDREN) - cpuStart);
  }
  // The pairs sort by seconds first, so the median is by wall time and its CPU time comes from
  // that same run.
  std::sort(runs.begin(), runs.end());
  const auto& median = runs[runs.size() / 2];
  cpu = median.second;
  // Hugo writes .html, so this count uses the .html extension, unlike ours.
  html = ok ? sizeOf(site + "public/", ".html") : FolderSize{};
  return median.first;
}

// The build alone, in a process of its own (opening the tables included).
// The process's peak resident set since its program was loaded (VmHWM), in KiB. The
// rusage of a forked child would also count the parent's pages it held before exec.
long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// This runs in the re-executed program. The parent already filled the catalogue in scratch, so the
// child times the build alone.
int largeChild(const std::string& scratch, const std::string& templatePath) {
  const OurRun run = buildOurs(scratch, templatePath);
  std::printf("  ours: %lld pages (%lld HTML, %.0f MiB) in %.3f s = %.0f pages/s (CPU %.3f s, %.3f s of it in the "
              "system)%s\n",
              run.pages, run.html.files, static_cast<double>(run.html.bytes) / 1048576.0, run.seconds,
              static_cast<double>(run.pages) / run.seconds, run.cpu, run.system,
              run.result.cancelled() ? " (CANCELLED)" : "");
  printStages(run.result);
  std::printf("  peak resident memory of the build: %.0f MiB (goal < 500)\n",
              static_cast<double>(peakResidentKiB()) / 1024.0);
  std::fflush(stdout);
  // A cancelled build exits nonzero, and the parent then skips any remaining shape.
  return run.result.cancelled() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool hugo = true, keep = false, own = false, large = true;
  int top = 50, sub = 10, per = 20;
  std::string childScratch, childTemplate;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--no-hugo")) hugo = false;
    else if (!std::strcmp(argv[i], "--keep")) keep = true;
    else if (!std::strcmp(argv[i], "--own-template")) own = true;
    else if (!std::strcmp(argv[i], "--no-large")) large = false;
    else if (!std::strcmp(argv[i], "--size") && i + 3 < argc) {
      top = std::atoi(argv[++i]);
      sub = std::atoi(argv[++i]);
      per = std::atoi(argv[++i]);
    }
    else if (!std::strcmp(argv[i], "--large-child") && i + 2 < argc) {
      childScratch = argv[++i];
      childTemplate = argv[++i];
    }
  }
  if (!childScratch.empty()) return largeChild(childScratch, childTemplate);

  const std::string scratch = freshFolder("quarvel-bench-shop");
  std::string label;
  const std::string templatePath = chooseTemplate(scratch, own, label);
  std::printf("Shop build, %d articles in %d groups (%d x %d, plus the %d top-level groups), %s\n",
              top * sub * per, top * sub, top, sub, top, label.c_str());

  // The catalogue is filled once. Each timed run deletes only the shop folder, so all three runs
  // read the same tables.
  const double fill = fillCatalogue(scratch, top, sub, per);
  // The median of three runs on each side: one run swings with the machine's other work.
  std::vector<OurRun> ourRuns;
  for (int i = 0; i < kRepeats; ++i) ourRuns.push_back(buildOurs(scratch, templatePath));
  // The runs are sorted by wall seconds. The median run's CPU time, pages and stages are reported
  // together.
  std::sort(ourRuns.begin(), ourRuns.end(), [](const OurRun& a, const OurRun& b) { return a.seconds < b.seconds; });
  const OurRun& ours = ourRuns[ourRuns.size() / 2];
  if (ours.result.cancelled()) {
    std::printf("our build was cancelled; BuildLog:\n");
    for (const auto& l : BuildLog::instance().lines()) std::printf("  %s\n", l.c_str());
    return 1;
  }
  const double ourRate = static_cast<double>(ours.pages) / ours.seconds;
  std::printf("  catalogue filled in %.2f s (not timed)\n", fill);
  // std::max(1LL, …) keeps the average from dividing by zero when no HTML file was written.
  std::printf("  ours: %lld pages (%lld HTML, avg %lld bytes) in %.3f s = %.0f pages/s (CPU %.3f s, %.3f s of it in the system)\n",
              ours.pages, ours.html.files, ours.html.bytes / std::max(1LL, ours.html.files), ours.seconds, ourRate,
              ours.cpu, ours.system);
  printStages(ours.result);

  if (hugo) {
    FolderSize hugoHtml;
    bool ok = false;
    double hugoCpu = 0;
    const double hugoSeconds = buildHugo(top, sub, per, kRepeats, hugoHtml, ok, hugoCpu);
    if (!ok) {
      std::printf("  hugo: failed (is Debian's hugo installed? see %s)\n", "/tmp/quarvel-bench-hugo/hugo.log");
    } else {
      // Hugo's rate counts only its .html files.
      const double hugoRate = static_cast<double>(hugoHtml.files) / hugoSeconds;
      std::printf("  hugo: %lld pages (avg %lld bytes) in %.3f s = %.0f pages/s (CPU %.3f s, both cores)\n",
                  hugoHtml.files, hugoHtml.bytes / std::max(1LL, hugoHtml.files), hugoSeconds, hugoRate, hugoCpu);
      std::printf("  ratio ours/hugo (pages per second): %.2f (goal >= 3)\n", ourRate / hugoRate);
      // Pages per CPU second stops Hugo's use of several cores from counting in its favour.
      std::printf("  ratio ours/hugo (pages per CPU second): %.2f\n",
                  (static_cast<double>(ours.pages) / ours.cpu) / (static_cast<double>(hugoHtml.files) / hugoCpu));
    }
  }

  if (!large) {
    if (!keep) fs::remove_all(scratch);
    return 0;
  }
  // The large catalogue in two shapes: the 10,000 one's 50 top-level groups with 100
  // groups each, and 500 top-level groups with 10 each, whose main navigation makes every
  // page of a template that lists the top-level groups on each page far longer. Each is
  // filled here and built in a child, so that its peak memory is its own.
  const std::string largeFolder = freshFolder("quarvel-bench-shop-large");
  int status = 0;
  // Both shapes give 5,000 groups with 20 articles each, 100,000 articles in all.
  for (const auto& [largeTop, largeSub] : {std::pair{50, 100}, std::pair{500, 10}}) {
    // The folder is emptied for each shape, so the second build never sees the first shape's
    // tables or pages.
    fs::remove_all(largeFolder);
    fs::create_directories(largeFolder);
    std::printf("Shop build, 100,000 articles in 5,000 groups (%d x %d, plus the %d top-level groups)\n", largeTop,
                largeSub, largeTop);
    std::printf("  catalogue filled in %.2f s (not timed)\n", fillCatalogue(largeFolder, largeTop, largeSub, 20));
    // Flushing before fork puts the parent's lines before the child's output.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      // Re-executing this binary gives the child a fresh address space, so its VmHWM covers only
      // the child program.
      execl("/proc/self/exe", argv[0], "--large-child", largeFolder.c_str(), templatePath.c_str(),
            static_cast<char*>(nullptr));
      // _exit runs no atexit handlers. The nonzero 127 makes the parent stop the loop.
      _exit(127);
    }
    waitpid(pid, &status, 0);
    // The first failing shape ends the loop; status keeps its wait status for the return value.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) break;
  }
  if (!keep) {
    fs::remove_all(scratch);
    fs::remove_all(largeFolder);
    fs::remove_all(fs::temp_directory_path() / "quarvel-bench-hugo");
  }
  // The exit code is the last child's, which is 0 only when every shape that ran succeeded.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
