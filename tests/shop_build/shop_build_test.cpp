// The build run on small style templates written by the test: which files land where,
// under which names and with which bytes; the template check, cancellation, the start
// page, the statistics and what the run leaves behind in the tables.
#include <filesystem>

#include "core/file_util.h"
#include "core/program_version.h"
#include "core/text.h"
#include "generator/page_names.h"
#include "shop_build_fixture.h"

using namespace quarvel;
using test::readFile;
using test::ShopBuildTest;
using test::writeFile;

namespace {

// The meta line that the expanded HTML pages below begin with or contain. It is built from
// ProgramVersion, so the expectations follow the version, and it ends in CRLF.
const std::string kGenerator =
    std::string("<meta NAME=\"GENERATOR\" CONTENT=\"Quarvel Professional, Version ") + ProgramVersion + "\">\r\n";

// A catalogue page that shows its group and the numbers of the group's active articles.
constexpr const char* kShopPage =
    "<title>{GROUPNAME}</title>\r\n"
    "{FORALLPRODUCTS}\r\n"
    "[{PRODUCTNUMBER}]\r\n"
    "{FORALLPRODUCTSEND}\r\n"
    "ende";

}  // namespace

// Nine template files go in, but only four names come out of them. One catalogue page per group is
// added, named after the group's place in the tree.
TEST_F(ShopBuildTest, TemplateFilesAreExpandedOrCopiedAndEveryGroupGetsItsPage) {
  settings.edShopName = "Teeladen";
  writeTemplate("index.html", "<html>\r\n<title>{SHOPTITLE}</title>\r\n</html>");
  writeTemplate("shoppage.htm", kShopPage);
  writeTemplate("Style.CSS", "body { color: red }");
  // The length 10 is passed so that the two trailing zero bytes stay in the string. The copy must
  // match byte for byte, zeros included.
  writeTemplate("logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  writeTemplate("preview.jpg", "jpeg");
  writeTemplate("preview.txt", "Vorschau");
  writeTemplate("noext", "{SHOPTITLE}");
  writeTemplate("javascript/basket.js", "js");
  writeTemplate("sub/page.htm", "{SHOPTITLE}");

  // addGroup returns the group's Count, which the child group below takes as its parent. The
  // child's page name, tee_gruener_tee, shows the parent's name put in front.
  const long long tee = addGroup("Tee");
  addArticle({{"ItemNumber", "a"}});
  // This article is inactive, so "aus" must not appear among the numbers on tee.htm.
  addArticle({{"ItemNumber", "aus"}, {"IsActive", "False"}});
  addArticle({{"ItemNumber", "b"}});
  addGroup("Gr\xFCner Tee", tee);
  // A group without articles still gets its page, and that page counts in the statistics below.
  addGroup("Leer");

  const auto result = build();
  ASSERT_FALSE(result.cancelled());
  // Names are lowercased, so Style.CSS arrives as style.css, and index.html is written as
  // index.htm. Nothing from javascript/ or sub/ is written, and neither are the preview files or
  // the shoppage.htm template itself.
  EXPECT_EQ(shopFiles(), (std::set<std::string>{"index.htm", "style.css", "logo.png", "noext", "tee.htm",
                                                "tee_gruener_tee.htm", "leer.htm"}));
  // Here the generator line lands after the template's first line, while the group pages at 60
  // begin with it. Each expanded page in this test also ends with two extra CRLFs.
  EXPECT_EQ(shop("index.htm"), "<html>\r\n" + kGenerator + "<title>Teeladen</title>\r\n</html>\r\n\r\n");
  EXPECT_EQ(shop("style.css"), "body { color: red }");
  EXPECT_EQ(shop("logo.png"), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  EXPECT_EQ(shop("noext"), "{SHOPTITLE}");  // no extension: copied as it is
  // Trace: the loop body runs once per active article, first a, then b, giving "[a]\r\n[b]\r\n".
  // The inactive "aus" is skipped, and the text after the loop follows.
  EXPECT_EQ(shop("tee.htm"), kGenerator + "<title>Tee</title>\r\n[a]\r\n[b]\r\n\r\nende\r\n\r\n");
  // The byte \xFC is written as &uuml; in the title and as "ue" in the file name. The child group
  // has no articles, so the loop leaves nothing between the title and "ende".
  EXPECT_EQ(shop("tee_gruener_tee.htm"), kGenerator + "<title>Gr&uuml;ner Tee</title>\r\n\r\nende\r\n\r\n");

  // Only the three group pages count as catalogue pages; index.htm and the copied files do not.
  EXPECT_EQ(result.statistics.cataloguePages, 3);
  // The byte total is taken from the files on disk, so it includes the generator lines and
  // trailing CRLFs of all three pages.
  const auto pageBytes = static_cast<long long>(shop("tee.htm").size() + shop("tee_gruener_tee.htm").size() +
                                                shop("leer.htm").size());
  EXPECT_EQ(result.statistics.catalogueBytes, pageBytes);
  EXPECT_EQ(result.statistics.detailPages, 0);
  // The statistics are handed to the listener exactly once, carrying the same byte total.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].catalogueBytes, pageBytes);
  EXPECT_EQ(opened, std::vector<std::string>{folders.ShopFolder + "index.htm"});

  // The progress window: shown once, finished, its timer started, the bar full.
  EXPECT_EQ(progress.shown, 1);
  EXPECT_EQ(progress.status, "Fertig!");
  EXPECT_FALSE(progress.cancelEnabled);
  EXPECT_TRUE(progress.timerStarted);
  // Trace: 7 top-level template files (the files in javascript/ and sub/ add nothing), plus 3 x 3
  // for the groups, plus 8, gives 24.
  EXPECT_EQ(progress.maximum, 7 + 3 * 3 + 8);  // files (no folders), 3 x groups, 8
  EXPECT_EQ(progress.position, progress.maximum);
  // The cancel pointer handed to the window is cleared again once the run ends.
  EXPECT_EQ(progress.abort, nullptr);

  // The log: the template, then two lines per stage.
  const auto& log = BuildLog::instance().lines();
  // One template line plus two lines for each of the five stages gives 11.
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(log[0], "Template: " + folders.TemplatePath);
  const char* stages[] = {"Template files : ", "Detail pages : ", "Shop pages : ", "Shop pages (XML) : ",
                          "Category pages : "};
  for (size_t i = 0; i < 5; ++i) {
    // rfind with position 0 can only match at the start, so this checks that the line begins with
    // the stage label.
    EXPECT_EQ(log[1 + 2 * i].rfind(stages[i], 0), 0u) << log[1 + 2 * i];
    EXPECT_TRUE(endsWith(log[1 + 2 * i], " ms")) << log[1 + 2 * i];
    EXPECT_TRUE(endsWith(log[2 + 2 * i], " lines")) << log[2 + 2 * i];
  }
  ASSERT_EQ(result.stages.size(), 5u);
  // The second line of the first stage reports that stage's piece count.
  EXPECT_EQ(log[2], std::to_string(result.stages[0].pieces) + " lines");
  EXPECT_GT(result.stages[2].pieces, 0);
}

// With cbDeleteAllFiles off, the older index.htm is still there during each run. The cases show
// whether the start page replaces it (index.htm) or sits next to it (index.html, start.htm).
TEST_F(ShopBuildTest, StartPageGetsItsConfiguredName) {
  struct Case {
    const char* name;
    const char* indexPageName;
    std::set<std::string> files;
  };
  const Case cases[] = {
      {"index.htm replaces an older one", "index.htm", {"index.htm"}},
      {"index.html keeps its name", "index.html", {"index.htm", "index.html"}},
      {"another name", "start.htm", {"index.htm", "start.htm"}},
  };
  writeTemplate("index.html", "neu");
  settings.cbDeleteAllFiles = false;  // so the older index.htm is there when the page is renamed
  for (const auto& c : cases) {
    // Each case starts from a shop folder that holds only the older page.
    std::filesystem::remove_all(folders.ShopFolder);
    writeFile(folders.ShopFolder + "index.htm", "alt");
    settings.edIndexPageName = c.indexPageName;
    opened.clear();
    ASSERT_FALSE(build().cancelled()) << c.name;
    EXPECT_EQ(shopFiles(), c.files) << c.name;
    // Whatever name is configured, that file holds the expanded index.html.
    EXPECT_EQ(shop(c.indexPageName), kGenerator + "neu\r\n\r\n") << c.name;
    EXPECT_EQ(opened, std::vector<std::string>{folders.ShopFolder + c.indexPageName}) << c.name;
  }
  EXPECT_EQ(shop("index.htm"), "alt");  // the last case left the older page alone
}

// For the same names, XML pages get XML escaping and HTML pages get HTML entities. The group XML
// page and the category page exist only for the group that has an article.
TEST_F(ShopBuildTest, XmlFilesGoToTheXmlFolderWithXmlEscaping) {
  settings.edShopName = "Tee & Co <1>";
  writeTemplate("index.html", "{SHOPTITLE}");
  writeTemplate("shoppage.htm", "<title>{GROUPNAME}</title>");
  // This file is lowercased like the others, but it is written into the xml folder instead of the
  // shop folder.
  writeTemplate("Feed.XML", "<shop name=\"{SHOPTITLE}\"/>");
  writeTemplate("shoppage.xml", "<group>{GROUPNAME}</group>");
  writeTemplate("category.htm", "Kategorie {GROUPNAME}");
  // The literal is split because \x consumes every following hex digit and 'c' is one; the split
  // keeps \xFC a single byte. In the file name, the space, the & and the second space each become
  // an underscore, giving kueche___bad.
  addGroup("K\xFC" "che & Bad");
  addArticle({{"ItemNumber", "1"}});
  addGroup("Leer");

  ASSERT_FALSE(build().cancelled());
  EXPECT_EQ(shopFiles(), (std::set<std::string>{"index.htm", "xml/feed.xml", "xml/kueche___bad.xml",
                                                "kueche___bad.htm", "leer.htm"}));
  // No meta lines in XML pages; the template's own XML file is escaped for XML.
  EXPECT_EQ(shop("xml/feed.xml"), "<shop name=\"Tee &amp; Co &lt;1&gt;\"/>\r\n\r\n");
  // Here & is escaped and the \xFC byte stays as it is. The HTML category page below does the
  // reverse: it writes &uuml; and leaves & alone.
  EXPECT_EQ(shop("xml/kueche___bad.xml"), "<group>K\xFC" "che &amp; Bad</group>\r\n\r\n");
  // The category page, written later, replaces the catalogue page of the same name; the
  // group without articles keeps its catalogue page and gets neither XML nor category page.
  EXPECT_EQ(shop("kueche___bad.htm"), "Kategorie K&uuml;che & Bad\r\n\r\n");
  EXPECT_EQ(shop("leer.htm"), kGenerator + "<title>Leer</title>\r\n\r\n");
  // In HTML the shop title goes in raw, & and < included.
  EXPECT_EQ(shop("index.htm"), kGenerator + "Tee & Co <1>\r\n\r\n");
}

// TemplateFile takes three kinds of value here. These are a full path outside the style template,
// a bare name looked up in the style template folder, and a value the build treats as not filled.
TEST_F(ShopBuildTest, GroupWithItsOwnTemplateFile) {
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "<title>{GROUPNAME}</title>");
  writeTemplate("special.htm", "<title>Spezial {GROUPNAME}</title>");
  writeFile(dir.path() + "elsewhere/own.html", "<title>Eigen {GROUPNAME}</title>");
  // This page is read from a folder outside the style template folder.
  addGroup("A", 0, dir.path() + "elsewhere/own.html");  // a full path
  addGroup("B", 0, "special.htm");                      // a name in the style template
  addGroup("C", 0, " blank in front");                  // not filled: the style template's page
  ASSERT_FALSE(build().cancelled());
  EXPECT_EQ(shop("a.htm"), kGenerator + "<title>Eigen A</title>\r\n\r\n");
  EXPECT_EQ(shop("b.htm"), kGenerator + "<title>Spezial B</title>\r\n\r\n");
  EXPECT_EQ(shop("c.htm"), kGenerator + "<title>C</title>\r\n\r\n");
  // None of the three values leads to a message.
  EXPECT_TRUE(answers.log.empty());
}

// FORCEDETAILPAGES is read from the [OPTIONS] section of template.ini. Any integer other than 0
// gives every active article a detail page. A value of 0, a non-integer or a missing file leaves
// only the articles with HasDetail True.
TEST_F(ShopBuildTest, ForceDetailPagesFromTemplateIni) {
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no template.ini
    std::set<std::string> detailPages;
  };
  const Case cases[] = {
      {"1 forces a page for every active article", "[OPTIONS]\r\nFORCEDETAILPAGES=1\r\n",
       {"d_1_Tee1.htm", "d_2_Kaffee2.htm"}},
      {"-3 is an integer other than 0", "[OPTIONS]\r\nFORCEDETAILPAGES=-3\r\n", {"d_1_Tee1.htm", "d_2_Kaffee2.htm"}},
      {"true is no integer", "[OPTIONS]\r\nFORCEDETAILPAGES=true\r\n", {"d_2_Kaffee2.htm"}},
      {"0 leaves it off", "[OPTIONS]\r\nFORCEDETAILPAGES=0\r\n", {"d_2_Kaffee2.htm"}},
      {"no file", nullptr, {"d_2_Kaffee2.htm"}},
  };
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "x");
  // The number appears twice to check that every occurrence is filled, as the last expectation
  // shows.
  writeTemplate("detailpage.htm", "Detail {PRODUCTNUMBER} {PRODUCTNUMBER}");
  addGroup("Tee");
  addArticle({{"ItemNumber", "1"}, {"ItemDescription", "Tee"}, {"HasDetail", "False"}});
  addArticle({{"ItemNumber", "2"}, {"ItemDescription", "Kaffee"}, {"HasDetail", "True"}});
  // Inactive articles never get a detail page, even with HasDetail True and the option on.
  addArticle({{"ItemNumber", "3"}, {"ItemDescription", "Aus"}, {"HasDetail", "True"}, {"IsActive", "False"}});
  for (const auto& c : cases) {
    // The ini is removed first so that no case inherits the previous case's file.
    std::filesystem::remove(folders.TemplatePath + "template.ini");
    if (c.ini) writeTemplate("template.ini", c.ini);
    const auto result = build();
    std::set<std::string> details;
    // Detail page names start with "d_" followed by the number, the description and the number
    // again. The d_1_Tee1.htm page from the first two cases must be gone in the third, so these
    // sets rely on the run emptying the shop folder first.
    for (const auto& f : shopFiles())
      if (f.rfind("d_", 0) == 0) details.insert(f);
    EXPECT_EQ(details, c.detailPages) << c.name;
    // The detail count in the statistics matches the pages found on disk.
    EXPECT_EQ(result.statistics.detailPages, static_cast<long long>(c.detailPages.size())) << c.name;
    EXPECT_EQ(shopFiles().count("template.ini"), c.ini ? 1u : 0u) << c.name;  // copied like any file
  }
  EXPECT_EQ(shop("d_2_Kaffee2.htm"), "Detail 2 2\r\n\r\n");  // detail pages get no meta lines
}

