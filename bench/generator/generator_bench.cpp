// Template expansion speed.
//
// 1. Catalogue pages: a 200-line page template with 60 tags per article (values,
//    escaping, pictures, attributes, prices) expanded for 10,000 articles in 200 groups,
//    one page per group as the build writes them. Compared with the plain substitution a
//    developer might script instead: Python's str.replace of the same tags by the same
//    values over an output of the same size, timed in the same run.
// 2. Loops: one page with the category loop over 5,000 groups and the product loop over
//    a 1,000-article group, and the same at half size, to show the cost is linear.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "generator/generator_context.h"
#include "generator/template_interpreter.h"

using namespace quarvel;
using Clock = std::chrono::steady_clock;

namespace {

// Wall-clock seconds from t up to now, on the steady clock.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Empties and recreates a folder under the system temp folder, so each run starts without data
// left from the previous one. The path is returned with a trailing "/" because callers append file
// names directly.
std::string freshFolder(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// Creates the parent folders first, so that templates and attribute files can be written into
// folders that do not exist yet.
void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The tags of one article row and the plain value a substitution script would put in.
struct TagValue {
  const char* tag;
  std::string value;
};

// The 30 tags of one article row. bodyTemplate uses each one twice, and the Python baseline pairs
// them by position with the 30 values of a row.
std::vector<std::string> articleTags() {
  return {"PRODUCTNUMBER", "PRODUCTTEXT",     "PRODUCTSHORTNAME", "PRODUCTVALIDNAME", "PRODUCTDESCRIPTION",
          "DETAILTEXT1",   "PRODUCTPICTURE",  "IMAGENAME",        "PRODUCTSMALLPICTUREFILENAME", "IMAGELINK",
          "AMOUNTBOXNAME", "ITEMCOUNT",       "TEXTFIELDNAME",    "ATTRIBUT1",        "ATTFIELD1",
          "ATTFIELD2",     "DETAILPAGENAME",  "PRICE",            "PRICE1",           "EUROPRICE",
          "STPRICE1",      "STQTY1",          "NETTOPRICE",       "BRUTTOPRICE",      "CURRENCY",
          "CURRENCY1",     "GROUPNAME",       "GROUPPAGENAME",    "SHOPTITLE",        "PRODUCTLINK"};
}

// 40 body lines, 60 tags: the 30 tags above twice, amid ordinary markup.
std::string bodyTemplate() {
  const auto tags = articleTags();
  std::string body;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < tags.size(); ++i) {
      // The three tags i, i+1 and i+2 share one table row: the row opens before i % 3 == 0 and
      // closes after i % 3 == 2. 30 tags give 10 rows per pass, and two passes give 20 rows.
      if (i % 3 == 0) body += "  <tr class=\"row\"><td class=\"cell\" width=\"120\" valign=\"top\">\r\n";
      body += "    <span class=\"v" + std::to_string(i) + "\">{" + tags[i] + "}</span>";
      if (i % 3 == 2) body += "\r\n  </td></tr>\r\n";
    }
  }
  return body;
}

std::string headerTemplate() {
  // A header of fixed markup and 60 stylesheet links. Its only tags are {SHOPTITLE}, {GROUPNAME}
  // and {SHOPSLOGAN}.
  std::string h = "<html>\r\n<head>\r\n<title>{SHOPTITLE} - {GROUPNAME}</title>\r\n";
  for (int i = 0; i < 60; ++i)
    h += "<link rel=\"stylesheet\" href=\"style" + std::to_string(i) + ".css\" type=\"text/css\">\r\n";
  h += "</head>\r\n<body>\r\n<h1>{SHOPTITLE}</h1><h2>{SHOPSLOGAN}</h2>\r\n<table>\r\n";
  return h;
}

std::string footerTemplate() {
  std::string f;
  for (int i = 0; i < 60; ++i)
    f += "<p class=\"footer\">Impressum und Kontakt, Zeile " + std::to_string(i) + " {EMAIL}</p>\r\n";
  f += "</table>\r\n</body>\r\n</html>\r\n";
  return f;
}

// A benchmark catalogue: its folder, the Tdm opened on its data folder, and the Count value of
// each group in insertion order.
struct Catalogue {
  std::string folder;
  std::unique_ptr<Tdm> tdm;
  std::vector<long long> groups;
};

