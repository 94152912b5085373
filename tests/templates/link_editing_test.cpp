// Links of article names and pictures: local documents copied into the files folder,
// Internet addresses, and storing them in the article.
#include "templates/link_editing.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_fixture.h"
#include "core/app_folders.h"
#include "core/file_util.h"

namespace quarvel::test {
namespace {

// Fixture whose program folders lie inside the temporary directory, so every copy a test makes
// stays there and the files folder starts out absent.
class LinkEditingTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The program path only sets where the folders go; no program file is needed there.
    folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  }
  // Builds the exact text expected for a missing source. It embeds FilesFolder, so it only works
  // after SetUp has filled folders.
  std::string notFoundMessage() const {
    return "Die angegebene Datei wurde nicht gefunden. Bitte legen Sie die Datei im Verzeichnis " + folders.FilesFolder +
           " ab!";
  }
  AppFolders folders;
};

// The file name is lowered for the link, which is relative as "files/" plus that name. The files
// folder is created on demand, the content is copied byte for byte, the source stays in place, and
// no message is shown.
TEST_F(LinkEditingTest, LocalDocumentIsCopiedUnderItsLowerCaseName) {
  const std::string source = dir.file("Daten/Handbuch.PDF");
  writeFile(source, "%PDF-1.4");
  ASSERT_FALSE(folderExists(folders.FilesFolder));
  EXPECT_EQ(takeLocalFileLink(source, folders), "files/handbuch.pdf");
  EXPECT_EQ(readFile(folders.FilesFolder + "handbuch.pdf"), "%PDF-1.4");
  EXPECT_TRUE(fileExists(source));
  EXPECT_TRUE(answers.log.empty());

  // A newer source replaces the copy; the copy itself as source stays as it is.
  writeFile(source, "%PDF-1.7");
  EXPECT_EQ(takeLocalFileLink(source, folders), "files/handbuch.pdf");
  EXPECT_EQ(readFile(folders.FilesFolder + "handbuch.pdf"), "%PDF-1.7");
  // Passing the copy itself as source returns the same link and leaves its content alone.
  EXPECT_EQ(takeLocalFileLink(folders.FilesFolder + "handbuch.pdf", folders), "files/handbuch.pdf");
  EXPECT_EQ(readFile(folders.FilesFolder + "handbuch.pdf"), "%PDF-1.7");

  // Umlauts are lowered too; the file on disk keeps the platform's UTF-8 names.
  writeFile(dir.file("\xC3\x9C" "BERSICHT.HTM"), "<html>");
  // The returned link and the name on disk are spelled with different bytes, which the next check
  // shows.
  EXPECT_EQ(takeLocalFileLink(dir.file("\xC3\x9C" "BERSICHT.HTM"), folders), "files/\xFC" "bersicht.htm");
  EXPECT_TRUE(fileExists(folders.FilesFolder + "\xC3\xBC" "bersicht.htm"));
}

// Each case still returns a link, built from the lowered file name alone. A missing subfolder, a
// Windows path and an empty path (giving just "files/") all end in one not-found message.
TEST_F(LinkEditingTest, MissingDocumentIsReportedAndLinkedAllTheSame) {
  struct Case {
    std::string path, link;
  };
  for (const Case& c : std::vector<Case>{{dir.file("fehlt/Preise.HTM"), "files/preise.htm"},
                                         {"C:\\Daten\\Handbuch.PDF", "files/handbuch.pdf"},
                                         {"", "files/"}}) {
    // The log is cleared for each case, so the size check counts only this call's messages.
    answers.log.clear();
    EXPECT_EQ(takeLocalFileLink(c.path, folders), c.link) << c.path;
    ASSERT_EQ(answers.log.size(), 1u) << c.path;
    EXPECT_EQ(answers.log[0].text, notFoundMessage());
  }
}

// A folder already holding the target name makes the copy fail. The link is still returned, with
// one message that contains the quoted phrase.
TEST_F(LinkEditingTest, FailedCopyIsReported) {
  writeFile(dir.file("preise.htm"), "<html>");
  makeFolders(folders.FilesFolder + "preise.htm");  // a folder where the copy would go
  EXPECT_EQ(takeLocalFileLink(dir.file("preise.htm"), folders), "files/preise.htm");
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_NE(answers.log[0].text.find("konnte nicht in das Verzeichnis"), std::string::npos);
}

TEST_F(LinkEditingTest, InternetAddresses) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  for (const Case& c : std::vector<Case>{{"www.example.com", "http://www.example.com"},
                                         {"WWW.Example.com/a", "http://WWW.Example.com/a"},
                                         {"https://www.example.com", "https://www.example.com"},
                                         {"ftp://ftp.example.com", "ftp://ftp.example.com"},
                                         {"files/handbuch.pdf", "files/handbuch.pdf"},
                                         {"ww", "ww"},
                                         {"", ""}})
    EXPECT_EQ(internetLink(c.typed), c.stored) << c.typed;
}

// A local path goes only into localText, and addressText stays empty.
TEST_F(LinkEditingTest, WindowStartsWithTheKindOfTheLink) {
  const auto local = linkWindowStart("C:\\Daten\\Handbuch.PDF");
  EXPECT_EQ(local.kind, LinkKind::LocalFile);
  EXPECT_EQ(local.localText, "C:\\Daten\\Handbuch.PDF");
  EXPECT_EQ(local.addressText, "");
  // A stored link has no backslash: it opens as an address and OK keeps it unchanged.
  const auto stored = linkWindowStart("files/handbuch.pdf");
  EXPECT_EQ(stored.kind, LinkKind::InternetAddress);
  EXPECT_EQ(internetLink(stored.addressText), "files/handbuch.pdf");
  // An empty link also opens as an Internet address.
  EXPECT_EQ(linkWindowStart("").kind, LinkKind::InternetAddress);
}

TEST_F(LinkEditingTest, ArticleLinksAreStoredAndOnlyThePictureLinkRemoved) {
  Table& c = tdm->Catalogue;
  // Without a current article, storing fails and reading gives an empty string.
  EXPECT_FALSE(storeArticleLink(c, LinkField::ItemLink, "x"));  // no article yet
  EXPECT_EQ(articleLink(c, LinkField::ItemLink), "");
  addGroup("Tee");
  addArticle("T1");
  EXPECT_TRUE(storeArticleLink(c, LinkField::ItemLink, "files/handbuch.pdf"));
  EXPECT_TRUE(storeArticleLink(c, LinkField::MediumImageLink, "http://www.example.com"));
  // Storing posts the record, so the table is back in Browse and not left in an edit state.
  EXPECT_EQ(c.state(), Table::State::Browse);
  // Only the picture field is cleared, and no confirmation is asked, as the empty log shows.
  EXPECT_TRUE(removePictureLink(c));
  // Refreshing rereads the record, so the checks see what was posted.
  c.refresh();
  EXPECT_EQ(c["ItemLink"].asString(), "files/handbuch.pdf");
  EXPECT_EQ(c["MediumImageLink"].asString(), "");
  EXPECT_TRUE(answers.log.empty());  // no question asked
  // An empty link from the window removes the name link.
  EXPECT_TRUE(storeArticleLink(c, LinkField::ItemLink, internetLink("")));
  EXPECT_EQ(articleLink(c, LinkField::ItemLink), "");
}

}  // namespace
}  // namespace quarvel::test