// Pressing "Abbrechen" during the template-file stage stops that stage. The run still reports
// itself as not cancelled, with abortRequested set.
TEST_F(ShopBuildTest, AbbrechenInTheTemplateFilesEndsThatStageButNotTheRun) {
  writeTemplate("a.htm", "a");
  writeTemplate("b.htm", "b");
  writeTemplate("c.htm", "c");
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "x");
  addGroup("Tee");
  // The progress window presses cancel when it reaches b.htm.
  progress.pressCancelAt = "b.htm";
  const auto result = build();
  EXPECT_FALSE(result.cancelled());
  EXPECT_TRUE(result.abortRequested);
  // b.htm was being expanded when "Abbrechen" came; nothing after it, no catalogue pages,
  // no renaming of the start page, no statistics, no browser.
  EXPECT_EQ(shopFiles(), (std::set<std::string>{"a.htm", "b.htm"}));
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(opened.empty());
  // Only the template-file stage was recorded.
  EXPECT_EQ(result.stages.size(), 1u);
  // The window still ends in "Fertig!", unlike a cancelled run.
  EXPECT_EQ(progress.status, "Fertig!");
}

// Pressing cancel during the catalogue pages cancels the whole run, unlike a cancel in the
// template files.
TEST_F(ShopBuildTest, AbbrechenInTheCataloguePagesCancelsTheRun) {
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "x");
  writeTemplate("category.htm", "c");
  addGroup("A");
  addArticle({{"ItemNumber", "1"}});
  addGroup("B");
  addGroup("C");
  progress.pressCancelAt = "b.htm";
  int focused = 0;
  // This counts how often the run hands focus back to the main window.
  hooks.focusMainWindow = [&] { ++focused; };
  const auto result = build();
  EXPECT_TRUE(result.cancelled());
  EXPECT_TRUE(result.abortRequested);
  // index.html keeps its template name because the start page is never renamed, and c.htm is never
  // written.
  EXPECT_EQ(shopFiles(), (std::set<std::string>{"index.html", "a.htm", "b.htm"}));
  // a.htm has an article and would get category.htm, but the run stopped before the category
  // stage.
  EXPECT_EQ(shop("a.htm"), kGenerator + "x\r\n\r\n");  // no category page replaced it
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(progress.timerStarted);
  EXPECT_NE(progress.status, "Fertig!");
  // Focus goes back to the main window exactly once on cancel.
  EXPECT_EQ(focused, 1);
  // A cancel by the user shows no message.
  EXPECT_TRUE(answers.log.empty());
}