// Creates the tables and then appends `groups` groups with `articlesPerGroup` articles each. The
// first group gets `articlesInFirstGroup` articles instead when that is 0 or more. Example: (200,
// 50, -1) gives 10,000 articles, and (2500, 0, 500) puts all 500 articles into the first group.
void fillCatalogue(Catalogue& cat, int groups, int articlesPerGroup, int articlesInFirstGroup) {
  createMissingCatalogueTables(cat.folder + "data/");
  cat.tdm = std::make_unique<Tdm>(cat.folder + "data/");
  Tdm& tdm = *cat.tdm;
  // The bulk scope covers both tables for the whole fill.
  BulkScope bulk({&tdm.ProductGroups, &tdm.Catalogue});
  int article = 0;
  for (int g = 0; g < groups; ++g) {
    Table& pg = tdm.ProductGroups;
    pg.append();
    pg["ProductGroup"].setString("Warengruppe K\xFC" "che " + std::to_string(g));
    // Groups 0 to 19 are top level. Each later group hangs under one of them, chosen by g % 20.
    // Example: group 45 gets the Count of group 5 as its parent, which was stored at index 5 of
    // cat.groups.
    pg["Parent"].setInteger(g < 20 ? 0 : cat.groups[static_cast<size_t>(g % 20)]);
    pg["Sequence"].setInteger(g);
    pg.post();
    // Read after post, because expandShopPages selects groups by this Count value and later groups
    // use it as their parent.
    cat.groups.push_back(pg["Count"].asInteger());
    const int n = g == 0 && articlesInFirstGroup >= 0 ? articlesInFirstGroup : articlesPerGroup;
    for (int i = 0; i < n; ++i, ++article) {
      Table& c = tdm.Catalogue;
      c.append();
      c["ItemNumber"].setString("A-" + std::to_string(article));
      c["ItemDescription"].setString("Teekanne gr\xFCn Nr. " + std::to_string(article));
      c["ItemText"].setString("Handgemachte Kanne aus Steingut.\r\nF\xFCr 1,2 Liter.\r\n/-/\r\nSp\xFClmaschinenfest.");
      c["DetailText1"].setString("Kurzbeschreibung der Kanne");
      c["MediumImageFile"].setString("Kanne" + std::to_string(article) + ".JPG");
      c["SmallImageFile"].setString("kanne" + std::to_string(article) + "_k.jpg");
      c["MediumImageLink"].setString("files/kanne.pdf");
      c["Attribute1"].setString("Farben");
      // Prices vary over 100 values: article 123 gets 9.95 + 23 = 32.95.
      c["Price"].setFloat(9.95 + article % 100);
      c["GraduatePriceScale1"].setFloat(8.5);
      c["GraduateQty1"].setFloat(10);
      c["HasDetail"].setBoolean(article % 2 == 0);
      c.post();
    }
  }
}

// The result of one timed run: seconds, the summed byte size of all generated pages, and the page
// count.
struct Expansion {
  double seconds = 0;
  size_t bytes = 0;
  int pages = 0;
};

// Expands the template once for each group in cat.groups, as the build does. The timer starts only
// after the filter and the context are set up, so it measures only template expansion. Each page
// goes into a fresh OutputLines, and only its byte size is kept.
Expansion expandShopPages(Catalogue& cat, const AppFolders& folders, const ShopSettings& settings,
                          const DerivedShopValues& derived, const std::string& templateFile) {
  Tdm& tdm = *cat.tdm;
  tdm.Catalogue.setFilter("IsActive='True'");
  tdm.Catalogue.setFiltered(true);
  RunState state;
  GeneratorContext context(tdm, settings, derived, folders, state);
  state.keywordsByGroup = true;
  Expansion e;
  const auto t0 = Clock::now();
  for (long long g : cat.groups) {
    // The selected group, its Count and its group path are set for each page before the
    // interpreter runs, since the page's tags draw on them.
    context.selectGroup(g);
    state.PageGroup.Count = g;
    state.PageGroup.GroupPath = context.currentGroupPath();
    OutputLines out;
    TemplateInterpreter(context).RunFile(templateFile, out);
    e.bytes += out.byteSize();
    ++e.pages;
  }
  e.seconds = secondsSince(t0);
  return e;
}

