/*
 * Drives the settings window as a user would: controls are found by object name, text is typed
 * with QTest, and moving the focus runs the field checks. Modal runs of editSettings() are steered
 * by callbacks registered with whenModalShown before exec() starts. Each test gets a fresh program
 * folder, and the form edits the global shopSettings(). Results are read from the widgets, from
 * the globals and from the settings file through IniFile.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/page_control.h"
#include "app/settings_form.h"
#include "attributes/vat_rate_edit_form.h"
#include "catalogue/shop_settings.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "gui_fixture.h"

using namespace quarvel;

namespace {

class SettingsFormTest : public ::testing::Test {
 protected:
  // The fixture member is declared before the form, so the program folder and the reset globals
  // exist when the form is built; swapping the two members would build it on the previous test's
  // globals.
  SettingsFormTest() : form(shopSettings(), derivedShopValues()) {
    form.setImagesFolder(appFolders().ImagesFolder);
    form.ApplyShopSettings(folder.settingsFile());
  }

  // Uses EXPECT rather than ASSERT because a fatal assertion only works in a void function; a
  // missing control is reported by name and nullptr comes back.
  template <typename W = QLineEdit>
  W* control(const char* name) {
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // Opens the file anew on each call so it sees what the form last wrote; the "<missing>" default
  // tells an absent key from an empty one.
  std::string stored(const char* key) const {
    return IniFile(folder.settingsFile()).readString("TSettingsForm", key, "<missing>");
  }

  // Shows the window non-modally and makes it the active one, so fields take the focus.
  void showActive() {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  // Selects the page that contains the widget; a widget on no page leaves the current index as it
  // was.
  void showPageOf(QWidget* w) {
    for (int i = 0; i < form.pages()->count(); ++i)
      if (form.pages()->page(i)->isAncestorOf(w)) form.pages()->setCurrentIndex(i);
  }

  // Types into a field and leaves it for another field of the same page.
  void typeAndLeave(QLineEdit* field, const QString& text) {
    showPageOf(field);
    field->setFocus();
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
    QLineEdit* other = nullptr;
    for (QLineEdit* e : form.pages()->currentPage()->findChildren<QLineEdit*>())
      if (e != field && e->isVisible()) other = e;
    ASSERT_NE(other, nullptr);
    other->setFocus();
    // Events are processed before the caller inspects text and focus, so a check that hands the
    // focus back has taken effect.
    QApplication::processEvents();
    QApplication::processEvents();
  }

  test::ProgramFolderFixture folder;
  TSettingsForm form;
};

TEST_F(SettingsFormTest, FreshStartShowsTheDesignDefaultsAndThisConfigurationsPages) {
  EXPECT_EQ(form.windowTitle(), "Einstellungen");
  EXPECT_EQ(control("edCurrencySymbol")->text(), "EUR");
  EXPECT_EQ(control("edCurrency1")->text(), "1,95583");
  EXPECT_EQ(control("edCurrencySymbol4")->text(), "USD");
  EXPECT_EQ(control("edVatRate")->text(), "16");
  EXPECT_EQ(control("edFTPPort")->text(), "21");
  EXPECT_EQ(control("edOrderDialog")->text(), QStringLiteral("in den Warenkorb legen?"));
  EXPECT_EQ(control("edSearchScriptURL")->text(), QString::fromLatin1(MallSearchScriptUrl));
  EXPECT_TRUE(control<QCheckBox>("cbPassiveMode")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("cbGIF3")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("rbUseShopCity")->isChecked());
  EXPECT_EQ(control("edFTPPasswd")->echoMode(), QLineEdit::Password);
  // An empty VAT list becomes 16 and 7 when the settings are applied.
  auto* rates = control<QListWidget>("lbVatRates");
  ASSERT_EQ(rates->count(), 2);
  EXPECT_EQ(rates->item(0)->text(), "16");
  EXPECT_EQ(rates->item(1)->text(), "7");
  // Applying settings without a file fills the window but writes nothing.
  EXPECT_FALSE(fileExists(folder.settingsFile()));

  // hideUnofferedFeatures hides whole pages as well as single controls; the list below gives the
  // visible pages in index order.
  form.hideUnofferedFeatures();
  showActive();
  const QStringList expected = {"Allgemein", "Logos", "Texte", "Währungen/UST", "Zahlungsarten", "Versand",
                                "Bestellseite", "FTP", "Metatags", "Optionen", "HTML Optimierung",
                                "Rabatt/Mindestmenge", "Bild Import"};
  QStringList shown;
  for (int i = 0; i < form.pages()->count(); ++i)
    if (form.pages()->isPageVisible(i)) shown << form.pages()->tab(i)->text();
  EXPECT_EQ(shown, expected);
  showPageOf(control("edVatRate"));
  EXPECT_TRUE(control("edVatRate")->isVisible());
  EXPECT_FALSE(control<QListWidget>("lbVatRates")->isVisible());
  EXPECT_FALSE(control<QPushButton>("btnVatRates")->isVisible());
  EXPECT_FALSE(control("edCurrency2")->isVisible());
  EXPECT_TRUE(control("edCurrency1")->isVisible());
  showPageOf(control("edWidth1"));
  EXPECT_FALSE(control("edWidth3")->isVisible());
  EXPECT_TRUE(control("edWidth1")->isVisible());
  showPageOf(control("edOrderButton"));
  EXPECT_FALSE(control<QCheckBox>("cbUseXMLSearch")->isVisible());
  showPageOf(control<QCheckBox>("cbOptimize"));
  EXPECT_FALSE(control<QCheckBox>("cbDeleteAllFiles")->isVisible());
  EXPECT_FALSE(control("edBreakPageAfter")->isVisible());
  // Opening on "Allgemein" puts the focus into the shop name.
  form.pages()->setCurrentIndex(0);
  form.hide();
  showActive();
  EXPECT_EQ(QApplication::focusWidget(), control("edShopName"));
  EXPECT_FALSE(form.applyButton()->isEnabled());
}

TEST_F(SettingsFormTest, CancelKeepsTheOldShopNameInWindowAndFile) {
  // The callback must close the window itself; editSettings() returns only after the modal loop
  // ends.
  test::whenModalShown([&](QWidget*) {
    control("edShopName")->setText(QStringLiteral("Gärtnerei Alt"));
    form.okButton()->click();
  });
  EXPECT_EQ(form.editSettings(), QDialog::Accepted);
  EXPECT_EQ(stored("edShopName_Text"), "G\xE4rtnerei Alt");

  test::whenModalShown([&](QWidget*) {
    EXPECT_FALSE(form.applyButton()->isEnabled());
    QLineEdit* name = control("edShopName");
    // selectAll makes the typed keys replace the whole name, and typing is what enables Apply.
    name->selectAll();
    QTest::keyClicks(name, "Neu");
    EXPECT_TRUE(form.applyButton()->isEnabled());
    form.cancelButton()->click();
  });
  EXPECT_EQ(form.editSettings(), QDialog::Rejected);
  // Cancel puts the stored name back into the field and leaves both the file and shopSettings()
  // untouched.
  EXPECT_EQ(control("edShopName")->text(), QStringLiteral("Gärtnerei Alt"));
  EXPECT_EQ(stored("edShopName_Text"), "G\xE4rtnerei Alt");
  EXPECT_EQ(shopSettings().edShopName, "G\xE4rtnerei Alt");
}

TEST_F(SettingsFormTest, CancelWithoutSettingsFileDiscardsTheTypedValues) {
  test::whenModalShown([&](QWidget*) {
    control("edSlogan")->setText("Nur getippt");
    control<QCheckBox>("cbShowVAT")->setChecked(true);
    form.cancelButton()->click();
  });
  // Cancel with no settings file restores the design defaults and still creates no file.
  form.editSettings();
  EXPECT_EQ(control("edSlogan")->text(), "");
  EXPECT_FALSE(control<QCheckBox>("cbShowVAT")->isChecked());
  EXPECT_FALSE(fileExists(folder.settingsFile()));
}

TEST_F(SettingsFormTest, PasswordIsStoredScrambledByOkAndByApply) {
  test::whenModalShown([&](QWidget*) {
    control("edFTPPasswd")->setText("geheim");
    form.okButton()->click();
  });
  form.editSettings();
  const std::string scrambled = stored("edFTPPasswd_Text");
  EXPECT_EQ(scrambled, "5A" + scramblePassword("geheim"));
  // Six password bytes give the two-character prefix plus twelve hex digits.
  EXPECT_EQ(scrambled.size(), 2u + 12u);
  EXPECT_EQ(control("edFTPPasswd")->text(), "geheim");
  EXPECT_EQ(shopSettings().edFTPPasswd, "geheim");
  // The window's position is stored with the settings.
  const IniFile ini(folder.settingsFile());
  for (const char* key : {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible"})
    EXPECT_TRUE(ini.hasKey("TSettingsForm", key)) << key;

  test::whenModalShown([&](QWidget*) {
    control("edFTPPasswd")->setText("5A4142");
    // Apply is enabled explicitly, so the click stores the value whether or not setText counts as
    // a change.
    form.applyButton()->setEnabled(true);
    // Apply stores without closing and disables itself; the text is scrambled though it already
    // begins with 5A.
    form.applyButton()->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.applyButton()->isEnabled());
    EXPECT_EQ(stored("edFTPPasswd_Text"), "5A" + scramblePassword("5A4142"));
    EXPECT_EQ(control("edFTPPasswd")->text(), "5A4142");  // the field keeps what was typed
    form.cancelButton()->click();
  });
  // Cancel re-reads the file, and the scrambled form unscrambles to exactly the typed text.
  form.editSettings();
  // Read back, a typed text that begins with "5A" stays what it was.
  EXPECT_EQ(control("edFTPPasswd")->text(), "5A4142");

  // Three hex digits after the prefix cannot form byte pairs, and such a value loads as an empty
  // password.
  IniFile(folder.settingsFile()).writeString("TSettingsForm", "edFTPPasswd_Text", "5AABC");
  form.ApplyShopSettings(folder.settingsFile());
  EXPECT_EQ(control("edFTPPasswd")->text(), "");
}

TEST_F(SettingsFormTest, FtpsBoxIsStoredByApplyAndOkAndAnOldFileShowsItOff) {
  QCheckBox* tls = control<QCheckBox>("cbUseTLS");
  EXPECT_EQ(tls->text(), QStringLiteral("Verschlüsselte Verbindung (FTPS) verwenden"));
  EXPECT_TRUE(tls->isChecked());  // no settings file yet
  test::whenModalShown([&](QWidget*) {
    showPageOf(tls);
    // Each click toggles the box: the first is stored as False through Apply, the second as True
    // through OK.
    QTest::mouseClick(tls, Qt::LeftButton);
    EXPECT_TRUE(form.applyButton()->isEnabled());
    form.applyButton()->click();
    EXPECT_EQ(stored("cbUseTLS_Checked"), "False");
    QTest::mouseClick(tls, Qt::LeftButton);
    form.okButton()->click();
  });
  form.editSettings();
  EXPECT_EQ(stored("cbUseTLS_Checked"), "True");
  EXPECT_TRUE(shopSettings().cbUseTLS);

  // A file from before the option: shown off, and stored so by the next OK.
  test::writeFile(folder.settingsFile(), "[TSettingsForm]\r\nedFTPHost_Text=ftp.example\r\n");
  form.ApplyShopSettings(folder.settingsFile());
  EXPECT_FALSE(tls->isChecked());
  EXPECT_FALSE(shopSettings().cbUseTLS);
  // OK writes the off state out explicitly and keeps the other stored keys.
  test::whenModalShown([&](QWidget*) { form.okButton()->click(); });
  form.editSettings();
  EXPECT_EQ(stored("cbUseTLS_Checked"), "False");
  EXPECT_EQ(stored("edFTPHost_Text"), "ftp.example");
}

TEST_F(SettingsFormTest, FieldChecksOnLeavingAField) {
  showActive();
  // Cases run in order on one window, so an invalid text gets a correction before the next case.
  // Clamped cases such as 700 shown as 640 need none, since the shown text is already in range.
  const struct {
    const char* field;
    const char* typed;
    const char* shown;
    bool keepsFocus;
    const char* correction;  // typed afterwards when the text stays invalid
  } cases[] = {
      {"edCurrency1", "1.95583", "1,95583", false, nullptr},
      {"edCurrency1", "abc", "abc", true, "1"},
      {"edVKost1", "3", "3,00", false, nullptr},
      {"edfromRech2", "12.5", "12,50", false, nullptr},
      {"edMinOrderValue", "viel", "viel", true, "5"},
      {"edWidth1", "700", "640", true, nullptr},
      {"edHeight2", "8", "16", true, nullptr},
      {"edWidth2", "", "", true, "100"},
      {"edDiscount1", "2.5", "2,5", false, nullptr},
  };
  for (const auto& c : cases) {
    QLineEdit* field = control(c.field);
    typeAndLeave(field, c.typed);
    EXPECT_EQ(field->text(), c.shown) << c.field << " " << c.typed;
    // keepsFocus says whether the check pulled the focus back after typeAndLeave moved it away.
    EXPECT_EQ(QApplication::focusWidget() == field, c.keepsFocus) << c.field << " " << c.typed;
    if (c.correction) {
      typeAndLeave(field, c.correction);
      EXPECT_NE(QApplication::focusWidget(), field) << c.field << " " << c.correction;
    }
  }
  // These checks change or keep text silently; none raises a message.
  EXPECT_TRUE(folder.messages.log.empty());

  // A field left invalid by switching pages gets its page and the focus back.
  QLineEdit* rate = control("edCurrency1");
  typeAndLeave(rate, "x");
  // Page 3 holds the currency fields; the valid "2" typed afterwards releases the field for the
  // rest of the test.
  form.pages()->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_TRUE(form.pages()->page(3)->isAncestorOf(rate));
  EXPECT_EQ(form.pages()->currentIndex(), 3);
  EXPECT_EQ(QApplication::focusWidget(), rate);
  typeAndLeave(rate, "2");

  QLineEdit* paybox = control("edPayboxID");
  // edPayboxID is the one field whose check reports through a message; the valid entry afterwards
  // adds none, so the log stays at one.
  typeAndLeave(paybox, "https://paybox.example/shop");
  ASSERT_EQ(folder.messages.log.size(), 1u);
  EXPECT_EQ(folder.messages.log[0].text, "Die Paybox URL ist ung\xFCltig.");
  EXPECT_EQ(QApplication::focusWidget(), paybox);
  typeAndLeave(paybox, "https://paybox.example/qz/4711");
  EXPECT_EQ(folder.messages.log.size(), 1u);
  EXPECT_NE(QApplication::focusWidget(), paybox);
}

TEST_F(SettingsFormTest, EnterOnAnInvalidAmountDoesNotCloseTheWindow) {
  showActive();
  QLineEdit* cost = control("edVKost2");
  showPageOf(cost);
  cost->setFocus();
  QTest::keyClicks(cost, "zwei Euro");
  // Return acts on the whole window; with an invalid amount the window stays open and the key is
  // still absent from the file.
  QTest::keyClick(cost, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(stored("edVKost2_Text"), "<missing>");
  // After a valid amount, Return closes the window and stores the amount with two decimals, 2.5
  // becoming 2,50.
  cost->setText("2.5");
  QTest::keyClick(cost, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(stored("edVKost2_Text"), "2,50");
}

TEST_F(SettingsFormTest, VatRateListIsChangedThroughItsEditor) {
  test::whenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TVatRateEditForm*>(modal);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->memo()->toPlainText(), "16\n7");
    // The blank line is dropped and the decimal point becomes a comma, so three input lines give
    // two rates.
    editor->memo()->setPlainText("19\n\n7.5\n");
    editor->okButton()->click();
  });
  control<QPushButton>("btnVatRates")->click();
  auto* rates = control<QListWidget>("lbVatRates");
  ASSERT_EQ(rates->count(), 2);
  EXPECT_EQ(rates->item(0)->text(), "19");
  EXPECT_EQ(rates->item(1)->text(), "7,5");
  form.apply();
  // The list is stored in its own section with zero-based Item keys, so Item1 is the second rate.
  EXPECT_EQ(IniFile(folder.settingsFile()).readString("TSettingsForm.lbVatRates_Items", "Item1", ""), "7,5");

  test::whenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TVatRateEditForm*>(modal);
    editor->memo()->setPlainText("5");
    editor->cancelButton()->click();
  });
  control<QPushButton>("btnVatRates")->click();
  EXPECT_EQ(rates->count(), 2);
}

TEST_F(SettingsFormTest, MetaTagsAreLoadedFromAFile) {
  const std::string file = folder.dir.file("meta.txt");
  writeTextLines(file, {"<meta name=\"author\" content=\"M\xFCller\">", "", "<meta name=\"robots\" content=\"all\">"});
  folder.messages.fileAnswers = {file};
  form.findChild<QPushButton*>("btnLoadMetaTags")->click();
  form.apply();
  ShopSettings loaded;
  loaded.load(IniFile(folder.settingsFile()));
  EXPECT_EQ(loaded.memoMetaTags, (std::vector<std::string>{"<meta name=\"author\" content=\"M\xFCller\">", "",
                                                           "<meta name=\"robots\" content=\"all\">"}));
  folder.messages.fileAnswers = {std::nullopt};  // cancelled: the lines stay
  form.findChild<QPushButton*>("btnLoadMetaTags")->click();
  EXPECT_EQ(control<QPlainTextEdit>("memoMetaTags")->toPlainText().count('\n'), 2);
}

TEST_F(SettingsFormTest, LogoPreviewShowsAnExistingPictureOfTheImagesFolder) {
  makeFolders(appFolders().ImagesFolder);
  QImage logo(300, 100, QImage::Format_RGB32);
  logo.fill(QColor(200, 30, 30));
  ASSERT_TRUE(logo.save(QString::fromStdString(appFolders().ImagesFolder + "logo.png")));
  control("edLogo1")->setText("logo.png");
  control("edLogo2")->setText("fehlt.png");
  showActive();
  form.pages()->setCurrentIndex(1);
  auto* preview1 = control<QLabel>("edLogo1Preview");
  auto* preview2 = control<QLabel>("edLogo2Preview");
  ASSERT_FALSE(preview1->pixmap().isNull());
  // The 300-pixel-wide picture may show no wider than its label; a name with no file behind it
  // gives an empty pixmap.
  EXPECT_LE(preview1->pixmap().width(), preview1->width());
  EXPECT_TRUE(preview2->pixmap().isNull());
}

TEST_F(SettingsFormTest, ScreenshotsOfEveryPage) {
  ShopSettings& s = shopSettings();
  s.edShopName = "Gartenwelt M\xFCller";
  s.edSlogan = "Alles f\xFCr Ihren Garten";
  s.memoPayments = {"Vorkasse", "Nachnahme", "Rechnung"};
  s.edVA1 = "Paket";
  s.edVKost1 = "4,90";
  s.edFTPHost = "ftp.gartenwelt.example";
  s.edFTPPasswd = "geheim";
  IniFile ini(folder.settingsFile());
  // Settings are saved to the file first and then applied, so the window shows them the way a
  // normal start reads them.
  s.save(ini, PasswordForm::Scrambled);
  form.ApplyShopSettings(folder.settingsFile());
  form.hideUnofferedFeatures();
  showActive();
  for (int i = 0; i < form.pages()->count(); ++i) {
    if (!form.pages()->isPageVisible(i)) continue;
    form.pages()->setCurrentIndex(i);
    QApplication::processEvents();
    // Names count visible and hidden pages alike from 1, so a hidden page leaves a gap in the
    // numbering.
    const std::string path = test::saveScreenshot(&form, "settings_page_" + std::to_string(i + 1));
    EXPECT_TRUE(fileExists(path)) << path;
  }
}

}  // namespace