TEST_F(ShopBuildTest, DeleteAllFilesEmptiesShopAndXmlFolderButNotSubfolders) {
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "x");
  writeFile(folders.ShopFolder + "old.htm", "alt");
  writeFile(folders.XmlFolder + "old.xml", "alt");
  writeFile(folders.SmallImagesFolder + "pic.jpg", "jpeg");
  writeFile(folders.ImagesFolder + "logo.gif", "gif");
  writeFile(folders.FilesFolder + "agb.pdf", "pdf");
  // The false pass runs first so the old files are still there when the true pass checks that they
  // are removed.
  for (bool deleteAll : {false, true}) {
    settings.cbDeleteAllFiles = deleteAll;
    ASSERT_FALSE(build().cancelled());
    EXPECT_EQ(shopFiles().count("old.htm"), deleteAll ? 0u : 1u);
    EXPECT_EQ(shopFiles().count("xml/old.xml"), deleteAll ? 0u : 1u);
    // Files in the image and files subfolders survive both passes.
    EXPECT_EQ(shop("images/small/pic.jpg"), "jpeg");
    EXPECT_EQ(shop("images/logo.gif"), "gif");
    EXPECT_EQ(shop("files/agb.pdf"), "pdf");
  }
}

// build(false) still writes the pages and counts the statistics, but it hands nothing to the
// listener and opens no browser.
TEST_F(ShopBuildTest, RunForPublishingNeitherHandsStatisticsNorOpensTheBrowser) {
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "x");
  addGroup("Tee");
  const auto result = build(false);
  EXPECT_FALSE(result.cancelled());
  EXPECT_EQ(result.statistics.cataloguePages, 1);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(shopFiles(), (std::set<std::string>{"index.htm", "tee.htm"}));
}