// The substitution baseline: one Python process, timed inside itself.
double pythonBaseline(const std::string& folder, size_t& bytes) {
  // The script reads the files that writeBaselineInput wrote, so that must run first. Its timer
  // leaves out Python's start-up and file reading, as the interpreter's timer leaves out setup. It
  // prints the seconds and the encoded byte total.
  const std::string script = folder + "replace.py";
  writeText(script, R"PY(
import sys, time
folder = sys.argv[1]
header = open(folder + "header.txt", "rb").read().decode("cp1252")
body = open(folder + "body.txt", "rb").read().decode("cp1252")
footer = open(folder + "footer.txt", "rb").read().decode("cp1252")
tags = open(folder + "tags.txt", "rb").read().decode("cp1252").split("\t")
rows = [line.split("\t") for line in open(folder + "rows.txt", "rb").read().decode("cp1252").split("\n") if line]
groups = {}
for r in rows:
    groups.setdefault(r[0], []).append(r[1:])
start = time.perf_counter()
total = 0
for group, articles in groups.items():
    page = [header.replace("{GROUPNAME}", group)]
    for values in articles:
        s = body
        for tag, value in zip(tags, values):
            s = s.replace("{" + tag + "}", value)
        page.append(s)
    page.append(footer)
    total += len("".join(page).encode("cp1252"))
print(time.perf_counter() - start, total)
)PY");
  // The fixed path /usr/bin/python3 is used.
  const std::string command = "/usr/bin/python3 " + script + " " + folder;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return 0;
  double seconds = 0;
  unsigned long long total = 0;
  // If python3 cannot be started, the output does not parse as two numbers. The time then becomes
  // 0, which main reports as "not run".
  if (std::fscanf(p, "%lf %llu", &seconds, &total) != 2) seconds = 0;
  pclose(p);
  bytes = total;
  return seconds;
}

// Writes the baseline's input: the tag names, the header, body and footer templates, and one row
// per article. Each row holds the group name followed by 30 tab-separated values. The header has
// only {GROUPNAME} replaced, and the body gets the 30 tags replaced.
void writeBaselineInput(const std::string& folder, Catalogue& cat, const std::string& page) {
  // The baseline gets the values already rendered: it only substitutes.
  const auto tags = articleTags();
  std::string tagLine;
  for (size_t i = 0; i < tags.size(); ++i) tagLine += (i ? "\t" : "") + tags[i];
  writeText(folder + "tags.txt", tagLine);
  writeText(folder + "header.txt", headerTemplate());
  writeText(folder + "body.txt", bodyTemplate());
  writeText(folder + "footer.txt", footerTemplate());
  std::string rows;
  Tdm& tdm = *cat.tdm;
  for (long long g : cat.groups) {
    // Positions ProductGroups on the group's Count to read its name for the rows.
    tdm.ProductGroups.locate("Count", std::to_string(g), false);
    const std::string group = tdm.ProductGroups["ProductGroup"].asString();
    for (tdm.Catalogue.first(); !tdm.Catalogue.atEnd(); tdm.Catalogue.next()) {
      rows += group;
      for (size_t i = 0; i < tags.size(); ++i) {
        // A value about as long as the interpreter's for the same tag.
        rows += '\t';
        // Value i is a prefix of the description, 8 + i % 24 characters long: tag 0 takes 8, tag
        // 23 takes 31, and tag 24 takes 8 again. A shorter description gives a shorter value.
        rows += tdm.Catalogue["ItemDescription"].asString().substr(0, 8 + i % 24);
      }
      rows += '\n';
    }
  }
  writeText(folder + "rows.txt", rows);
  (void)page;
}

}  // namespace

