// Loops and conditional blocks.
#include "generator_fixture.h"

using namespace quarvel;
using test::GeneratorTest;

// The inactive article is skipped, and box numbers count only the written articles, so c gets
// box3. The start tag's line is dropped whole, "vorher" included. The end tag's line remains as an
// empty line. IFEVEN is true on the first, third and later odd-numbered passes.
TEST_F(GeneratorTest, ProductLoopWritesActiveArticlesWithTheirNumbers) {
  addGroup("Tee");
  addArticle({{"ItemNumber", "a"}});
  addArticle({{"ItemNumber", "b"}});
  addArticle({{"ItemNumber", "x"}, {"IsActive", "False"}});
  addArticle({{"ItemNumber", "c"}});
  const std::string page = render(
      "vorher{FORALLPRODUCTS}weg\r\n"
      "{AMOUNTBOXNAME}:{PRODUCTNUMBER}{IFEVEN} gerade{ELSEIFEVEN} ungerade{ENDIFEVEN}\r\n"
      "weg{FORALLPRODUCTSEND}weg\r\n"
      "nachher {PRODUCTNUMBER}");
  // After the loop PRODUCTNUMBER still shows the last article.
  EXPECT_EQ(page, "box1:a gerade\r\nbox2:b ungerade\r\nbox3:c gerade\r\n\r\nnachher c\r\n\r\n");
  // With three articles written, the run state holds ProductNumber 4, one more than the last box,
  // and ProductIndex 3.
  EXPECT_EQ(state.ProductNumber, 4);
  EXPECT_EQ(state.ProductIndex, 3);
}

// An article with no price counts as a group header. One with price -1 is not a header, yet it
// still loses its price paragraph and order row.
TEST_F(GeneratorTest, ArticleWithoutPriceLosesItsOrderRowAndPriceParagraph) {
  addGroup("Tee");
  addArticle({{"ItemNumber", "1"}, {"Price", "5"}});
  addArticle({{"ItemNumber", "Kopf"}});
  addArticle({{"ItemNumber", "2"}, {"Price", "-1"}});
  const std::string page = render(
      "<table>{FORALLPRODUCTS}\r\n"
      "{IFGROUPHEADER}<h2>{PRODUCTNUMBER}</h2>{ELSEIFGROUPHEADER}{PRODUCTNUMBER}{ENDIFGROUPHEADER}\r\n"
      "<p class=\"preis\">{PRICE} EUR</p>\r\n"
      "<tr><td>\r\n<input name=\"{AMOUNTBOXNAME}\">\r\n</td></tr>\r\n"
      "{ENDFORALLPRODUCTS}</table>");
  // The lines where the paragraph and the row began stay, emptied; the text behind the
  // end tag is dropped.
  EXPECT_EQ(page,
            "1\r\n<p class=\"preis\">5.00 EUR</p>\r\n<tr><td>\r\n<input name=\"box1\">\r\n</td></tr>\r\n"
            "<h2>Kopf</h2>\r\n\r\n\r\n"
            "2\r\n\r\n\r\n"
            "\r\n\r\n");
}

TEST_F(GeneratorTest, GroupLoopVisitsGroupsWithArticlesAndReturns) {
  const long long a = addGroup("A");
  addArticle({{"ItemNumber", "1"}});
  addGroup("Leer");
  addGroup("C");
  addArticle({{"ItemNumber", "2"}});
  selectGroup(a);
  // The loop skips "Leer", which has no articles, while GROUPLINKS lists every group, linking to
  // its lower-case name plus ".htm". After the loop GROUPNAME shows the selected group A again.
  EXPECT_EQ(line("{FORALLGROUPS}[{GROUPNAME}]{GROUPLINKS}{FORALLGROUPSEND} {GROUPNAME}"), "[A]<a href=\"a.htm\">A</a><br><a href=\"leer.htm\">Leer</a><br><a href=\"c.htm\">C</a><br>[C]<a href=\"a.htm\">A</a><br><a href=\"leer.htm\">Leer</a><br><a href=\"c.htm\">C</a><br> A");
  EXPECT_EQ(line("{FORALLGROUPS}[{GROUPNAME}]{FORALLGROUPSEND}"), "[A][C]");
}