// Without a usable template, the build opens the choice exactly once. If the choice leaves no
// folder with an index.html, the run cancels before touching the shop.
TEST_F(ShopBuildTest, WithoutStyleTemplateTheChoiceOpensOnce) {
  addGroup("Tee");
  // The old shop page shows whether a failed run overwrote anything.
  writeFile(folders.ShopFolder + "index.htm", "alter Shop");
  const std::string chosen = dir.path() + "chosen/";
  writeFile(chosen + "index.html", "gew\xE4hlt");
  writeFile(chosen + "shoppage.htm", "x");
  struct Case {
    const char* name;
    std::string templatePath;
    std::string choice;  // what the template choice sets
    bool builds;
  };
  // "/" is what an empty choice leaves behind. In the second case the choice returns the same
  // folder, which still has no index.html.
  const Case cases[] = {
      {"empty path, nothing chosen", "", "/", false},
      {"folder without index.html, nothing chosen", dir.path() + "tpl/", dir.path() + "tpl/", false},
      {"empty path, a template chosen", "", chosen, true},
  };
  for (const auto& c : cases) {
    answers.log.clear();
    opened.clear();
    received.clear();
    choices = 0;
    folders.TemplatePath = c.templatePath;
    // The hook counts its calls and sets the path that the case chooses.
    hooks.chooseTemplate = [&] {
      ++choices;
      folders.TemplatePath = c.choice;
    };
    const auto result = build();
    EXPECT_EQ(choices, 1) << c.name;
    EXPECT_EQ(result.cancelled(), !c.builds) << c.name;
    // The prompt appears twice when no template results and once when one is chosen.
    const std::vector<std::string> asked(c.builds ? 1 : 2, "Bitte w\xE4hlen Sie eine Stilvorlage aus");
    EXPECT_EQ(messageTexts(), asked) << c.name;
    // A run that found no template writes nothing and opens no browser on the old shop.
    EXPECT_EQ(opened.size(), c.builds ? 1u : 0u) << c.name;
    EXPECT_EQ(received.size(), c.builds ? 1u : 0u) << c.name;
    EXPECT_EQ(shop("index.htm"), c.builds ? kGenerator + "gew\xE4hlt\r\n\r\n" : "alter Shop") << c.name;
  }
}

