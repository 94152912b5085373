// Content pool, keyword list and keyword assignment on real catalogue tables.
#include "catalogue/content_pool.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_fixture.h"
#include "core/app_folders.h"
#include "core/text.h"

namespace quarvel::test {
namespace {

// Tests the content pool functions on real catalogue tables from CatalogueTest: ContentPool holds
// named texts, ContentTags the keyword list, and KatTags per-group assignments of a content to a
// keyword. Further tests cover importing and exporting content text files and choosing a picture
// for a content, with file dialogs and yes/no questions answered from the answers queue and
// messages read from answers.log. addContent splits a text into lines before saving it as a new
// record, and keywordTable renders keywordLines for a group as one string so a whole list is
// checked in one comparison.
class ContentPoolTest : public CatalogueTest {
 protected:
  void addContent(const std::string& name, const std::string& text) {
    // saveContent stores the lines that splitLines produces from the text.
    ASSERT_TRUE(saveContent(tdm->ContentPool, ContentTarget::New, name, splitLines(text)));
  }
  int katTagRows() { return tdm->KatTags.recordCount(); }
  std::string keywordTable(long long group) {
    std::string out;
    // An assigned keyword renders as "Kopf=KopfTee* ", an unassigned one as "Fuss=Fuss ".
    for (const auto& l : keywordLines(*tdm, group)) out += l.keyword + "=" + l.content + (l.assigned ? "*" : "") + " ";
    return out;
  }
};

TEST_F(ContentPoolTest, AssigningTwiceInAnyLetterCaseKeepsOneRow) {
  const long long tee = addGroup("Tee");
  const long long kaffee = addGroup("Kaffee");
  assignContent(tdm->KatTags, tee, "Versand", "VersandTee");
  // Keywords differing only in letter case replace the one row of this group, so the last content
  // assigned wins.
  assignContent(tdm->KatTags, tee, "VERSAND", "VersandExpress");
  assignContent(tdm->KatTags, tee, "versand", "VersandGr\xFCn");
  assignContent(tdm->KatTags, kaffee, "Versand", "VersandKaffee");
  // One row for Tee and one for Kaffee.
  EXPECT_EQ(katTagRows(), 2);
  EXPECT_EQ(contentNameForKeyword(tdm->KatTags, tee, "Versand"), "VersandGr\xFCn");
  // Lookup ignores letter case as well.
  EXPECT_EQ(contentNameForKeyword(tdm->KatTags, kaffee, "vERSAND"), "VersandKaffee");
  // Umlauts fold as well.
  assignContent(tdm->KatTags, tee, "Gr\xFC\xDF" "e", "A");
  assignContent(tdm->KatTags, tee, "GR\xDC\xDF" "E", "B");
  // Upper and lower case umlauts fold to the same keyword, so only one row is added for Tee.
  EXPECT_EQ(katTagRows(), 3);
  EXPECT_EQ(contentNameForKeyword(tdm->KatTags, tee, "gr\xFC\xDF" "e"), "B");
}

TEST_F(ContentPoolTest, KeywordListShowsAssignmentsOrTheKeywordItself) {
  const long long tee = addGroup("Tee");
  const long long kaffee = addGroup("Kaffee");
  for (const char* k : {"Versand", "Kopf", "Fuss"}) appendKeyword(tdm->ContentTags, k);
  assignContent(tdm->KatTags, tee, "kopf", "KopfTee");
  // Keywords come in the order they were added to ContentTags, not in name order.
  EXPECT_EQ(keywordTable(tee), "Versand=Versand Kopf=KopfTee* Fuss=Fuss ");
  EXPECT_EQ(keywordTable(kaffee), "Versand=Versand Kopf=Kopf Fuss=Fuss ");
  // Pages of no group use the content named like the keyword.
  EXPECT_EQ(contentNameForKeyword(tdm->KatTags, std::nullopt, "Kopf"), "Kopf");

  // With no assignment for the group, removal returns false and no row is touched.
  EXPECT_FALSE(removeAssignment(tdm->KatTags, kaffee, "Kopf"));  // none there: nothing changes
  EXPECT_EQ(katTagRows(), 1);
  // Removal also matches the keyword without regard to case.
  EXPECT_TRUE(removeAssignment(tdm->KatTags, tee, "KOPF"));
  EXPECT_EQ(keywordTable(tee), "Versand=Versand Kopf=Kopf Fuss=Fuss ");
  EXPECT_EQ(katTagRows(), 0);
}

TEST_F(ContentPoolTest, KeywordRowsAreEditedByRecord) {
  const auto a = appendKeyword(tdm->ContentTags, "Kopf");
  const auto b = appendKeyword(tdm->ContentTags, "Fuss");
  appendKeyword(tdm->ContentTags, "Versand");
  // setKeyword and deleteKeyword address a row by the handle that appendKeyword returned.
  EXPECT_TRUE(setKeyword(tdm->ContentTags, b, "Fu\xDFzeile"));
  EXPECT_TRUE(deleteKeyword(tdm->ContentTags, a));
  // A deleted row can no longer be changed.
  EXPECT_FALSE(setKeyword(tdm->ContentTags, a, "weg"));
  std::string order;
  for (const auto& r : keywordRows(tdm->ContentTags)) order += r.keyword + " ";
  EXPECT_EQ(order, "Fu\xDFzeile Versand ");
}

TEST_F(ContentPoolTest, ContentNamesAreUniqueWithoutRegardToCase) {
  addContent("Versand", "frei");
  addContent("Kopf", "<h1>");
  // Locating ignores case and moves the table onto the record, so its Text can be read.
  EXPECT_TRUE(locateContent(tdm->ContentPool, "VERSAND"));
  EXPECT_EQ(tdm->ContentPool["Text"].asString(), "frei");

  // A name taken in another letter case is refused with one message that names it.
  EXPECT_FALSE(saveContent(tdm->ContentPool, ContentTarget::New, "versand", {"doppelt"}));
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_NE(answers.log[0].text.find("versand"), std::string::npos);
  EXPECT_EQ(tdm->ContentPool.recordCount(), 2);

  // Renaming a content to a taken name is refused too; keeping its own name is fine.
  ASSERT_TRUE(locateContent(tdm->ContentPool, "Kopf"));
  // Renaming the located record to another record's name is refused.
  EXPECT_FALSE(saveContent(tdm->ContentPool, ContentTarget::Current, "VERSAND", {"x"}));
  ASSERT_TRUE(locateContent(tdm->ContentPool, "kopf"));
  // The record may keep its own name in another letter case.
  EXPECT_TRUE(saveContent(tdm->ContentPool, ContentTarget::Current, "KOPF", {"<h1>", "</h1>"}));
  EXPECT_EQ(tdm->ContentPool["Name"].asString(), "KOPF");
  // Lines are joined with CRLF, with none after the last.
  EXPECT_EQ(tdm->ContentPool["Text"].asString(), "<h1>\r\n</h1>");
  // After saving, the table is back in browse state.
  EXPECT_EQ(tdm->ContentPool.state(), Table::State::Browse);
}

TEST_F(ContentPoolTest, DeletingAContentAsksAndKeepsItsAssignments) {
  const long long tee = addGroup("Tee");
  addContent("Versand", "frei");
  assignContent(tdm->KatTags, tee, "Fuss", "Versand");
  ASSERT_TRUE(locateContent(tdm->ContentPool, "Versand"));
  // The first deletion gets "No", the second "Yes".
  answers.answers = {Answer::No, Answer::Yes};
  EXPECT_FALSE(deleteCurrentContent(tdm->ContentPool));
  EXPECT_EQ(tdm->ContentPool.recordCount(), 1);
  EXPECT_TRUE(deleteCurrentContent(tdm->ContentPool));
  EXPECT_EQ(tdm->ContentPool.recordCount(), 0);
  EXPECT_EQ(answers.log.at(0).text, "Diesen Content l\xF6schen?");
  // Deleting a content leaves assignments that name it in place.
  EXPECT_EQ(contentNameForKeyword(tdm->KatTags, tee, "Fuss"), "Versand");
  // With an empty pool, deletion returns false without asking, so the log still has two entries.
  EXPECT_FALSE(deleteCurrentContent(tdm->ContentPool));  // empty pool: no question
  EXPECT_EQ(answers.log.size(), 2u);
}

TEST_F(ContentPoolTest, ContentTextFilesComeInAndGoOut) {
  const std::string utf8File = dir.file("utf8.html");
  const std::string ansiFile = dir.file("ansi.txt");
  // UTF-8 with a byte order mark and LF line ends.
  writeFile(utf8File, "\xEF\xBB\xBF<p>Gr\xC3\xBC\xC3\x9F" "e</p>\n<p>\xE2\x82\xAC</p>\n");
  writeFile(ansiFile, "Gr\xFC\xDF" "e\r\n\x80 5\r\n");
  // The four dialog answers are used in order: two files, a missing file, then a cancelled dialog.
  answers.fileAnswers = {utf8File, ansiFile, dir.file("fehlt.txt"), std::nullopt};
  // The byte order mark is dropped and the text is converted to the same single-byte form the ANSI
  // file already has.
  EXPECT_EQ(importContentText(), (std::vector<std::string>{"<p>Gr\xFC\xDF" "e</p>", "<p>\x80</p>"}));
  // The ANSI file is read as it is and split at CRLF.
  EXPECT_EQ(importContentText(), (std::vector<std::string>{"Gr\xFC\xDF" "e", "\x80 5"}));
  // A missing file gives nullopt and one read error.
  EXPECT_EQ(importContentText(), std::nullopt);
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "Fehler beim Lesen der Datei");
  EXPECT_EQ(importContentText(), std::nullopt);  // cancelled: no message
  EXPECT_EQ(answers.log.size(), 1u);