TEST_F(GeneratorTest, CategoryAndMainCategoryLoops) {
  const long long haushalt = addGroup("Haushalt");
  addGroup("K\xFC" "che", haushalt);
  addGroup("Bad", haushalt);
  const long long medien = addGroup("Medien");
  const long long buch = addGroup("Buch", medien);
  selectGroup(buch);
  // Group names are written with HTML entities, and the selected group returns after the loop.
  EXPECT_EQ(line("{FORALLCATEGORIES}{GROUPNAME},{ENDFORALLCATEGORIES} {GROUPNAME}"),
            "Haushalt,K&uuml;che,Bad,Medien,Buch, Buch");
  // Only groups without a parent are main categories.
  EXPECT_EQ(line("{FORALLMAINCATEGORIES}{GROUPNAME};{ENDFORALLMAINCATEGORIES} {GROUPNAME}"), "Haushalt;Medien; Buch");
  // NEXTMAINCATEGORY lays out two per pass; at the last one it ends the loop.
  EXPECT_EQ(line("{FORALLMAINCATEGORIES}({GROUPNAME}{NEXTMAINCATEGORY}|{GROUPNAME}{NEXTMAINCATEGORY}){ENDFORALLMAINCATEGORIES}"
                 " {GROUPNAME}"),
            "(Haushalt|Medien Buch");
}

TEST_F(GeneratorTest, SubcategoryLoopWithBreakAndNext) {
  const long long top = addGroup("Top");
  for (const char* name : {"s1", "s2", "s3", "s4", "s5"}) addGroup(name, top);
  const long long three = addGroup("Drei");
  for (const char* name : {"t1", "t2", "t3"}) addGroup(name, three);
  const long long none = addGroup("Keine");
  selectGroup(top);
  // BREAK 2 ends the loop after two passes. Afterwards SUBCATEGORYNAME is empty while GROUPNAME
  // still shows the selected group.
  EXPECT_EQ(line("{FORALLSUBCATEGORIES}{BREAK 2}{SUBCATEGORYNAME},{ENDFORALLSUBCATEGORIES}[{SUBCATEGORYNAME}] {GROUPNAME}"),
            "s1,s2,[] Top");
  // A BREAK without a number is ignored.
  EXPECT_EQ(line("{FORALLSUBCATEGORIES}{BREAKx}{SUBCATEGORYNAME},{ENDFORALLSUBCATEGORIES}"), "s1,s2,s3,s4,s5,");
  selectGroup(three);
  EXPECT_EQ(line("{FORALLSUBCATEGORIES}<{SUBCATEGORYNAME}{NEXTSUBCATEGORY}|{SUBCATEGORYNAME}>{ENDFORALLSUBCATEGORIES} e"),
            "<t1|t2><t3 e");
  selectGroup(none);
  // A group without subgroups writes no pass and an empty subcategory page link.
  EXPECT_EQ(line("a{FORALLSUBCATEGORIES}{SUBCATEGORYNAME}x{ENDFORALLSUBCATEGORIES}b{SUBCATEGORYPAGELINK}"), "ab");
}

TEST_F(GeneratorTest, PathLoops) {
  const long long haushalt = addGroup("Haushalt");
  const long long kueche = addGroup("K\xFC" "che", haushalt);
  const long long messer = addGroup("Messer", kueche);
  selectGroup(messer);
  // Each page link joins the lower-cased names of the path down to that part with '_'.
  // PATHPARTNAME keeps the raw byte, whereas GROUPNAME writes an entity.
  EXPECT_EQ(line("{FORALLPATHPARTS}/{PATHPARTNAME}={PATHPARTPAGELINK}{ENDFORALLPATHPARTS}"),
            "/Haushalt=haushalt.htm/K\xFC" "che=haushalt_kueche.htm/Messer=haushalt_kueche_messer.htm");
  // The sub-path leaves out the top-level group.
  EXPECT_EQ(line("{FORALLSUBPATHPARTS}/{PATHPARTNAME}={PATHPARTPAGELINK}{ENDFORALLSUBPATHPARTS}"),
            "/K\xFC" "che=haushalt_kueche.htm/Messer=haushalt_kueche_messer.htm");
  // The levels loop repeats once per depth of the current part: one dash at the top, three at the
  // third level.
  EXPECT_EQ(line("{FORALLPATHPARTS}{FORALLPATHPARTLEVELS}-{ENDFORALLPATHPARTLEVELS}{PATHPARTNAME};{ENDFORALLPATHPARTS}"),
            "-Haushalt;--K\xFC" "che;---Messer;");
  selectGroup(haushalt);
  // A top-level group has no sub-path, so the body is never written.
  EXPECT_EQ(line("a{FORALLSUBPATHPARTS}x{ENDFORALLSUBPATHPARTS}b"), "ab");
}