// A missing shoppage.htm or included file cancels the run without setting abortRequested. It
// leaves the progress window open and writes no start page.
TEST_F(ShopBuildTest, MissingFilesCancelTheRun) {
  struct Case {
    const char* name;
    bool withShopPage;
    const char* index;
    std::vector<std::string> messages;
    const char* logLine;
  };
  // The message carries the numeric ENOENT code before the file name.
  const std::string missingShopPage = "Error: " + std::to_string(ENOENT) + " shoppage.htm";
  // The included file's name appears upper-cased in the log line, and a missing include shows no
  // message box.
  const Case cases[] = {
      {"no shoppage.htm", false, "start", {missingShopPage}, "shoppage.htm nicht gefunden !!!!"},
      {"included file missing", true, "{INCLUDEFILE=fehlt.htm}", {}, "FEHLT.HTM nicht gefunden !!!!"},
  };
  addGroup("Tee");
  for (const auto& c : cases) {
    // The template folder is emptied for each case so that each case sees only its own files.
    std::filesystem::remove_all(folders.TemplatePath);
    writeTemplate("index.html", c.index);
    if (c.withShopPage) writeTemplate("shoppage.htm", "x");
    answers.log.clear();
    BuildLog::instance().clear();
    // The progress state is reset so that the checks below see only this run's window state.
    progress = {};
    opened.clear();
    const auto result = build();
    EXPECT_TRUE(result.cancelled()) << c.name;
    EXPECT_FALSE(result.abortRequested) << c.name;
    EXPECT_EQ(messageTexts(), c.messages) << c.name;
    EXPECT_TRUE(logHas(c.logLine)) << c.name;
    // The progress window stays open with its message until the user closes it.
    EXPECT_EQ(progress.status, "Datei nicht gefunden") << c.name;
    EXPECT_TRUE(progress.cancelEnabled) << c.name;
    EXPECT_FALSE(progress.timerStarted) << c.name;
    EXPECT_TRUE(opened.empty()) << c.name;
    EXPECT_EQ(shopFiles().count("index.htm"), 0u) << c.name;
  }
}