int main() {
  // ---- 1. catalogue pages -----------------------------------------------------------
  Catalogue cat;
  cat.folder = freshFolder("quarvel-bench-generator");
  auto t0 = Clock::now();
  // 200 groups of 50 articles each; -1 means the first group gets no special count.
  fillCatalogue(cat, 200, 50, -1);
  std::printf("catalogue: 200 groups, 10000 articles made in %.2f s\n", secondsSince(t0));

  AppFolders folders = AppFolders::fromExecutable(cat.folder + "quarvel");
  folders.TemplatePath = cat.folder + "template/";
  // The attribute list named in every article's Attribute1, so that attribute tags have values to
  // expand.
  writeText(folders.AttributesFolder + "Farben", "rot\r\ngr\xFCn\r\nblau\r\nwei\xDF\r\nschwarz\r\n");
  ShopSettings settings;
  settings.edShopName = "Teeh\xE4us & M\xFChle";
  settings.edSlogan = "Gute Kannen";
  settings.edEMail = "info@example.de";
  settings.cbOptimize = true;
  DerivedShopValues derived;
  // The derived values come from the settings above and are passed unchanged to every expansion.
  deriveShopValues(settings, derived);

  // One shop page: the header, the body inside the product loop, then the footer.
  const std::string shoppage = headerTemplate() + "{FORALLPRODUCTS}\r\n" + bodyTemplate() + "{ENDFORALLPRODUCTS}\r\n" +
                               footerTemplate();
  writeText(folders.TemplatePath + "shoppage.htm", shoppage);
  size_t templateLines = 0;
  // Reports the template size by counting line feeds.
  for (char c : shoppage) templateLines += c == '\n';

  const Expansion ours = expandShopPages(cat, folders, settings, derived, folders.TemplatePath + "shoppage.htm");
  // The rate is total bytes per second in millions. Example: 50 MB in 0.5 s gives 100.0 MB/s.
  const double ourRate = ours.bytes / ours.seconds / 1e6;
  std::printf("template: %zu lines, 60 tags per article\n", templateLines);
  std::printf("interpreter: %d pages, %.1f MB in %.3f s: %.1f MB/s, %.0f pages/s, %.0f articles/s\n", ours.pages,
              ours.bytes / 1e6, ours.seconds, ourRate, ours.pages / ours.seconds, 10000 / ours.seconds);

  writeBaselineInput(cat.folder, cat, shoppage);
  size_t baseBytes = 0;
  const double baseSeconds = pythonBaseline(cat.folder, baseBytes);
  if (baseSeconds > 0) {
    const double baseRate = baseBytes / baseSeconds / 1e6;
    std::printf("python str.replace: %.1f MB in %.3f s: %.1f MB/s\n", baseBytes / 1e6, baseSeconds, baseRate);
    // Above 1 the interpreter produces more bytes per second than str.replace.
    std::printf("ratio interpreter / str.replace (MB/s): %.2f\n", ourRate / baseRate);
  } else {
    std::printf("python str.replace: not run (/usr/bin/python3 missing)\n");
  }
  // The first catalogue's Tdm is released before the loop catalogues are built in a fresh folder.
  cat.tdm.reset();

  // ---- 2. loops: category loop and a big product loop --------------------------------------
  const std::string loops =
      "<ul>{FORALLCATEGORIES}<li><a href=\"{CATEGORYPAGELINK}\">{CATEGORYNAME}</a> ({PRODUCTSONPAGE})</li>\r\n"
      "{ENDFORALLCATEGORIES}</ul>\r\n{FORALLPRODUCTS}\r\n<p>{PRODUCTNUMBER} {PRODUCTTEXT} {PRICE} {CURRENCY}</p>\r\n"
      "{ENDFORALLPRODUCTS}\r\n";
  double previous = 0;
  // The half size runs first, so `previous` holds its time when the full size runs. A printed
  // ratio near 2 means the cost grows linearly with size.
  for (int scale : {2, 1}) {
    Catalogue big;
    big.folder = freshFolder("quarvel-bench-generator-loops");
    // Only the first group gets articles: 500 at half size and 1,000 at full size. The other 2,499
    // or 4,999 groups stay empty but are still walked by the category loop.
    fillCatalogue(big, 5000 / scale, 0, 1000 / scale);
    AppFolders f = AppFolders::fromExecutable(big.folder + "quarvel");
    f.TemplatePath = big.folder + "template/";
    writeText(f.TemplatePath + "loops.htm", loops);
    // Only the first group's page is expanded, because it is the only group with articles.
    big.groups.resize(1);  // the page of the group with the articles
    const Expansion e = expandShopPages(big, f, settings, derived, f.TemplatePath + "loops.htm");
    std::printf("loops: %d groups, %d articles: one page in %.3f s (%.1f pages/s)", 5000 / scale, 1000 / scale,
                e.seconds, 1 / e.seconds);
    if (previous > 0) std::printf(", %.2f x the time of half the size", e.seconds / previous);
    std::printf("\n");
    previous = e.seconds;
  }
  return 0;
}
