// Attribute lists, links and the content pool as the real main window and its settings
// window offer them: menu entries, the popups of the attribute boxes and of the picture,
// and the settings page "Texte".
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/article_pages.h"
#include "app/catalogue_form.h"
#include "app/page_control.h"
#include "app/settings_form.h"
#include "attributes/attribute_form.h"
#include "catalogue/article_pages_form.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/content_forms/content_edit_form.h"
#include "catalogue/content_forms/content_list_form.h"
#include "catalogue/content_pool.h"
#include "catalogue/shop_settings.h"
#include "core/file_util.h"
#include "pictures/forms/image_browser_form.h"
#include "templates/link_form.h"
#include "window_support.h"

namespace quarvel::test {
namespace {

// Drives the real main window TCatalogueForm with its own data module, through the commands,
// popups and settings page that offer attribute lists, links and the content pool. The fixture
// drops the shared test data module, restores default shop settings, places one list
// "Groessen.txt" with three values, then builds the window's data module and windows and shows
// them. Tests add an article through data->Catalogue, trigger actions, answer the windows those
// open with whenDialog, whenPopup or whenModal handlers, and read stored values back through
// field(), which refreshes the table before reading. Screenshots of each window are saved along
// the way.
class MainWindowAttributesLinks : public WindowTest {
 protected:
  MainWindowAttributesLinks() {
    tdm.reset();  // the main window brings its own data module
    // Restores default shop settings so that values set by earlier tests have no effect here.
    shopSettings() = ShopSettings{};
    makeFolders(folders.AttributesFolder);
    // Written before the windows are created, so the attribute boxes offer this list from the
    // start.
    writeFile(folders.AttributesFolder + "Groessen.txt", "S\r\nM\r\nL\r\n");
    window.createDataModule();
    window.createWindows();
    window.show();
    data = window.dataModule();
    workspace = window.findChild<CatalogueWorkspace*>();
  }
  static QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  // Answers the link window with an Internet address.
  static void answerLink(const QString& address) {
    // The address is captured by value because the handler runs after answerLink has returned.
    whenDialog<TLinkForm>([address](TLinkForm* form) {
      form->internetKind()->click();
      form->addressField()->setText(address);
      QTest::mouseClick(form->okButton(), Qt::LeftButton);
    });
  }
  std::string field(const char* name) {
    // Refreshes so the values the window posted are read, not a stale record.
    data->Catalogue.refresh();
    return data->Catalogue[name].asString();
  }

  TCatalogueForm window;
  Tdm* data = nullptr;
  CatalogueWorkspace* workspace = nullptr;
};

TEST_F(MainWindowAttributesLinks, AttributeListsAndLinksFromTheMenusAndPopups) {
  ASSERT_NE(workspace, nullptr);
  data->setGroupLinkActive(false);
  data->Catalogue.append();
  data->Catalogue["ItemNumber"].setString("A1");
  data->Catalogue["ProductGroup"].setInteger(1);
  // The value names the list with its extension, exactly as the boxes offer it.
  data->Catalogue["Attribute2"].setString("Groessen.txt");
  data->Catalogue.post();
  // Gives the window time to take up the posted article.
  QTest::qWait(50);
  const std::vector<QComboBox*> boxes = workspace->attributeChoosers();
  ASSERT_EQ(boxes.size(), 12u);  // three per panel of the standard page, three on the detail page

  // "A&ttributlisten bearbeiten...": Farben with three values, then offered everywhere.
  const TCatalogueForm::Commands& c = window.commands();
  // With an article present all three commands are enabled.
  for (QAction* a : {c.editAttributeLists, c.editNameLink, c.editPictureLink}) EXPECT_TRUE(a->isEnabled());
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    const QString name = "Farben";
    answerInput(&name);
    QTest::mouseClick(form->button("btnNew"), Qt::LeftButton);
    for (const QString& v : {QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Blau")}) {
      form->valueBox()->setText(v);
      QTest::mouseClick(form->button("btnAdd"), Qt::LeftButton);
    }
    QTest::mouseClick(form->button("btnOK"), Qt::LeftButton);
  });
  // Opens the window and returns once the handler has pressed OK.
  c.editAttributeLists->trigger();
  EXPECT_EQ(readFile(folders.AttributesFolder + "Farben"), "Rot\r\nGr\xFCn\r\nBlau\r\n");
  // Every one of the twelve boxes offers both lists, in name order.
  for (QComboBox* box : boxes) EXPECT_EQ(items(box), (QStringList{"Farben", "Groessen.txt"}));