TEST_F(GeneratorTest, StartPageLoopKeepsTheRunsRestriction) {
  const long long a = addGroup("A");
  addArticle({{"ItemNumber", "a1"}, {"IsOnIndexPage", "True"}});
  addArticle({{"ItemNumber", "a2"}});
  addGroup("B");
  addArticle({{"ItemNumber", "b1"}, {"IsOnIndexPage", "True"}});
  addArticle({{"ItemNumber", "b2"}, {"IsOnIndexPage", "True"}, {"IsActive", "False"}});
  selectGroup(a);
  Table& c = tdm->Catalogue;
  c.setFilter("IsActive='True'");
  c.setFiltered(true);
  // The loop takes start-page articles from every group, but the table's filter still applies, so
  // the inactive b2 is left out and PRODUCTSONPAGE counts two.
  EXPECT_EQ(line("{FORALLPRODUCTSONMAINPAGE}{PRODUCTNUMBER},{ENDFORALLPRODUCTSONMAINPAGE} {PRODUCTSONPAGE}"), "a1,b1, 2");
  // After the loop the table is again linked to the current group, with its filter and filtered
  // flag as before.
  EXPECT_TRUE(c.linkActive());
  EXPECT_EQ(c.filter(), "IsActive='True'");
  EXPECT_TRUE(c.filtered());
  EXPECT_EQ(line("{FORALLPRODUCTSONMAINPAGE}{PRODUCTNUMBER}{NEXTPRODUCTONMAINPAGE}+{PRODUCTNUMBER};"
                 "{ENDFORALLPRODUCTSONMAINPAGE}."),
            "a1+b1;.");
  c.setFilter("IsOnIndexPage='False'");
  // Combined with a filter that excludes every start-page article, the loop writes no pass and
  // leaves the filter as the test set it.
  EXPECT_EQ(line("x{FORALLPRODUCTSONMAINPAGE}{PRODUCTNUMBER}{ENDFORALLPRODUCTSONMAINPAGE}y"), "xy");
  EXPECT_EQ(c.filter(), "IsOnIndexPage='False'");
  EXPECT_TRUE(c.linkActive());
}

TEST_F(GeneratorTest, ConditionalFamilies) {
  addGroup("Tee");
  addArticle({{"BigImageFile", "b.jpg"}, {"GraduatePriceScale1", "0"}, {"IsMarked", "True"}});
  settings.cbShowVAT = true;
  settings.cbUseCurrency2 = true;
  struct Case {
    const char* text;
    const char* expected;
  };
  // A graduated price of "0" still counts as present and is written as 0.00. Only the big image is
  // set, so IFIMAGE is false. HTML comment markers around the tags are removed together with them.
  // A product without variants writes no variant pass.
  const Case cases[] = {
      {"{IFBIGIMAGE}gross{ELSEIFBIGIMAGE}nein{ENDIFBIGIMAGE}", "gross"},
      {"{IFIMAGE}mittel{ELSEIFIMAGE}nein{ENDIFIMAGE}", "nein"},
      {"{IFSTPRICE1}staffel {STPRICE1}{ENDIFSTPRICE1}|{IFSTPRICE2}zwei{ENDIFSTPRICE2}", "staffel 0.00|"},
      {"{IFUSEJSMENUE}menu{ELSEIFUSEJSMENUE}ohne{ENDIFUSEJSMENUE}", "ohne"},
      {"{IFMARKED}m{ELSEIFMARKED}n{ENDIFMARKED}{IFTEXTFIELD}t{ELSEIFTEXTFIELD}k{ENDIFTEXTFIELD}", "mk"},
      {"{IFSHOWVAT}mwst{ENDIFSHOWVAT}{IFICLEAR}i{ENDIFICLEAR}{IFUSECURRENCY2}w{ENDIFUSECURRENCY2}", "mwstw"},
      {"{IFPRODUCTSINCATEGORY}ja{ELSEIFPRODUCTSINCATEGORY}nein{ENDIFPRODUCTSINCATEGORY}", "ja"},
      {"{IFSUBCATEGORIES}ja{ELSEIFSUBCATEGORIES}nein{ENDIFSUBCATEGORIES}", "nein"},
      {"{IFDETAILPAGE}d{ELSEIFDETAILPAGE}-{ENDIFDETAILPAGE}", "-"},
      {"{IFUSEXMLSEARCH}x{ELSEIFUSEXMLSEARCH}-{ENDIFUSEXMLSEARCH}", "x"},
      {"<!--{IFICLEAR}-->i<!--{ENDIFICLEAR}-->.", "."},
      {"{FORALLVARIANTS}v{ENDFORALLVARIANTS}.", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.text), c.expected) << c.text;
}

