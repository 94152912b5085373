// The scanning core: splitting, comment markers, line structure, verbatim regions,
// escaping, trimming, skipping, inclusion, cancellation and malformed templates.
#include <chrono>

#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/text.h"
#include "generator_fixture.h"
#include "generator/page_names.h"

using namespace quarvel;
using test::GeneratorTest;
using test::writeFile;

TEST(SplitTag, BeforeTagAfter) {
  struct Case {
    const char* text;
    const char* before;
    const char* tag;
    const char* after;
  };
  const Case cases[] = {
      {"a{PRICE} b", "a", "PRICE", " b"},
      {"{x}", "", "x", ""},
      {"a}b{c}", "a}", "", "b{c}"},  // a closing brace first is plain text
      {"a{b", "a{b", "", ""},        // no closing brace behind the opening one
      {"plain", "plain", "", ""},
      {"{}rest", "", "", "rest"},
      {"{a b}", "", "a b", ""},  // kept whole: a blank makes the tag unknown later
  };
  for (const auto& c : cases) {
    const auto s = TemplateInterpreter::SplitTag(c.text);
    EXPECT_EQ(s.before, c.before) << c.text;
    EXPECT_EQ(s.tag, c.tag) << c.text;
    EXPECT_EQ(s.after, c.after) << c.text;
  }
}

TEST_F(GeneratorTest, LinesTagsAndCommentMarkers) {
  settings.edShopName = "Teeladen";
  settings.edCurrencySymbol = "EUR";
  addGroup("Tee");
  addArticle({{"Price", "19,9"}});
  struct Case {
    const char* name;
    const char* text;
    const char* page;
  };
  const Case cases[] = {
      {"two lines", "a\r\nb", "a\r\nb\r\n\r\n"},
      {"LF and CR line ends", "a\nb\rc", "a\r\nb\r\nc\r\n\r\n"},
      {"tag upper case", "<h1>{SHOPTITLE}</h1>", "<h1>Teeladen</h1>\r\n\r\n"},
      {"tag lower case", "{shoptitle}", "Teeladen\r\n\r\n"},
      {"tag in comment markers", "<!--{SHOPTITLE}-->", "Teeladen\r\n\r\n"},
      {"comment with more inside stays", "<!-- {SHOPTITLE} -->", "<!-- Teeladen -->\r\n\r\n"},
      {"earlier comment opener keeps markers", "<!--x<!--{SHOPTITLE}-->", "<!--x<!--Teeladen-->\r\n\r\n"},
      {"price and currency on one line", "Preis: {PRICE} {CURRENCY}", "Preis: 19.90 EUR\r\n\r\n"},
      {"closing brace first", "a}b", "a}b\r\n\r\n"},
      {"unterminated brace", "if (x) {", "if (x) {\r\n\r\n"},
      {"script block in braces is lost", "function f() { return 1; } end", "function f()  end\r\n\r\n"},
      {"unknown tag writes nothing", "a{NOSUCHTAG}b", "ab\r\n\r\n"},
      {"first line writes nothing", "{NOSUCHTAG}\r\nb", "b\r\n\r\n"},
      {"tag at the end of the file", "text{SHOPTITLE}", "textTeeladen\r\n\r\n"},
      {"empty template", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.text), c.page) << c.name;
}

