// What the windows store reaches the shop pages: contents assigned per group, attribute
// lists saved by the list window, links stored in the article.
#include <gtest/gtest.h>

#include "attributes/attribute_lists.h"
#include "catalogue/content_pool.h"
#include "generator/generator_fixture.h"
#include "templates/link_editing.h"

namespace quarvel::test {
namespace {

class ShopPagesTest : public GeneratorTest {};

TEST_F(ShopPagesTest, AssignedContentReachesTheGroupPages) {
  const long long tee = addGroup("Tee");
  ASSERT_TRUE(saveContent(tdm->ContentPool, ContentTarget::New, "Versand", {"frei"}));
  ASSERT_TRUE(saveContent(tdm->ContentPool, ContentTarget::New, "VersandTee", {"per Bote"}));
  appendKeyword(tdm->ContentTags, "Versand");
  assignContent(tdm->KatTags, tee, "versand", "Versand");
  assignContent(tdm->KatTags, tee, "VERSAND", "versandtee");
  state.keywordsByGroup = true;
  state.PageGroup.Count = tee;
  EXPECT_EQ(line("{VERSAND}"), "per Bote");
  ASSERT_TRUE(removeAssignment(tdm->KatTags, tee, "Versand"));
  EXPECT_EQ(line("{VERSAND}"), "frei");
}

TEST_F(ShopPagesTest, SavedAttributeListAndLinksReachTheArticle) {
  addGroup("Tee");
  AttributeListEditor editor(folders.AttributesFolder);
  editor.open();
  ASSERT_TRUE(editor.startNewList("Farben"));
  for (const char* v : {"Rot", "Gr\xFCn", "Blau"}) editor.add(v);
  ASSERT_TRUE(editor.confirm());
  addArticle({{"ItemNumber", "1"}, {"ItemDescription", "Tasse"}, {"Attribute1", "Farben"}});
  writeFile(dir.file("Handbuch.PDF"), "%PDF");
  ASSERT_TRUE(storeArticleLink(tdm->Catalogue, LinkField::ItemLink, takeLocalFileLink(dir.file("Handbuch.PDF"), folders)));
  // Outside the product loop the article number in the field name is 0.
  EXPECT_EQ(line("{PRODUCTLINK}"), "files/handbuch.pdf");
  EXPECT_EQ(line("{ATTRIBUT1}"),
            "<select name=\"ATTR0X1\" size=\"1\" class=\"select\"><option selected value=\"Rot\">Rot</option>\r\n"
            "<option value=\"Gr&uuml;n\">Gr&uuml;n</option>\r\n<option value=\"Blau\">Blau</option>\r\n</select>");
}

}  // namespace
}  // namespace quarvel::test