TEST_F(GeneratorTest, ThisMainCategoryShowsThePageGroupInsideItsMainCategory) {
  const long long haushalt = addGroup("Haushalt");
  const long long kueche = addGroup("K\xFC" "che", haushalt);
  addGroup("Messer", kueche);
  addGroup("Medien");
  // The page group is set directly in the run state, so it differs from the groups the loop
  // visits.
  state.PageGroup.Count = kueche;
  state.PageGroup.GroupPath = "Haushalt\tK\xFC" "che";
  const std::string text =
      "{FORALLMAINCATEGORIES}{GROUPNAME}{IFTHISMAINCATEGORY}[{GROUPNAME}:{FORALLSUBCATEGORIES}{SUBCATEGORYNAME}"
      "{ENDFORALLSUBCATEGORIES}]{ELSEIFTHISMAINCATEGORY}-{ENDIFTHISMAINCATEGORY};{ENDFORALLMAINCATEGORIES}";
  // For the main category on the page group's path the condition holds, and GROUPNAME and the
  // subcategory loop switch to the page group until the else tag.
  EXPECT_EQ(line(text), "Haushalt[K&uuml;che:Messer];Medien-;");
  // Without the else tag the end tag puts the main category back; a false condition
  // then ends the page, as for every family with an else tag.
  EXPECT_EQ(line("{FORALLMAINCATEGORIES}{IFTHISMAINCATEGORY}<{GROUPNAME}>{ENDIFTHISMAINCATEGORY}{GROUPNAME};"
                 "{ENDFORALLMAINCATEGORIES}"),
            "<K&uuml;che>Haushalt;");
  EXPECT_TRUE(logHas("erwarteteter Tag ELSEIFTHISMAINCATEGORY nicht gefunden"));
}

TEST_F(GeneratorTest, BrokenLoopsNeverHang) {
  const long long haushalt = addGroup("Haushalt");
  const long long kueche = addGroup("K\xFC" "che", haushalt);
  addArticle({{"ItemNumber", "1"}});
  addArticle({{"ItemNumber", "2"}});
  selectGroup(kueche);
  // End tags without their start, crossing loops, a group loop inside a product loop.
  EXPECT_EQ(line("a{ENDFORALLCATEGORIES}{FORALLGROUPSEND}{ENDFORALLSUBCATEGORIES}b"), "ab");
  EXPECT_TRUE(logHas("ENDFORALLCATEGORIES ohne passenden Schleifenanfang"));
  // Crossed loops still end with finite output.
  EXPECT_EQ(line("{FORALLPATHPARTLEVELS}a{FORALLPATHPARTS}b{ENDFORALLPATHPARTLEVELS}{ENDFORALLPATHPARTS}"), "abb");
  // The group loop leaves the article table at the group's first article.
  EXPECT_EQ(render("{FORALLPRODUCTS}\r\n{PRODUCTNUMBER}{FORALLGROUPS}{GROUPNAME}{FORALLGROUPSEND}\r\n"
                   "{FORALLPRODUCTSEND}"),
            "1K&uuml;che\r\n2K&uuml;che\r\n\r\n\r\n");
  // The group loop visits only the group that has articles; only the start is compared.
  EXPECT_EQ(line("{FORALLGROUPS}{GROUPNAME}{GROUPLINKS}{FORALLGROUPSEND}").substr(0, 5), "K&uum");
}
