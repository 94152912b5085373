// The picture folder check on real catalogue tables and real picture folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "pictures/picture_folder_check.h"
#include "support/temp_dir.h"

namespace quarvel::pictures {
namespace {

using quarvel::test::writeFile;

// Each test gets a fresh temporary folder with catalogue tables in data/ and a Tdm over it. It
// also gets picture folders under shop/images/, with small/, medium/ and big/ built by appending
// to ImagesFolder. SetUp creates no folders, so only the files a test writes exist.
class PictureFolderCheck : public ::testing::Test {
 protected:
  // The tables are created before the Tdm is built over the same data folder, so a first run finds
  // them in place.
  void SetUp() override {
    createMissingCatalogueTables(dir.file("data/"));
    tdm = std::make_unique<Tdm>(dir.file("data/"));
    folders.ImagesFolder = dir.file("shop/images/");
    folders.SmallImagesFolder = folders.ImagesFolder + "small/";
    folders.MediumImagesFolder = folders.ImagesFolder + "medium/";
    folders.BigImagesFolder = folders.ImagesFolder + "big/";
  }
  // Appends and posts one catalogue record with the item numbers A1, A2, … and product group 1. An
  // empty name means the article has no picture of that size, and the check does not report it as
  // missing.
  void addArticle(const std::string& small, const std::string& medium, const std::string& big) {
    Table& c = tdm->Catalogue;
    c.append();
    c["ItemNumber"].setString("A" + std::to_string(++articles));
    c["ProductGroup"].setInteger(1);
    c["SmallImageFile"].setString(small);
    c["MediumImageFile"].setString(medium);
    c["BigImageFile"].setString(big);
    c.post();
  }
  // Files hold placeholder text: the check works only with file names, so they need not be real
  // pictures.
  void picture(const std::string& path) { writeFile(folders.ImagesFolder + path, "picture"); }

