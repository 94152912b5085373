// Page names and the meta lines in the head of HTML pages.
#include <gtest/gtest.h>

#include "catalogue/shop_settings.h"
#include "core/program_version.h"
#include "generator/page_names.h"

using namespace quarvel;

// PageBaseName builds a page name from a tab-separated group path. The path parts are joined by an
// underscore and lowered, ü becomes ue, and blanks and '&' each become one underscore:
// "Medien\tBücher & Co" gives "medien_buecher___co". The dot stays. A name longer than the limit
// becomes the prefix, an underscore and the number, as in "P_42".
TEST(PageNames, GroupPages) {
  struct Case {
    const char* path;
    const char* prefix;
    const char* name;
  };
  // These straddle the limit of 80: 81 letters fall back to the prefix name, while 80 letters are
  // kept as they are.
  const std::string long81(81, 'a');
  const std::string long80(80, 'a');
  const Case cases[] = {
      {"Haushalt\tK\xFC" "che", "P", "haushalt_kueche"},
      {"Medien\tB\xFC" "cher & Co", "P", "medien_buecher___co"},
      {"Version 2.0", "P", "version_2.0"},
      {long81.c_str(), "P", "P_42"},
      {long81.c_str(), "C", "C_42"},
      {long80.c_str(), "P", long80.c_str()},  // exactly the limit stays
      {"", "P", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PageBaseName(c.path, c.prefix, 80, 42), c.name) << c.path;
  // Umlauts in capitals are lowered first; the limit counts the valid name.
  EXPECT_EQ(PageBaseName("\xC4pfel", "P", 6, 7), "aepfel");
  // "Äpfel" gives "aepfel", which is six letters and fits the limit of 6. The added '!' makes the
  // name "aepfel_", seven letters, so it falls back to "P_7".
  EXPECT_EQ(PageBaseName("\xC4pfel!", "P", 6, 7), "P_7");
}

TEST(PageNames, SpecialCharacters) {
  // The 25 characters between "a " and "z" each turn into one underscore, including the dot, while
  // Spaces::Keep leaves the blank alone.
  EXPECT_EQ(ReplaceSpecialChars("a \"'\\/^\xB0!\xA7$%&()=?+*#.:,;<>|z", Spaces::Keep), "a " + std::string(25, '_') + "z");
  EXPECT_EQ(ReplaceSpecialChars("Tee gr\xFCn", Spaces::Replace), "Tee_gr\xFCn");
}

TEST(PageNames, DetailPages) {
  // The name is "d_", the item number, an underscore, the description with blanks as underscores
  // and ü as plain u, then the record number with no separator.
  EXPECT_EQ(DetailPageName("4711", "Tee gr\xFCn", 17, 80), "d_4711_Tee_grun17");
  EXPECT_EQ(DetailPageName("", "Kanne", 3, 80), "d__Kanne3");
  // The hyphen, blank and parentheses become underscores, É becomes E and ß becomes s.
  EXPECT_EQ(DetailPageName("A-1", "\xC9" "clair (gro\xDF)", 5, 80), "d_A_1_Eclair__gros_5");
  // An 80-letter description pushes the name over the limit of 80, so only "d_" and the number are
  // left.
  EXPECT_EQ(DetailPageName("1", std::string(80, 'x'), 9, 80), "d_9");
}

TEST(DecorateHead, MetaLinesGoInFrontOfTheTitle) {
  const std::string generator = std::string("<meta NAME=\"GENERATOR\" CONTENT=\"Quarvel Professional, Version ") +
                                ProgramVersion + "\">";
  ShopSettings settings;
  settings.edShopName = "Teeladen";
  settings.edSlogan = "Gr\xFCner Tee";

  std::vector<std::string> page = {"<html>", "<head>", "<TITLE>x</TITLE>", "</head>"};
  // With an empty path and no meta tags, only the generator line is added, directly in front of
  // the TITLE line.
  DecorateHead(page, "", settings);
  EXPECT_EQ(page, (std::vector<std::string>{"<html>", "<head>", generator, "<TITLE>x</TITLE>", "</head>"}));

  settings.memoMetaTags = {"tee", "kanne"};
  page = {"<p>ohne Titel</p>"};
  // Without a TITLE line, the keywords and generator lines go at the very front. The keywords hold
  // the escaped path with its tab, shop name " - " slogan, the meta tags joined by ", ", and fixed
  // words.
  DecorateHead(page, "Tee\tGr\xFCn", settings);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0],
            "<meta NAME=\"KEYWORDS\" CONTENT=\"Tee\tGr&uuml;n, Teeladen - Gr&uuml;ner Tee,tee, kanne,  Onlineshop, Shop\">");
  EXPECT_EQ(page[1], generator);
  EXPECT_EQ(page[2], "<p>ohne Titel</p>");
}
