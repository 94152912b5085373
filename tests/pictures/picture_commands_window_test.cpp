// The picture commands with their windows on real tables and folders: attach through the
// article browser, remove with its question, the logo choice, and the picture folder
// check window with its progress window, deletion and cancellation.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/text.h"
#include "pictures/article_pictures.h"
#include "pictures/forms/image_browser_form.h"
#include "pictures/forms/picture_commands.h"
#include "pictures/forms/picture_folder_check_form.h"
#include "pictures/picture_fixtures.h"
#include "pictures/picture_loader.h"
#include "picture_window_fixture.h"

namespace quarvel::pictures {
namespace {

using test::PictureWindowTest;
using test::saveScreenshot;
using test::whenModalShown;

// Turns a UTF-8 std::string into a QString for the Qt widgets.
QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// window is declared before commands, so it exists when commands takes its address and is
// destroyed after commands.
class PictureCommandsTest : public PictureWindowTest {
 protected:
  std::string field(const char* name) {
    // The row is read again from the table so that values written by the command are the ones
    // compared.
    tdm->Catalogue.refresh();
    return tdm->Catalogue[name].asString();
  }
  QWidget window;
  PictureCommands commands{*tdm, &window, {}};
};

// whenModalShown runs its callback once a modal window of that class appears and returns a flag
// telling whether it did; insertPicture blocks until the callback clicks OK.
TEST_F(PictureCommandsTest, AttachWritesThePicturesAndTheArticle) {
  addArticle("A1", "alt.jpg", "alt_gross.jpg");
  const std::string source = photo("Rote Lampe.jpg", 1000, 500);
  auto shown = whenModalShown("TImageBrowser2", [&](QWidget* w) {
    auto* browser = static_cast<TImageBrowser2*>(w);
    browser->showFolder(q(dir.file("fotos")));
    browser->activateFile(q(source));
    QTest::mouseClick(browser->okButton(), Qt::LeftButton);
  });
  commands.insertPicture();
  EXPECT_TRUE(*shown);
  EXPECT_EQ(field("MediumImageFile"), "rote_lampe.jpg");
  EXPECT_EQ(field("BigImageFile"), "rote_lampe.jpg");
  // The same 1000 x 500 source gives the same widths as on the command line, 180 for medium and
  // 400 for big.
  EXPECT_EQ(loadPictureFile(folders.MediumImagesFolder + "rote_lampe.jpg").width(), 180);
  EXPECT_EQ(loadPictureFile(folders.BigImagesFolder + "rote_lampe.jpg").width(), 400);
  // Browse state shows that the row edit was posted and not left open.
  EXPECT_EQ(tdm->Catalogue.state(), Table::State::Browse);

  // Cancel: neither the article nor any file changes.
  const std::string other = photo("andere.jpg", 300, 300);
  shown = whenModalShown("TImageBrowser2", [&](QWidget* w) {
    auto* browser = static_cast<TImageBrowser2*>(w);
    browser->activateFile(q(other));
    QTest::mouseClick(browser->cancelButton(), Qt::LeftButton);
  });
  // Cancel leaves the earlier names in place and copies no file.
  commands.insertPicture();
  EXPECT_TRUE(*shown);
  EXPECT_EQ(field("MediumImageFile"), "rote_lampe.jpg");
  EXPECT_FALSE(fileExists(folders.MediumImagesFolder + "andere.jpg"));
}

TEST_F(PictureCommandsTest, RemoveAsksAndEmptiesTheNames) {
  addArticle("A1", "lampe.jpg", "lampe.jpg");
  quarvel::test::writeFile(folders.MediumImagesFolder + "lampe.jpg", "x");
  // The single prepared Yes answers the question about also deleting the files, so the medium file
  // is removed.
  messages.answers = {Answer::Yes};
  commands.removePicture();
  ASSERT_EQ(messages.log.size(), 1u);
  EXPECT_TRUE(messages.log[0].isQuestion);
  EXPECT_EQ(shownMessages()[0], "Sollen auch die Bilddateien aus dem Images-Verzeichnis gelöscht werden?");
  EXPECT_EQ(field("MediumImageFile"), "");
  EXPECT_EQ(field("BigImageFile"), "");
  EXPECT_FALSE(fileExists(folders.MediumImagesFolder + "lampe.jpg"));
}

TEST_F(PictureCommandsTest, NoArticleOpensNoBrowser) {
  commands.insertPicture();  // an open browser would hang the test
  commands.removePicture();
  EXPECT_TRUE(messages.log.empty());
  EXPECT_EQ(tdm->Catalogue.recordCount(), 0);
}

// On OK the picked file is copied into the given folder under its lower-case, underscored name,
// and that name is returned.
TEST_F(PictureCommandsTest, LogoChoiceGivesTheNameOnOk) {
  const std::string source = photo("Mein Logo.jpg", 600, 200);
  auto shown = whenModalShown("TImageBrowser1", [&](QWidget* w) {
    auto* browser = static_cast<TImageBrowser1*>(w);
    browser->activateFile(q(source));
    QTest::mouseClick(browser->okButton(), Qt::LeftButton);
  });
  EXPECT_EQ(commands.chooseLogo(folders.ImagesFolder, "alt.gif"), std::optional<std::string>("mein_logo.jpg"));
  EXPECT_TRUE(*shown);
  EXPECT_TRUE(fileExists(folders.ImagesFolder + "mein_logo.jpg"));

  // Closing the browser without OK counts as cancelling and yields no name.
  shown = whenModalShown("TImageBrowser1", [](QWidget* w) { w->close(); });
  EXPECT_EQ(commands.chooseLogo(folders.ImagesFolder, "mein_logo.jpg"), std::nullopt);
}

class FolderCheckWindow : public PictureWindowTest {
 protected:
  // Writes five files: lamp.JPG has an upper-case extension yet matches the article's "lamp.jpg",
  // since the expected list leaves it out; rest.png is referenced by nothing.
  FolderCheckWindow() {
    for (const std::string& f : {folders.MediumImagesFolder + "lamp.JPG", folders.MediumImagesFolder + "alt.jpg",
                                 folders.BigImagesFolder + "lamp.jpg", folders.ImagesFolder + "logo.gif",
                                 folders.ImagesFolder + "rest.png"})
      quarvel::test::writeFile(f, "picture");
  }
  // Collects the texts of all rows in list order for comparison.
  QStringList items(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  // The callback gives logo.gif as the first name and an empty second one; the expected lists show
  // that logo.gif counts as referenced.
  TPictureFolderCheckForm form{*tdm, [] { return std::pair<std::string, std::string>("logo.gif", ""); }};
};

TEST_F(FolderCheckWindow, ListsDeletesAndReports) {
  addArticle("A1", "lamp.jpg", "lamp.jpg");
  // A2 has only a medium name and no big one, so only one missing entry is expected.
  addArticle("A2", "fehlt.jpg", "");
  form.show();
  form.runCheck();
  EXPECT_EQ(form.windowTitle(), "Bildverzeichnisse aufräumen");
  EXPECT_EQ(items(form.superfluousList()),
            QStringList({q(folders.MediumImagesFolder + "alt.jpg"), q(folders.ImagesFolder + "rest.png")}));
  EXPECT_EQ(items(form.missingList()), QStringList({q(folders.MediumImagesFolder + "fehlt.jpg")}));
  EXPECT_EQ(form.statusLine()->text(), "");  // both lists hold something
  // The progress window is hidden again once the check has finished.
  EXPECT_FALSE(form.progressForm()->isVisible());
  saveScreenshot(&form, "picture_folder_check");

  // "Markierte löschen" answered No changes nothing; Yes deletes the marked files.
  QTest::mouseClick(form.markAllButton(), Qt::LeftButton);
  EXPECT_EQ(form.superfluousList()->selectedItems().size(), 2);
  // Answering No keeps both marked files and the list unchanged.
  messages.answers = {Answer::No};
  QTest::mouseClick(form.deleteMarkedButton(), Qt::LeftButton);
  EXPECT_EQ(form.superfluousList()->count(), 2);
  EXPECT_EQ(shownMessages().back(), "Wollen Sie wirklich alle markierten Dateien löschen?");
  // Only the second row, rest.png, is marked, so Yes deletes that file alone.
  form.superfluousList()->clearSelection();
  form.superfluousList()->item(1)->setSelected(true);
  messages.answers = {Answer::Yes};
  QTest::mouseClick(form.deleteMarkedButton(), Qt::LeftButton);
  EXPECT_EQ(items(form.superfluousList()), QStringList({q(folders.MediumImagesFolder + "alt.jpg")}));
  EXPECT_FALSE(fileExists(folders.ImagesFolder + "rest.png"));
  EXPECT_TRUE(fileExists(folders.MediumImagesFolder + "alt.jpg"));

  // Once nothing is superfluous and nothing missing: both "keine", two blanks after the comma.
  std::remove((folders.MediumImagesFolder + "alt.jpg").c_str());
  tdm->ConfirmArticleDelete = false;
  ASSERT_TRUE(tdm->Catalogue.locate("ItemNumber", "A2"));
  tdm->Catalogue.deleteRecord();
  form.runCheck();
  EXPECT_EQ(form.statusLine()->text(), QString::fromUtf8("überflüssige Bilddateien: keine,  fehlenden Bilddateien: keine"));
}

TEST_F(FolderCheckWindow, CancelFromTheProgressWindow) {
  // Twenty articles each reference a missing file, so the check has enough steps to be cancelled
  // part way.
  for (int i = 0; i < 20; ++i) addArticle("A" + std::to_string(i), "fehlt" + std::to_string(i) + ".jpg", "");
  int pumped = 0;
  // The pump is called while the check runs; on its third call it clicks Cancel once, then keeps
  // processing events.
  setEventPump([&] {
    if (++pumped == 3) QTest::mouseClick(form.progressForm()->cancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
  });
  form.show();
  form.runCheck();
  // The pump is reset so later tests do not click Cancel.
  setEventPump(nullptr);
  EXPECT_EQ(form.statusLine()->text(), "Vorgang abgebrochen!");
  EXPECT_EQ(form.superfluousList()->count(), 0);
  // A partial result is kept: at least one missing entry, but fewer than all twenty.
  EXPECT_GE(form.missingList()->count(), 1);
  EXPECT_LT(form.missingList()->count(), 20);
  EXPECT_FALSE(form.progressForm()->isVisible());
}

}  // namespace
}  // namespace quarvel::pictures