TEST_F(ShopBuildTest, PageThatCannotBeWrittenCancelsTheRunWithAMessage) {
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "x");
  addGroup("Tee");
  std::filesystem::create_directories(folders.ShopFolder + "tee.htm");  // a folder where the page should go
  writeFile(folders.ShopFolder + "tee.htm/keep", "k");
  const auto result = build();
  EXPECT_TRUE(result.cancelled());
  // Exactly one error message names the page that could not be written.
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].kind, MessageKind::Error);
  EXPECT_NE(answers.log[0].text.find("tee.htm kann nicht geschrieben werden"), std::string::npos);
  EXPECT_TRUE(opened.empty());
}

// However the run ends, the tables come back as they were before. This covers the group link, the
// filter, the table state, both record positions and the control state; the open edit is posted
// and $$$.tmp is gone.
TEST_F(ShopBuildTest, TablesAreRestoredHoweverTheRunEnds) {
  writeTemplate("index.html", "start");
  writeTemplate("shoppage.htm", "{FORALLPRODUCTS}\r\n{PRODUCTNUMBER}\r\n{FORALLPRODUCTSEND}");
  const long long a = addGroup("A");
  addArticle({{"ItemNumber", "1"}});
  const long long b = addGroup("B");
  addArticle({{"ItemNumber", "2"}});
  // This is the Count of the inactive article, the record located before each build.
  const long long second = addArticle({{"ItemNumber", "3"}, {"IsActive", "False"}});
  (void)a;
  // A leftover temporary file in the data folder, which must be gone after either ending.
  writeFile(folders.DataFolder + "$$$.tmp", "x");
  Table& groups = tdm->ProductGroups;
  Table& articles = tdm->Catalogue;

  for (bool cancel : {false, true}) {
    // Without shoppage.htm the second pass cancels, as in MissingFilesCancelTheRun.
    if (cancel) std::filesystem::remove(folders.TemplatePath + "shoppage.htm");
    tdm->setGroupLinkActive(false);
    // The positions on group B and on its inactive article are checked again after the build.
    ASSERT_TRUE(groups.locate("Count", std::to_string(b), false));
    ASSERT_TRUE(articles.locate("Count", std::to_string(second), false));
    articles.edit();
    articles["ItemDescription"].setString("ungespeichert");  // posted by the run
    // The false pass expects success and the true pass expects a cancelled run.
    EXPECT_EQ(build().cancelled(), cancel);
    EXPECT_FALSE(tdm->groupLinkActive());
    EXPECT_FALSE(articles.filtered());
    EXPECT_EQ(articles.state(), Table::State::Browse);
    EXPECT_EQ(groups["Count"].asInteger(), b);
    EXPECT_EQ(articles["Count"].asInteger(), second);
    EXPECT_EQ(articles["ItemDescription"].asString(), "ungespeichert");
    EXPECT_FALSE(articles.controlsDisabled());
    EXPECT_FALSE(tdm->ContentPool.controlsDisabled());
    EXPECT_FALSE(tdm->KatTags.controlsDisabled());
    EXPECT_FALSE(fileExists(folders.DataFolder + "$$$.tmp"));
  }
  // With the link on before, it stays on.
  tdm->setGroupLinkActive(true);
  // The result is not checked here; only the link state matters.
  build();
  EXPECT_TRUE(tdm->groupLinkActive());
}