TEST_F(GeneratorTest, VerbatimRegions) {
  struct Case {
    const char* name;
    const char* text;
    const char* page;
  };
  const Case cases[] = {
      {"braces kept between the markers",
       "<!--{TAGSOFF}-->\r\nfunction f() { return {a:1}; }\r\n<!--{TAGSON}-->\r\n{SHOPTITLE}x",
       "function f() { return {a:1}; }\r\n\r\n\r\nx\r\n\r\n"},
      {"text around the markers", "a{TAGSOFF}{b}\r\n{c}\r\nd{tagson}{SHOPTITLE}e",
       "a{b}\r\n{c}\r\nd\r\ne\r\n\r\n"},
      {"no TAGSON: the last line is dropped", "{TAGSOFF}\r\n{x}\r\n{y}\r\nlast", "{x}\r\n{y}\r\n\r\n"},
      {"TAGSOFF on the last line", "a\r\nb{TAGSOFF}{c}", "a\r\nb{c}\r\n\r\n"},
      {"TAGSON alone does nothing", "a{TAGSON}b", "ab\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.text), c.page) << c.name;
}

TEST_F(GeneratorTest, EscapingFollowsThePageKind) {
  addGroup("Tee & Kaffee \xC4gypten");
  EXPECT_EQ(line("{GROUPNAME}"), "Tee & Kaffee &Auml;gypten");
  state.XmlMode = true;
  EXPECT_EQ(line("{GROUPNAME}"), "Tee &amp; Kaffee \xC4gypten");
  EXPECT_EQ(EscapeText("<a href=\"x\">'", true), "&lt;a href=&quot;x&quot;&gt;&apos;");
  EXPECT_EQ(EscapeText("\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xA7\xA3<&>", false),
            "&auml;&ouml;&uuml;&szlig;&Auml;&Ouml;&Uuml;&sect;&pound;<&>");
  // Plain ASCII is passed in blocks of eight: letters to escape on every side of a block.
  for (size_t at = 0; at < 20; ++at) {
    std::string text(19, 'a');
    text.insert(at, "ü");
    std::string expected(19, 'a');
    expected.insert(at, "&uuml;");
    EXPECT_EQ(EscapeText(text, false), expected) << at;
    EXPECT_TRUE(needsEscaping(text, false)) << at;
    EXPECT_FALSE(needsEscaping(std::string(at, 'b') + "é", false)) << at;
  }
}

TEST_F(GeneratorTest, OptimizeTrimsEveryLineAlsoAfterNestedInstances) {
  settings.cbOptimize = true;
  settings.edShopName = "Laden";
  writeTemplate("inc.htm", "   drin   ");
  EXPECT_EQ(render("   {SHOPTITLE}   \r\n\t\r\n  b  "), "Laden\r\n\r\nb\r\n\r\n");
  // The nested instance trims too; its own last line break adds an empty line.
  EXPECT_EQ(render("  x  \r\n{INCLUDEFILE=inc.htm}  tail"), "x\r\ndrin\r\n\r\n\r\n");
  settings.cbOptimize = false;
  EXPECT_EQ(render("   a   "), "   a   \r\n\r\n");
}

TEST_F(GeneratorTest, MissingEndTagEndsThePageAndLogs) {
  addGroup("Tee");
  addArticle({{"ItemNumber", "1"}});
  const std::string page = render("vorher{IFIMAGE}bild\r\nmehr\r\n{ENDIFIMAGE}nachher");
  EXPECT_EQ(page, "vorher\r\n\r\n");
  EXPECT_TRUE(logHas("erwarteteter Tag ELSEIFIMAGE nicht gefunden in " + folders.TemplatePath + "page.htm"));
}

TEST_F(GeneratorTest, MissingTemplateOrIncludedFileCancels) {
  std::string status, file;
  progress.setStatusLine = [&](const std::string& s) { status = s; };
  progress.setFileLine = [&](const std::string& s) { file = s; };
  EXPECT_THROW(renderFile(folders.TemplatePath + "fehlt.htm"), BuildCancelled);
  EXPECT_TRUE(logHas("Datei " + folders.TemplatePath + "fehlt.htm nicht gefunden !!!!"));
  EXPECT_EQ(status, "Datei nicht gefunden");
  EXPECT_EQ(file, "fehlt.htm");
  BuildLog::instance().clear();
  EXPECT_THROW(render("a\r\n{INCLUDEFILE=weg.htm}"), BuildCancelled);
  EXPECT_TRUE(logHas("Datei " + folders.TemplatePath + "WEG.HTM nicht gefunden !!!!"));
}

TEST_F(GeneratorTest, IncludeFile) {
  addGroup("Tee");
  writeTemplate("Kopf.HTM", "<b>{GROUPNAME}</b>");
  writeTemplate("Tee.txt", "Tee-Text");
  writeTemplate("javascript/menu.js", "js aus der Vorlage");
  writeFile(folders.JavascriptFolder + "shared.js", "js allgemein");
  struct Case {
    const char* name;
    const char* text;
    const char* page;
  };
  const Case cases[] = {
      // The text in front of the tag and behind it disappears; the name ignores case.
      // The included file's last line break and the tag line's own one both stay.
      {"plain", "x{INCLUDEFILE=kopf.htm}y", "<b>Tee</b>\r\n\r\n\r\n"},
      {"group file", "{INCLUDEFILE=$egal}", "Tee-Text\r\n\r\n\r\n"},
      {"script of the template", "{INCLUDEFILE=MENU.JS}", "js aus der Vorlage\r\n\r\n\r\n"},
      {"script of the program", "{INCLUDEFILE=shared.js}", "js allgemein\r\n\r\n\r\n"},
      {"no equals sign", "a{INCLUDEFILE}b", "\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.text), c.page) << c.name;
  EXPECT_TRUE(logHas("Syntax Error in " + folders.TemplatePath + "page.htm: INCLUDEFILE"));
}

TEST_F(GeneratorTest, IncludeCyclesAndGroupNamesLeavingTheFolderAreRefused) {
  writeTemplate("self.htm", "s{INCLUDEFILE=self.htm}");
  writeTemplate("a.htm", "a\r\n{INCLUDEFILE=b.htm}");
  writeTemplate("b.htm", "b\r\n{INCLUDEFILE=A.htm}");
  EXPECT_EQ(render("{INCLUDEFILE=self.htm}"), "\r\n\r\n\r\n");
  EXPECT_TRUE(logHas("self.htm bindet sich selbst ein"));
  EXPECT_EQ(render("{INCLUDEFILE=a.htm}"), "a\r\nb\r\n\r\n\r\n\r\n\r\n");
  // A group name from the catalogue must not pick a file outside the template folder.
  writeFile(dir.path() + "geheim.txt", "geheim");
  addGroup("../geheim");
  EXPECT_EQ(render("{INCLUDEFILE=$}"), "\r\n");
  EXPECT_TRUE(logHas("../geheim"));
}

TEST_F(GeneratorTest, PiecesPumpEventsEvery100AndAbortStopsWriting) {
  std::string text;
  for (int i = 0; i < 250; ++i) text += "x{NOSUCHTAG}\r\n";
  int pumps = 0;
  long long lastTotal = 0;
  progress.setLineTotal = [&](long long n) { lastTotal = n; };
  setEventPump([&] {
    ++pumps;
    if (pumps == 2) state.abortRequested = true;
  });
  const std::string page = render(text);
  setEventPump(nullptr);
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(lastTotal, 200);
  // After the abort only the line breaks of the remaining lines are written.
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += "x\r\n";
  for (int i = 200; i < 250; ++i) expected += "\r\n";
  EXPECT_EQ(page, expected.substr(0, expected.size() - 2) + "\r\n\r\n");
}

TEST_F(GeneratorTest, HugeAndHostileLinesStayLinear) {
  const auto start = std::chrono::steady_clock::now();
  std::string closers(2'000'000, '}');
  closers += "{SHOPTITLE}";
  EXPECT_EQ(render(closers).size(), 2'000'000u + 4);
  const std::string openers(2'000'000, '{');
  EXPECT_EQ(render(openers).size(), 2'000'000u + 4);
  std::string tags;
  for (int i = 0; i < 200'000; ++i) tags += "<!--{X}-->";
  EXPECT_EQ(render(tags), "\r\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(GeneratorTest, OptimizeRetrimsALineCutBackByTheOrderRowRemoval) {
  settings.cbOptimize = true;
  addGroup("Tee");
  addArticle({{"ItemNumber", "1"}, {"Price", "2"}});
  addArticle({{"ItemNumber", "2"}});
  // The second article has no price: its row removal cuts back into the line of the
  // first article, which was trimmed already when the first article's instance ended.
  EXPECT_EQ(render("{FORALLPRODUCTS}\r\n"
                   "{IFGROUPHEADER}{ELSEIFGROUPHEADER}  x  <tr>{ENDIFGROUPHEADER}\r\n"
                   "{AMOUNTBOXNAME}</tr>\r\n"
                   "{ENDFORALLPRODUCTS}"),
            "x\r\n\r\n\r\n");
}

// A run keeps each template line split into text and tags; wherever a handler moves the
// position, it must go on exactly as a run that splits every line as it goes.
TEST_F(GeneratorTest, LinesSplitAheadGiveTheSamePageAsSplittingAsItGoes) {
  const long long tee = addGroup("Tee");
  addGroup("Gr\xFCn", tee);
  addArticle({{"ItemNumber", "1"}, {"ItemDescription", "Sencha"}, {"Price", "4,5"}});
  addArticle({{"ItemNumber", "2"}, {"ItemDescription", "Matcha"}, {"BigImageFile", "b.jpg"}});
  const char* texts[] = {
      "{IFBIGIMAGE}g{ELSEIFBIGIMAGE}n{ENDIFBIGIMAGE}|{IFIMAGE}m{ELSEIFIMAGE}-{ENDIFIMAGE}.",
      "a}b{PRODUCTNUMBER}c}{d<!--{PRICE}-->e{}f{",
      "{FORALLPRODUCTS}\r\n[{PRODUCTNUMBER}{IFBIGIMAGE}+{ENDIFBIGIMAGE}] <{PRODUCTTEXT}>\r\n{FORALLPRODUCTSEND}tail",
      "{FORALLMAINCATEGORIES}{GROUPNAME}:{FORALLSUBCATEGORIES}{SUBCATEGORYNAME},{ENDFORALLSUBCATEGORIES};"
      "{ENDFORALLMAINCATEGORIES}!",
      "x{TAGSOFF}{PRICE} stays\r\n{PRICE} too {TAGSON} y{PRODUCTNUMBER}",
      "{IFSUBCATEGORIES}\r\nja {GROUPNAME}\r\n{ELSEIFSUBCATEGORIES}nein\r\n{ENDIFSUBCATEGORIES}{SHOPTITLE}",
      // jumps back into the middle of a line, past comment-wrapped tags
      "a<!--{FORALLMAINCATEGORIES}-->(<!--{GROUPNAME}-->|{NEXTMAINCATEGORY}<{GROUPNAME}>\r\n"
      "<!--{ENDFORALLMAINCATEGORIES}-->)end",
      "{IFIMAGE}\r\nbild<!--{ELSEIFIMAGE}-->kein\r\n<!--{ENDIFIMAGE}-->{SHOPTITLE}",
      // a loop whose lines are changed while it runs
      "a{FORALLCATEGORIES}[{GROUPNAME}{GROUPLINKS}]\r\nzeile {GROUPNAME}\r\n{ENDFORALLCATEGORIES}b",
  };
  for (const char* text : texts) {
    const std::string ahead = render(text);
    deriveShopValues(settings, derived);
    GeneratorContext context(*tdm, settings, derived, folders, state, &progress);
    OutputLines out;
    TemplateInterpreter(context).RunLines(splitLines(text), out);
    EXPECT_EQ(ahead, out.text()) << text;
  }
}