  quarvel::test::TempDir dir;
  // Declared before sink because sink takes its address; members are built in declaration order.
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  std::unique_ptr<Tdm> tdm;
  AppFolders folders;
  // Running count for the item numbers, so every article is unique.
  int articles = 0;
};

TEST_F(PictureFolderCheck, ListsSuperfluousAndMissingFiles) {
  // Of these, alt.jpg and other.png are used by no article and named as no logo, so only those two
  // are expected as superfluous.
  for (const char* p : {"medium/lamp.JPG", "medium/alt.jpg", "big/lamp.jpg", "logo.gif", "other.png"}) picture(p);
  // An empty subfolder is not listed as superfluous.
  makeFolders(folders.ImagesFolder + "medium/subfolder/");
  addArticle("gone.jpg", "lamp.jpg", "lamp.jpg");  // lamp.JPG on disk counts as used
  // A full Windows path in a name field is still joined to the big folder and reported missing.
  addArticle("", "gone2.jpg", "C:\\Bilder\\lampe.jpg");
  // Matches gone2.jpg without regard to case, so the medium file is listed once, with the first
  // spelling.
  addArticle("", "GONE2.jpg", "");  // the same missing file once

  // Two runs giving equal results show the check neither deletes nor caches anything.
  for (int run = 0; run < 2; ++run) {  // a second run shows the same lists
    const auto result = checkPictureFolders(*tdm, folders, "logo.gif", "");
    EXPECT_EQ(result.superfluous,
              (std::vector<std::string>{folders.MediumImagesFolder + "alt.jpg", folders.ImagesFolder + "other.png"}));
    EXPECT_EQ(result.missing,
              (std::vector<std::string>{folders.SmallImagesFolder + "gone.jpg", folders.MediumImagesFolder + "gone2.jpg",
                                        folders.BigImagesFolder + "C:\\Bilder\\lampe.jpg"}));
    // The status text names only lists that came out empty, so with both lists filled it is empty.
    EXPECT_EQ(result.statusText(), "");
  }
}

// The calls trace the status text: with nothing superfluous and nothing missing, both parts
// appear. Once logo2.gif is extra, only the missing part appears. Naming logo2.gif as logo 2
// brings both parts back. A logo 1 that is absent drops the missing part.
TEST_F(PictureFolderCheck, StatusLineWordForWord) {
  picture("medium/lamp.jpg");
  addArticle("", "lamp.jpg", "");
  EXPECT_EQ(checkPictureFolders(*tdm, folders, "", "").statusText(),
            "\xFC" "berfl\xFC" "ssige Bilddateien: keine,  fehlenden Bilddateien: keine");
  picture("logo2.gif");
  EXPECT_EQ(checkPictureFolders(*tdm, folders, "", "").statusText(), " fehlenden Bilddateien: keine");
  EXPECT_EQ(checkPictureFolders(*tdm, folders, "", "logo2.gif").statusText(),
            "\xFC" "berfl\xFC" "ssige Bilddateien: keine,  fehlenden Bilddateien: keine");
  EXPECT_EQ(checkPictureFolders(*tdm, folders, "logo1.gif", "logo2.gif").statusText(),
            "\xFC" "berfl\xFC" "ssige Bilddateien: keine");
}

// The folders are never created, yet the check lists the missing medium file instead of failing.
TEST_F(PictureFolderCheck, MissingFoldersGiveNoFiles) {
  addArticle("", "a.jpg", "");
  const auto result = checkPictureFolders(*tdm, folders, "", "");
  EXPECT_TRUE(result.superfluous.empty());
  EXPECT_EQ(result.missing, std::vector<std::string>{folders.MediumImagesFolder + "a.jpg"});
}

TEST_F(PictureFolderCheck, CancelKeepsWhatWasFoundAndListsNothingSuperfluous) {
  picture("unused.jpg");
  addArticle("", "first.jpg", "");
  addArticle("", "second.jpg", "");
  int asked = 0;
  // The callback says cancel on its first call, so the walk stops after one article.
  const auto result = checkPictureFolders(*tdm, folders, "logo1.gif", "logo2.gif", [&] { return ++asked >= 1; });
  EXPECT_TRUE(result.cancelled);
  // On cancel the superfluous list is left empty even though unused.jpg is on disk.
  EXPECT_TRUE(result.superfluous.empty());
  // The walk stops after the first article; logo 1 is still looked for, logo 2 not.
  EXPECT_EQ(result.missing, (std::vector<std::string>{folders.MediumImagesFolder + "first.jpg",
                                                      folders.ImagesFolder + "logo1.gif"}));
  EXPECT_EQ(result.statusText(), "Vorgang abgebrochen!");
}

TEST_F(PictureFolderCheck, TheArticleTableIsLeftAsItWas) {
  addArticle("", "a.jpg", "");
  addArticle("", "b.jpg", "");
  // With the group link off, the bookmark taken at the first record must come back unchanged after
  // the check.
  tdm->setGroupLinkActive(false);
  tdm->Catalogue.first();
  const auto current = tdm->Catalogue.bookmark();
  checkPictureFolders(*tdm, folders, "", "");
  EXPECT_EQ(tdm->Catalogue.bookmark(), current);
  EXPECT_FALSE(tdm->Catalogue.controlsDisabled());
  tdm->setGroupLinkActive(true);
  const auto result = checkPictureFolders(*tdm, folders, "", "");
  // With the link on, the check still visits both articles and leaves the link active afterwards.
  EXPECT_EQ(result.missing.size(), 2u);  // all articles, whatever group is current
  EXPECT_TRUE(tdm->groupLinkActive());
}

TEST_F(PictureFolderCheck, DeletingMarkedFiles) {
  for (const char* p : {"a.jpg", "b.jpg", "c.jpg"}) picture(p);
  // A folder with content stays in the list when the deletion is answered Yes.
  makeFolders(folders.ImagesFolder + "stuck/inner/");  // cannot be removed like a file
  std::vector<std::string> list = {folders.ImagesFolder + "a.jpg", folders.ImagesFolder + "b.jpg",
                                   folders.ImagesFolder + "c.jpg", folders.ImagesFolder + "stuck"};
  answers.answers = {Answer::No};
  // The marks are indexes into list. Answering No deletes nothing and leaves the list as it was.
  EXPECT_EQ(deleteMarkedPictureFiles(list, {0, 1}), 0);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(answers.log.back().text, kDeleteMarkedQuestion);

  answers.answers = {Answer::Yes};
  // Marks 0, 2 and 3: a.jpg and c.jpg go and are counted, the folder stays, and the unmarked b.jpg
  // is kept.
  EXPECT_EQ(deleteMarkedPictureFiles(list, {0, 2, 3}), 2);
  EXPECT_EQ(list, (std::vector<std::string>{folders.ImagesFolder + "b.jpg", folders.ImagesFolder + "stuck"}));
  EXPECT_FALSE(fileExists(folders.ImagesFolder + "a.jpg"));
  EXPECT_TRUE(fileExists(folders.ImagesFolder + "b.jpg"));
}

}  // namespace
}  // namespace quarvel::pictures
