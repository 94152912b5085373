// The attach and remove commands' effect on the article table and the picture folders,
// on real catalogue tables.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "pictures/article_pictures.h"
#include "support/temp_dir.h"

namespace quarvel::pictures {
namespace {

using quarvel::test::writeFile;

// Each test gets new catalogue tables in its own temporary folder, with a small, a medium and a
// big picture file already on disk. Every question the code asks is answered from the scripted
// list, and each question is recorded in its log.
class ArticlePictureCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are created before the Tdm is built on the same folder, so the module opens
    // tables that already exist.
    createMissingCatalogueTables(dir.file("data/"));
    tdm = std::make_unique<Tdm>(dir.file("data/"));
    tdm->setGroupLinkActive(false);
    folders.ImagesFolder = dir.file("shop/images/");
    // Each size folder is built from ImagesFolder and ends in a slash, so a bare file name can be
    // appended directly, as in the loop below.
    folders.SmallImagesFolder = folders.ImagesFolder + "small/";
    folders.MediumImagesFolder = folders.ImagesFolder + "medium/";
    folders.BigImagesFolder = folders.ImagesFolder + "big/";
    // The medium and big files share the name lampe.jpg in different folders, so one name stands
    // for two files, as an article names them.
    for (const std::string& f : {folders.SmallImagesFolder + "klein.jpg", folders.MediumImagesFolder + "lampe.jpg",
                                 folders.BigImagesFolder + "lampe.jpg"})
      writeFile(f, "picture");
  }
  // Appends and posts one article with ProductGroup 1. The three picture names are bare file
  // names, read relative to the matching size folder.
  void addArticle(const char* number, const char* small, const char* medium, const char* big) {
    Table& c = tdm->Catalogue;
    c.append();
    c["ItemNumber"].setString(number);
    c["ProductGroup"].setInteger(1);
    c["SmallImageFile"].setString(small);
    c["MediumImageFile"].setString(medium);
    c["BigImageFile"].setString(big);
    c.post();
  }
  // Joins the current record's three names with "|" so one string compares all of them, for
  // example "klein.jpg|lampe.jpg|lampe.jpg", or "||" when all three are empty.
  std::string names() {
    const ArticlePictureNames n = currentPictureNames(tdm->Catalogue);
    return n.small + "|" + n.medium + "|" + n.big;
  }

  quarvel::test::TempDir dir;
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  std::unique_ptr<Tdm> tdm;
  AppFolders folders;
};

TEST_F(ArticlePictureCommands, RemoveAsAnswered) {
  const struct {
    Answer answer;
    bool removed;
    bool filesKept;
    const char* names;
  } cases[] = {
      {Answer::Cancel, false, true, "klein.jpg|lampe.jpg|lampe.jpg"},
      {Answer::No, true, true, "||"},
      {Answer::Yes, true, false, "||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Every case appends another A1. The Yes case must stay last, because it deletes the files
    // that the Cancel and No cases expect to find.
    addArticle("A1", "klein.jpg", "lampe.jpg", "lampe.jpg");
    answers.answers = {c.answer};
    // The log is cleared so that the size check counts only the question asked in this case.
    answers.log.clear();
    EXPECT_EQ(removeArticlePictures(tdm->Catalogue, folders), c.removed);
    ASSERT_EQ(answers.log.size(), 1u);
    EXPECT_EQ(answers.log[0].text, kRemovePicturesQuestion);
    tdm->Catalogue.refresh();
    EXPECT_EQ(names(), c.names);
    // The table must be back in Browse after any answer, Cancel included.
    EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);
    for (const std::string& f : {folders.SmallImagesFolder + "klein.jpg", folders.MediumImagesFolder + "lampe.jpg",
                                 folders.BigImagesFolder + "lampe.jpg"})
      EXPECT_EQ(fileExists(f), c.filesKept) << f;
  }
}

// Both articles name the same medium and big files, and answering Yes deletes the files anyway.
TEST_F(ArticlePictureCommands, RemovingWithYesTakesTheSharedFileOfAnotherArticle) {
  addArticle("A1", "", "lampe.jpg", "lampe.jpg");
  addArticle("A2", "", "lampe.jpg", "lampe.jpg");
  answers.answers = {Answer::Yes};
  ASSERT_TRUE(removeArticlePictures(tdm->Catalogue, folders));
  EXPECT_FALSE(fileExists(folders.MediumImagesFolder + "lampe.jpg"));
  tdm->Catalogue.first();
  EXPECT_EQ(names(), "|lampe.jpg|lampe.jpg");  // the other article still names it
}

// On an empty table the remove command returns false and asks nothing, and storing names neither
// asks nor appends a record.
TEST_F(ArticlePictureCommands, NoArticleNoQuestionNoNewRecord) {
  EXPECT_FALSE(removeArticlePictures(tdm->Catalogue, folders));
  storeArticlePictureNames(tdm->Catalogue, "a.jpg", "b.jpg");
  EXPECT_TRUE(answers.log.empty());
  EXPECT_EQ(tdm->Catalogue.recordCount(), 0);
}

TEST_F(ArticlePictureCommands, StoreNamesPostsTheArticle) {
  addArticle("A1", "klein.jpg", "alt.jpg", "alt.jpg");
  storeArticlePictureNames(tdm->Catalogue, "neu.jpg", "alt.jpg");
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);
  // A second Tdm on the same folder reads what was stored on disk, not the first module's record
  // in memory.
  Tdm other(dir.file("data/"));  // what a second connection reads
  other.setGroupLinkActive(false);
  other.Catalogue.first();
  EXPECT_EQ(other.Catalogue["MediumImageFile"].asString(), "neu.jpg");
  EXPECT_EQ(other.Catalogue["BigImageFile"].asString(), "alt.jpg");
  EXPECT_EQ(other.Catalogue["SmallImageFile"].asString(), "klein.jpg");
}

}  // namespace
}  // namespace quarvel::pictures
