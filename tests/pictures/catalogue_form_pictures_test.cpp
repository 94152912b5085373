// The picture commands in the main window: "&Bild" and the picture folder check are on,
// they open their windows, and the settings window's logo buttons use the picture browser.
#include <functional>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/catalogue_form.h"
#include "app/settings_form.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "pictures/forms/image_browser_form.h"
#include "pictures/forms/picture_folder_check_form.h"
#include "picture_window_fixture.h"

namespace quarvel::pictures {
namespace {

using test::whenModalShown;

class MainWindowPictures : public test::PictureWindowTest {
 protected:
  MainWindowPictures() {
    tdm.reset();  // the main window brings its own data module
    shopSettings() = ShopSettings{};
  }
};

TEST_F(MainWindowPictures, PictureMenuAndFolderCheck) {
  TCatalogueForm window;
  window.createDataModule();
  window.createWindows();
  window.show();
  QMenu* menu = window.menu(QStringLiteral("&Bild"));
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (QAction* a : menu->actions()) {
    captions << a->text();
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_EQ(captions, QStringList({QStringLiteral("&Bild einfügen..."), QStringLiteral("Bild &entfernen...")}));
  EXPECT_TRUE(window.commands().pictureFolderCheck->isEnabled());
  QMenu* popup = window.findChild<QMenu*>("ArticlePopup");
  ASSERT_NE(popup, nullptr);
  QStringList popupCaptions;
  for (QAction* a : popup->actions()) popupCaptions << a->text();
  EXPECT_TRUE(popupCaptions.contains(QStringLiteral("Bild einfügen...")));
  EXPECT_TRUE(popupCaptions.contains(QStringLiteral("Bild entfernen")));

  QString status;
  // The check runs as the window appears and lets events through while it works, so the
  // window may be found in the middle of it: look again later instead of waiting here.
  std::function<void(TPictureFolderCheckForm*, int)> closeWhenChecked;
  closeWhenChecked = [&](TPictureFolderCheckForm* form, int triesLeft) {
    if (!form->statusLine()->text().contains(QStringLiteral("fehlenden")) && triesLeft > 0) {
      QTimer::singleShot(20, form, [&, form, triesLeft] { closeWhenChecked(form, triesLeft - 1); });
      return;
    }
    status = form->statusLine()->text();
    test::saveScreenshot(form, "picture_folder_check_main_window");
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
  };
  auto shown = whenModalShown("TPictureFolderCheckForm", [&](QWidget* w) {
    closeWhenChecked(static_cast<TPictureFolderCheckForm*>(w), 500);
  });
  window.commands().pictureFolderCheck->trigger();
  EXPECT_TRUE(*shown);
  EXPECT_EQ(status, QString::fromUtf8("überflüssige Bilddateien: keine,  fehlenden Bilddateien: keine"));

  // An article of the catalogue gets a picture through the menu.
  Tdm* data = window.dataModule();
  data->setGroupLinkActive(false);
  data->Catalogue.append();
  data->Catalogue["ItemNumber"].setString("A1");
  data->Catalogue["ProductGroup"].setInteger(1);
  data->Catalogue.post();
  const std::string source = photo("Lampe.png.jpg", 640, 480);
  shown = whenModalShown("TImageBrowser2", [&](QWidget* w) {
    auto* browser = static_cast<TImageBrowser2*>(w);
    browser->activateFile(QString::fromStdString(source));
    QTest::mouseClick(browser->okButton(), Qt::LeftButton);
  });
  window.commands().insertPicture->trigger();
  EXPECT_TRUE(*shown);
  data->Catalogue.refresh();
  EXPECT_EQ(data->Catalogue["MediumImageFile"].asString(), "lampe.png.jpg");
}

TEST_F(MainWindowPictures, SettingsLogoButtonOpensTheSingleBrowser) {
  TCatalogueForm window;
  window.createDataModule();
  window.createWindows();
  window.show();
  TSettingsForm* settings = window.settingsForm();
  auto* choose = settings->findChild<QPushButton*>("edLogo1Choose");
  ASSERT_NE(choose, nullptr);
  EXPECT_TRUE(choose->isEnabled());
  const std::string source = photo("Shop Logo.jpg", 400, 120);
  bool settingsButtonShown = true;
  auto shown = whenModalShown("TImageBrowser1", [&](QWidget* w) {
    auto* browser = static_cast<TImageBrowser1*>(w);
    settingsButtonShown = browser->settingsButton()->isVisible();
    browser->activateFile(QString::fromStdString(source));
    QTest::mouseClick(browser->okButton(), Qt::LeftButton);
  });
  choose->click();
  EXPECT_TRUE(*shown);
  EXPECT_TRUE(settingsButtonShown);  // the settings window itself is not on screen here
  EXPECT_EQ(settings->findChild<QLineEdit*>("edLogo1")->text(), "shop_logo.jpg");
}

}  // namespace
}  // namespace quarvel::pictures
