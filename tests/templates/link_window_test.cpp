// The window "Link anlegen" and the article link commands.
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include "core/file_util.h"
#include "templates/link_form.h"
#include "window_support.h"

namespace quarvel::test {
namespace {

// Receives what "&Vorschau im Browser..." opens instead of a real browser.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  // Routes http, https and file URLs to open() instead of a browser. The destructor unregisters
  // each scheme, so later tests get the default handling back.
  OpenedUrls() {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~OpenedUrls() override {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;

 public slots:
  // The slot name must match the "open" string given to setUrlHandler. URLs are kept in the order
  // they were opened.
  void open(const QUrl& url) { urls << url; }
};

class LinkWindowTest : public WindowTest {};

// An empty link opens in Internet kind. Choosing local enables browse, disables and greys the
// address field, and browse fills the path from the scripted file answer. OK then copies the file
// and stores the files link, which opens as an address with focus on the address field.
TEST_F(LinkWindowTest, LocalDocumentBecomesAFilesLinkAndReopensAsAddress) {
  addGroup("Tee");
  addArticle("T1");
  const std::string source = dir.file("Daten/Handbuch.PDF");
  writeFile(source, "%PDF");
  // The browse button's file question is answered with this path.
  answers.fileAnswers = {source};
  // The dialog action is registered before editArticleLink starts, because it has to run while the
  // modal window waits in its own loop.
  whenDialog<TLinkForm>([&](TLinkForm* form) {
    EXPECT_TRUE(form->internetKind()->isChecked());  // an empty link
    EXPECT_FALSE(form->browseButton()->isEnabled());
    form->localKind()->click();
    EXPECT_TRUE(form->browseButton()->isEnabled());
    EXPECT_FALSE(form->addressField()->isEnabled());
    EXPECT_EQ(form->addressField()->palette().color(QPalette::Base), QColor(192, 192, 192));
    QTest::mouseClick(form->browseButton(), Qt::LeftButton);
    EXPECT_EQ(form->localField()->text(), QString::fromStdString(source));
    saveScreenshot(form, "link-form-local");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
  });
  // Returns true because a link was stored for the current article.
  EXPECT_TRUE(TLinkForm::editArticleLink(*tdm, LinkField::ItemLink, nullptr));
  EXPECT_EQ(tdm->Catalogue["ItemLink"].asString(), "files/handbuch.pdf");
  EXPECT_EQ(readFile(folders.FilesFolder + "handbuch.pdf"), "%PDF");

  whenDialog<TLinkForm>([&](TLinkForm* form) {
    EXPECT_TRUE(form->internetKind()->isChecked());
    EXPECT_EQ(form->addressField()->text(), "files/handbuch.pdf");
    EXPECT_EQ(form->localField()->text(), "");
    EXPECT_FALSE(form->localField()->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->addressField());
    saveScreenshot(form, "link-form-address");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(TLinkForm::editArticleLink(*tdm, LinkField::ItemLink, nullptr));
  EXPECT_EQ(tdm->Catalogue["ItemLink"].asString(), "files/handbuch.pdf");
  // The file existed, so neither edit shows any message.
  EXPECT_TRUE(answers.log.empty());
}

// editLink works on one form instance: it gives the link on OK and nullopt on cancel.
TEST_F(LinkWindowTest, AddressesPreviewAndCancel) {
  OpenedUrls opened;
  TLinkForm form;
  whenDialog<TLinkForm>([&](TLinkForm* f) {
    f->addressField()->setText("WWW.example.com/tee");
    QTest::mouseClick(f->previewButton(), Qt::LeftButton);
    QTest::mouseClick(f->okButton(), Qt::LeftButton);
  });
  EXPECT_EQ(form.editLink(""), "http://WWW.example.com/tee");
  EXPECT_EQ(form.addressField()->text(), "http://WWW.example.com/tee");  // the field shows the result
  ASSERT_EQ(opened.urls.size(), 1);
  // QUrl stores the host in lower case, although the typed host had capitals.
  EXPECT_EQ(opened.urls[0].host(), "www.example.com");

  // A link with a backslash opens as a local path; previewing opens the file.
  whenDialog<TLinkForm>([&](TLinkForm* f) {
    EXPECT_TRUE(f->localKind()->isChecked());
    EXPECT_EQ(f->localField()->text(), "C:\\Daten\\Preise.htm");
    EXPECT_EQ(f->focusWidget(), f->localField());
    f->localField()->setText(QString::fromStdString(dir.file("preise.htm")));
    QTest::mouseClick(f->previewButton(), Qt::LeftButton);
    f->reject();
  });
  // Cancel gives nullopt even after a preview. The preview opened the field's path as a local-file
  // URL.
  EXPECT_EQ(form.editLink("C:\\Daten\\Preise.htm"), std::nullopt);
  ASSERT_EQ(opened.urls.size(), 2);
  EXPECT_EQ(opened.urls[1], QUrl::fromLocalFile(QString::fromStdString(dir.file("preise.htm"))));

  // Nothing to preview in an empty field; an empty address removes the link.
  whenDialog<TLinkForm>([&](TLinkForm* f) {
    f->addressField()->clear();
    QTest::mouseClick(f->previewButton(), Qt::LeftButton);
    QTest::mouseClick(f->okButton(), Qt::LeftButton);
  });
  // The preview with an empty field opened nothing, so the count below stays 2. OK with an empty
  // address returns an empty link.
  EXPECT_EQ(form.editLink("http://www.example.com"), "");
  EXPECT_EQ(opened.urls.size(), 2);
}

TEST_F(LinkWindowTest, MissingLocalFileIsReportedAndPictureLinkRemovedAlone) {
  addGroup("Tee");
  addArticle("T1");
  whenDialog<TLinkForm>([&](TLinkForm* f) {
    f->localKind()->click();
    f->localField()->setText(QString::fromStdString(dir.file("fehlt/Bild.HTM")));
    QTest::mouseClick(f->okButton(), Qt::LeftButton);
  });
  // A missing local file is reported, yet the lowered files link is still stored and the call
  // returns true.
  EXPECT_TRUE(TLinkForm::editArticleLink(*tdm, LinkField::MediumImageLink, nullptr));
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text,
            "Die angegebene Datei wurde nicht gefunden. Bitte legen Sie die Datei im Verzeichnis " +
                folders.FilesFolder + " ab!");
  EXPECT_EQ(tdm->Catalogue["MediumImageLink"].asString(), "files/bild.htm");
  // An item link is stored first so that the removal can be seen to leave it.
  ASSERT_TRUE(storeArticleLink(tdm->Catalogue, LinkField::ItemLink, "http://www.example.com"));
  EXPECT_TRUE(removePictureLink(tdm->Catalogue));
  EXPECT_EQ(tdm->Catalogue["MediumImageLink"].asString(), "");
  EXPECT_EQ(tdm->Catalogue["ItemLink"].asString(), "http://www.example.com");
}

}  // namespace
}  // namespace quarvel::test

#include "link_window_test.moc"