  // The first name has no extension; the file is written as "export.txt".
  answers.fileAnswers = {dir.file("export"), dir.file("kein/ordner/x.htm")};
  // Every line, the empty one too, ends with CRLF.
  EXPECT_TRUE(exportContentText({"<b>Gr\xFCn</b>", "", "ende"}));
  EXPECT_EQ(readFile(dir.file("export.txt")), "<b>Gr\xFCn</b>\r\n\r\nende\r\n");
  // A path into a missing folder fails with a write error.
  EXPECT_FALSE(exportContentText({"x"}));
  EXPECT_EQ(answers.log.back().text, "Fehler beim Schreiben der Datei");
}

TEST_F(ContentPoolTest, PictureTextAndPictureChoice) {
  // Folders are derived from an executable path inside the temporary directory.
  const AppFolders folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  EXPECT_EQ(contentImageText(folders, "a.jpg"), "<img src=\"images/a.jpg\">");

  writeFile(folders.ImagesFolder + "logo.gif", "GIF89a-alt");
  writeFile(dir.file("fotos/logo.gif"), "GIF89a-neu");
  writeFile(dir.file("fotos/tasse.jpg"), "JPEG");
  // One dialog answer for each of the four calls below.
  answers.fileAnswers = {folders.ImagesFolder + "logo.gif", dir.file("fotos/tasse.jpg"), dir.file("fotos/logo.gif"),
                         dir.file("fotos/logo.gif")};
  // Only the third and fourth calls ask, when an existing file would be replaced.
  answers.answers = {Answer::No, Answer::Yes};
  // A file picked inside the images folder is used without copying.
  EXPECT_EQ(chooseContentPicture(folders), "logo.gif");  // already there: taken as it is
  EXPECT_EQ(chooseContentPicture(folders), "tasse.jpg");  // copied into the images folder
  EXPECT_EQ(readFile(folders.ImagesFolder + "tasse.jpg"), "JPEG");
  // "No" leaves the old file and gives nullopt.
  EXPECT_EQ(chooseContentPicture(folders), std::nullopt);  // would replace another logo: No
  EXPECT_EQ(readFile(folders.ImagesFolder + "logo.gif"), "GIF89a-alt");
  EXPECT_EQ(chooseContentPicture(folders), "logo.gif");  // Yes
  EXPECT_EQ(readFile(folders.ImagesFolder + "logo.gif"), "GIF89a-neu");
}

}  // namespace
}  // namespace quarvel::test