// The browser is opened while the window is still busy and disabled. Only after that does it go
// idle and get enabled again.
TEST_F(ShopBuildTest, MainWindowIsBusyAndDisabledOnlyWhileTheRunWorks) {
  writeTemplate("index.html", "{SHOPTITLE}");
  writeTemplate("shoppage.htm", "x");
  addGroup("Tee");
  std::vector<std::string> calls;
  hooks.setBusy = [&](bool on) { calls.push_back(on ? "busy" : "idle"); };
  hooks.setMainWindowEnabled = [&](bool on) { calls.push_back(on ? "enabled" : "disabled"); };
  hooks.openInBrowser = [&](const std::string&) { calls.push_back("browser"); };
  build();
  EXPECT_EQ(calls, (std::vector<std::string>{"busy", "disabled", "browser", "idle", "enabled"}));
}

// Matching ignores case and looks only at the last extension, so archive.tar.htm counts. The whole
// extension is compared, so .htmx is not expanded although it begins with htm.
TEST(TemplateExtension, PiecesOfTheExtensionList) {
  struct Case {
    const char* name;
    bool expanded;
  };
  const Case cases[] = {
      {"a.htm", true},  {"a.HTML", true}, {"a.php3", true}, {"a.xml", true},  {"a.shtml", true},
      {"a.phtml", true}, {"a.h", true},   {"a.css", false}, {"a.js", false},  {"noext", false},
      {"a.jpg", false}, {"a.ini", false}, {"a.htmx", false}, {"archive.tar.htm", true},
  };
  for (const auto& c : cases) EXPECT_EQ(hasTemplateExtension(c.name), c.expanded) << c.name;
}
