// Value tags: settings, the current article, the current group, content keywords.
#include "core/file_util.h"
#include "generator_fixture.h"

using namespace quarvel;
using test::GeneratorTest;
using test::writeFile;

namespace {

struct Case {
  const char* text;
  const char* expected;
};

}  // namespace

// In HTML mode the shop name escapes ü but keeps '&' as it is. The logo file name is lowered and
// put under "images/". The Paybox tag rewrites the path of edPayboxID to BASIC each time it is
// written, and the check after the loop shows the setting itself keeps its value.
TEST_F(GeneratorTest, SettingsTags) {
  settings.edShopName = "Tee & M\xFChle";
  settings.edSlogan = "frisch";
  settings.edShopAddress = "Weg 1";
  settings.edPhone = "0123";
  settings.edEMail = "a@b.de";
  settings.edOrderEmail = "order@b.de";
  settings.edLogo1 = "Logo.GIF";
  settings.edPayboxID = "https://pay.example/qz/123";
  settings.edIclearID = "IC-7";
  settings.memoPayments = {"Vorkasse", "", "Nachnahme"};
  const Case cases[] = {
      {"{SHOPTITLE}", "Tee & M&uuml;hle"},
      {"{SHOPSLOGAN}|{SHOPADDRESS}|{SHOPTEL}|{EMAIL}|{ORDEREMAIL}", "frisch|Weg 1|0123|a@b.de|order@b.de"},
      {"{ORDERBUTTONTEXT}", "Bestellen"},
      {"[{ORDERDIALOGTEXT}]", "[ in den Warenkorb legen?]"},
      {"{SHOPLOGO}", "<img src=\"images/logo.gif\">"},
      {"[{SHOPLOGOSMALL}]", "[]"},
      {"{MAILSCRIPTURL}", MallOrderScriptUrl},
      {"{INDEXPAGENAME}|{ICLEARSHOPID}|{SHOPID}", "index.htm|IC-7|IC-7"},
      {"{PAYBOXURL}{PAYBOXURL}", "https://pay.example/BASIC/123https://pay.example/BASIC/123"},
      {"{PAYMENT}", "<option selected value=\"Vorkasse\">Vorkasse</option>\r\n<option value=\"\"></option>\r\n"
                    "<option value=\"Nachnahme\">Nachnahme</option>\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.text), c.expected) << c.text;
  EXPECT_EQ(settings.edPayboxID, "https://pay.example/qz/123");
  settings.edOrderDialog = "";
  // An empty order dialog setting leaves just the blank in front of it.
  EXPECT_EQ(line("[{ORDERDIALOGTEXT}]"), "[ ]");
  state.XmlMode = true;
  // In XML mode the logo is the bare lowered file name, with no img element.
  EXPECT_EQ(line("{SHOPLOGO}"), "logo.gif");
  settings.rbUseShopCity = false;
  settings.rbUseMailto = true;
  // With rbUseMailto the script URL becomes a mailto form address with a plain-text enctype.
  EXPECT_EQ(line("{MAILSCRIPTURL}"), "mailto:order@b.de \"enctype=\"text/plain");
}

TEST_F(GeneratorTest, ArticleTags) {
  const long long group = addGroup("Tee");
  writeFile(folders.AttributesFolder + "Farben", "rot\r\ngr\xFCn\r\n");
  const long long count = addArticle({{"ItemNumber", "4711"},
                                      {"ItemDescription", "Tee gr\xFCn"},
                                      {"ItemText", "Zeile 1\r\n\r\n/-/\r\nZeile \xE4"},
                                      {"DetailText1", "Detail"},
                                      {"MediumImageFile", "C:\\Bilder\\Tee.JPG"},
                                      {"MediumImageLink", "C:\\Shop\\files\\docs\\a.pdf"},
                                      {"SmallImageFile", "klein.png"},
                                      {"BigImageLink", "gross.htm"},
                                      {"Attribute2", "farben"},
                                      {"IsTextInput", "True"},
                                      {"HasDetail", "True"}});
  (void)group;
  // This number goes into the form field names: box3, no3, textfield3 and ATTR3X2.
  state.ProductNumber = 3;
  const std::string detail = "d_4711_Tee_grun" + std::to_string(count) + ".htm";
  // The description is split into lines ending in CRLF, and an empty line becomes "<br>". A "/-/"
  // line divides it into DESC1 and DESC2. The medium image keeps only its lowered file name under
  // images/medium/. Its link is cut to the part from "files" on, as "files/docs\a.pdf". The
  // attribute "farben" finds the list file "Farben".
  const Case cases[] = {
      {"{PRODUCTNUMBER}", "4711"},
      {"{PRODUCTTEXT}", "Tee gr&uuml;n"},
      {"{PRODUCTSHORTNAME}|{PRODUCTVALIDNAME}", "4711 Tee gr\xFCn|4711_Tee_gr\xFCn"},
      {"{PRODUCTDESCRIPTION}", "Zeile 1\r\n<br>\r\n/-/\r\nZeile &auml;\r\n"},
      {"{PRODUCTDESC1}", "Zeile 1\r\n<br>\r\n"},
      {"{PRODUCTDESC2}", "Zeile &auml;\r\n"},
      {"{DETAILTEXT1}|{DETAILTEXT2}|", "Detail\r\n||"},
      {"{PRODUCTPICTURE}", "<a href=\"files/docs\\a.pdf\"><img src=\"images/medium/tee.jpg\"></a>"},
      {"{PRODUCTSMALLPICTURE}", "<a href=\"files/docs\\a.pdf\"><img src=\"images/small/klein.png\"></a>"},
      {"[{PRODUCTBIGPICTURE}]", "[]"},
      {"{IMAGENAME}|{PRODUCTSMALLPICTUREFILENAME}|{PRODUCTBIGPICTUREFILENAME}",
       "images/medium/tee.jpg|images/small/klein.png|"},
      {"{IMAGELINK}|{PRODUCTBIGPICTURELINK}|{PRODUCTLINK}", "C:\\Shop\\files\\docs\\a.pdf|gross.htm|"},
      {"{AMOUNTBOXNAME} {ITEMCOUNT}", "box3 no3"},
      {"{TEXTFIELDNAME} {TEXTFIELDSHORTNAME}", "document.itemsform.textfield3.value textfield3"},
      {"{ATTFIELD2}", "document.itemsform.ATTR3X2[document.itemsform.ATTR3X2.selectedIndex].value"},
      {"{ATTFIELD1}", "''"},
      {"{ATTRIBUT2}", "<select name=\"ATTR3X2\" size=\"1\" class=\"select\">"
                      "<option selected value=\"rot\">rot</option>\r\n"
                      "<option value=\"gr&uuml;n\">gr&uuml;n</option>\r\n</select>"},
      {"[{ATTRIBUT1}]", "[]"},
      {"{DETAILPAGENAME}", detail.c_str()},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.text), c.expected) << c.text;
}

TEST_F(GeneratorTest, ProductNameAndLinks) {
  addGroup("Tee");
  addArticle({{"ItemNumber", "7"}, {"ItemDescription", "Kanne"}, {"ItemText", "eins\r\nzwei"}});
  // With an item number and no link, the tag writes the number and the bold name, closes the
  // paragraph and puts ItemText in a paragraph of its own.
  EXPECT_EQ(line("<p>{PRODUCTNAME}"), "<p>7 <b>Kanne</b></p>\r\n<p>eins\r\nzwei\r\n</p>");
  Table& c = tdm->Catalogue;
  c.edit();
  c["ItemNumber"].clear();
  c["ItemText"].clear();
  c["ItemLink"].setString("files/kanne.pdf");
  c["MediumImageFile"].setString("k.jpg");
  c["MediumImageLink"].setString("prospekt.pdf");
  c["HasDetail"].setBoolean(false);
  c.post();
  // With an ItemLink, both the name and the text are wrapped in that link.
  EXPECT_EQ(line("{PRODUCTNAME}"), "<a href=\"files/kanne.pdf\"><b>Kanne</b></a>");
  EXPECT_EQ(line("{PRODUCTTEXT}"), "<a href=\"files/kanne.pdf\">Kanne</a>");
  EXPECT_EQ(line("{PRODUCTPICTURE}"), "<a href=\"prospekt.pdf\"><img src=\"images/medium/k.jpg\"></a>");
  c.edit();
  c["MediumImageLink"].setString("files\\b.pdf");
  c.post();
  // An image link starting with "files\" keeps its folder with a forward slash. A link with a
  // drive path, as below, is cut to the bare file name.
  EXPECT_EQ(line("{PRODUCTPICTURE}"), "<a href=\"files/b.pdf\"><img src=\"images/medium/k.jpg\"></a>");
  c.edit();
  c["MediumImageLink"].setString("D:\\x\\c.pdf");
  c.post();
  EXPECT_EQ(line("{PRODUCTPICTURE}"), "<a href=\"c.pdf\"><img src=\"images/medium/k.jpg\"></a>");
  // HasDetail is false, so there is no detail page name unless ForceDetailPages is set.
  EXPECT_EQ(line("[{DETAILPAGENAME}]"), "[]");
  state.ForceDetailPages = true;
  EXPECT_EQ(line("{DETAILPAGENAME}").substr(0, 8), "d__Kanne");
}

TEST_F(GeneratorTest, AttributeListNamesMustNotLeaveTheirFolder) {
  addGroup("Tee");
  writeFile(dir.path() + "geheim", "passwort\r\n");
  addArticle({{"Attribute1", "../geheim"}});
  // A list name that leaves the attribute folder gives an empty select, and the name is logged.
  EXPECT_EQ(line("{ATTRIBUT1}"), "<select name=\"ATTR0X1\" size=\"1\" class=\"select\"></select>");
  EXPECT_TRUE(logHas("../geheim"));
}

TEST_F(GeneratorTest, GroupTags) {
  const long long haushalt = addGroup("Haushalt");
  const long long kueche = addGroup("K\xFC" "che", haushalt);
  addArticle({{"ItemNumber", "1"}});
  addArticle({{"ItemNumber", "2"}});
  selectGroup(kueche);
  // For the subgroup Küche, every name tag gives its own escaped name, and the page name comes
  // from the whole path: "haushalt_kueche". PRODUCTSONPAGE counts the two articles.
  const Case cases[] = {
      {"{GROUPNAME}|{CATEGORYNAME}|{MAINCATEGORYNAME}|{GROUPID}", "K&uuml;che|K&uuml;che|K&uuml;che|K&uuml;che"},
      {"[{SUBCATEGORYNAME}][{SUBCATEGORYPAGELINK}]", "[][]"},  // outside a subcategory loop
      {"{GROUPPAGENAME}|{CATEGORYPAGELINK}|{MAINCATEGORYPAGELINK}",
       "haushalt_kueche.htm|haushalt_kueche.htm|haushalt_kueche.htm"},
      {"{CATEGORYVALIDNAME}|{GROUPVALIDNAME}", "haushalt_kueche|haushalt_kueche"},
      {"{PRODUCTSONPAGE}", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.text), c.expected) << c.text;
  settings.edSwitchFilename = "10";
  // A limit of 10 is shorter than the 15 letters of "haushalt_kueche", so both names fall back to
  // the prefix and the group's count.
  EXPECT_EQ(line("{GROUPPAGENAME}|{CATEGORYVALIDNAME}"), "P_" + std::to_string(kueche) + ".htm|C_" + std::to_string(kueche));
}

TEST_F(GeneratorTest, GroupLinksListTheTreeAndBlankTheNextLine) {
  const long long haushalt = addGroup("Haushalt");
  addGroup("K\xFC" "che", haushalt);
  const long long medien = addGroup("Medien");
  selectGroup(haushalt);
  // GROUPLINKS lists every group as a link followed by <br>, with subgroups indented by two
  // &nbsp;. The next line ("weg") is written empty. The current group is left at Medien, so the
  // later GROUPNAME writes Medien.
  EXPECT_EQ(render("<p>{GROUPLINKS}</p>\r\nweg\r\nbleibt\r\n{GROUPNAME}"),
            "<p><a href=\"haushalt.htm\">Haushalt</a><br>&nbsp;&nbsp;<a href=\"haushalt_kueche.htm\">K&uuml;che</a><br>"
            "<a href=\"medien.htm\">Medien</a><br></p>\r\n\r\nbleibt\r\nMedien\r\n\r\n");
  EXPECT_EQ(currentGroupCount(*tdm), medien);
}

TEST_F(GeneratorTest, ContentKeywords) {
  const long long tee = addGroup("Tee");
  Table& pool = tdm->ContentPool;
  auto addContent = [&](const std::string& name, const std::string& text) {
    pool.append();
    pool["Name"].setString(name);
    pool["Text"].setString(text);
    pool.post();
  };
  addContent("Versand", "frei \xFC" "berall\r\n\r\nab 20");
  addContent("Teeinfo", "Gr\xFCntee");
  Table& kat = tdm->KatTags;
  kat.append();
  kat["KatCount"].setInteger(tee);
  kat["Tag"].setString("versand");
  kat["TextName"].setString("TEEINFO");
  kat.post();
  kat.append();
  kat["KatCount"].setInteger(tee);
  kat["Tag"].setString("LEER");
  kat["TextName"].setString("gibtsnicht");
  kat.post();

  // Without keywordsByGroup, a tag matches a content name ignoring case. Its text is escaped, and
  // its empty line becomes "<br>".
  EXPECT_EQ(render("a{versand}b"), "afrei &uuml;berall\r\n<br>ab 20b\r\n\r\n");
  EXPECT_EQ(line("[{LEER}]"), "[]");
  state.keywordsByGroup = true;
  state.PageGroup.Count = tee;
  // With keywordsByGroup and the page group Tee, KatTags maps VERSAND to the content TEEINFO,
  // while TEEINFO itself still resolves by its own name.
  EXPECT_EQ(line("{VERSAND}"), "Gr&uuml;ntee");
  EXPECT_EQ(line("[{LEER}]"), "[]");  // assigned to a content that does not exist
  EXPECT_EQ(line("{TEEINFO}"), "Gr&uuml;ntee");
}