  // The popup of the second box of the current article opens the window on its list.
  QComboBox* second = boxes[1];
  EXPECT_EQ(second->currentText(), "Groessen.txt");
  QString openedOn;
  // This handler needs no test state, so it captures nothing.
  whenPopup([](QWidget* popup) {
    QAction* edit = popup->findChild<QAction*>("miEditAttributeLists");
    EXPECT_NE(edit, nullptr);
    saveScreenshot(popup, "main-window-attribute-box-popup");
    if (edit) edit->trigger();
    popup->close();
  });
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    openedOn = form->listBox()->currentText();
    QTest::mouseClick(form->button("btnOK"), Qt::LeftButton);
  });
  // Emitting the line edit's context-menu signal shows the popup, which runs the handler above.
  emit second->lineEdit()->customContextMenuRequested(QPoint(5, 5));
  QTest::qWait(300);  // the window opens once the menu is gone
  EXPECT_EQ(openedOn, "Groessen.txt");
  // Opening the window and pressing OK leaves the article's Attribute2 as it was.
  EXPECT_EQ(field("Attribute2"), "Groessen.txt");

  // "&Links": the name link; the picture popup: the picture link and its removal.
  answerLink("www.beispiel.de");
  c.editNameLink->trigger();
  EXPECT_EQ(field("ItemLink"), "http://www.beispiel.de");
  // A name with a link is shown underlined in the first panel of the standard page.
  EXPECT_TRUE(workspace->standardPage()->panel(0)->description()->font().underline());
  QMenu* popup = window.findChild<QMenu*>("ArticlePopup");
  ASSERT_NE(popup, nullptr);
  QAction* insertLink = nullptr;
  QAction* removeLink = nullptr;
  // Both actions are found by object name among the popup's actions.
  for (QAction* a : popup->actions()) {
    if (a->objectName() == "miInsertPictureLink") insertLink = a;
    if (a->objectName() == "miRemovePictureLink") removeLink = a;
  }
  ASSERT_TRUE(insertLink && removeLink);
  EXPECT_EQ(insertLink->text(), QStringLiteral("Link zum Bild einfügen..."));
  EXPECT_EQ(removeLink->text(), "Link entfernen");
  // The removal action is also attached to the detail page's picture.
  EXPECT_TRUE(workspace->detailPage()->picture()->actions().contains(removeLink));
  answerLink("https://bilder.example/a1");
  insertLink->trigger();
  EXPECT_EQ(field("MediumImageLink"), "https://bilder.example/a1");
  removeLink->trigger();
  EXPECT_EQ(field("MediumImageLink"), "");
  // Removing the picture link leaves the name link untouched.
  EXPECT_EQ(field("ItemLink"), "http://www.beispiel.de");  // only the picture link goes
  EXPECT_TRUE(answers.log.empty());
  saveScreenshot(&window, "main-window-attribute-boxes");
}

TEST_F(MainWindowAttributesLinks, SettingsPageTexteListsAndEditsTheContents) {
  // Two contents are saved as new records; saveContent takes the text as a list of lines.
  ASSERT_TRUE(saveContent(data->ContentPool, ContentTarget::New, "Versand", {"frei Haus"}));
  ASSERT_TRUE(saveContent(data->ContentPool, ContentTarget::New, "Kopf", {"<h1>Tee</h1>"}));
  // The photo lies outside the images folder and has a blank in its name.
  makeFolders(dir.path() + "fotos/");
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(QColor(200, 60, 40));
  const std::string photo = dir.path() + "fotos/Tee Kanne.jpg";
  // A real JPEG is written so the picture browser can open it.
  ASSERT_TRUE(image.save(QString::fromStdString(photo), "JPG"));

  TSettingsForm* settings = window.settingsForm();
  // The page is found by its title.
  settings->pages()->setCurrentIndex(settings->pages()->indexOf(QStringLiteral("Texte")));
  settings->show();
  QListWidget* names = settings->contentNames();
  QStringList listed;
  for (int i = 0; i < names->count(); ++i) listed << names->item(i)->text();
  // Names are listed in name order, not in the order they were saved.
  EXPECT_EQ(listed, (QStringList{"Kopf", "Versand"}));
  names->setCurrentRow(1);
  EXPECT_EQ(settings->contentText()->toPlainText(), "frei Haus");

  // "&Ändern..." from the list's popup; "Bild hinzufügen..." through the picture browser.
  auto* binding = settings->findChild<ContentListBinding*>();
  ASSERT_NE(binding, nullptr);
  QString inserted;
  whenDialog<TContentEditForm>([&](TContentEditForm* editor) {
    EXPECT_EQ(editor->nameField()->text(), "Versand");
    // The caret is moved to the end, so the picture text is appended after the existing text.
    QTextCursor caret = editor->memo()->textCursor();
    caret.movePosition(QTextCursor::End);
    editor->memo()->setTextCursor(caret);
    // The predicate picks the picture browser by object name among the modal windows that open.
    whenModal([](QWidget* w) { return w->objectName() == "TImageBrowser1"; },
              [&](QWidget* w) {
                auto* browser = static_cast<pictures::TImageBrowser*>(w);
                browser->activateFile(QString::fromStdString(photo));
                QTest::mouseClick(browser->okButton(), Qt::LeftButton);
              });
    editor->addPicture();
    // After insertion the picture text is selected, which gives the inserted string.
    inserted = editor->memo()->textCursor().selectedText();
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
  });
  binding->popup()->findChild<QAction*>("miChangeContent")->trigger();
  ASSERT_TRUE(inserted.startsWith("<img src=\"images/")) << inserted.toStdString();
  // mid(17, size - 19) drops the 17 characters of <img src="images/ and the closing two characters
  // ">; for <img src="images/x.jpg">, 24 characters, it keeps the 5 of x.jpg.
  const QString picture = inserted.mid(17, inserted.size() - 19);
  // The photo has been copied into the images folder under the name the text refers to.
  EXPECT_TRUE(fileExists(folders.ImagesFolder + picture.toStdString())) << picture.toStdString();
  // The list's text view shows the changed content without reselecting it.
  EXPECT_EQ(settings->contentText()->toPlainText(), "frei Haus" + inserted);
  ASSERT_TRUE(locateContent(data->ContentPool, "Versand"));
  // The pool record holds the same text as the view.
  EXPECT_EQ(data->ContentPool["Text"].asString(), "frei Haus" + inserted.toStdString());
  saveScreenshot(settings, "settings-page-texte");
  settings->hide();
}

}  // namespace
}  // namespace quarvel::test
