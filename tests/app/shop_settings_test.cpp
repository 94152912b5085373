/*
 * Tests ShopSettings without a window: load and save against an IniFile in a temp folder, password
 * scrambling, deriveShopValues, the FTPS default for old and new files, the checks run on leaving
 * a field, and lookup in the field table. The round trip walks shopSettingFields(), the table that
 * drives storage, so a new entry of one of the four handled member types is covered without
 * changing the test.
 */
#include <gtest/gtest.h>

#include "catalogue/shop_settings.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/stored_values.h"
#include "core/text.h"
#include "support/temp_dir.h"

using namespace quarvel;

namespace {

// Gives every stored setting a value that differs from its default.
ShopSettings changedSettings() {
  // Visits each member pointer of the field table and picks the change by the member's type. The
  // counter n makes every value unique, so a setting stored under another setting's key shows up
  // as a difference.
  ShopSettings s;
  int n = 0;
  for (const auto& f : shopSettingFields()) {
    ++n;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string ShopSettings::*>)
            s.*member = std::string(f.control) + " Wert " + std::to_string(n);
          else if constexpr (std::is_same_v<M, bool ShopSettings::*>)
            s.*member = !(s.*member);
          else if constexpr (std::is_same_v<M, int ShopSettings::*>)
            s.*member = 100 + n;
          else
            s.*member = {std::string(f.control), "", "Zeile " + std::to_string(n)};
        },
        f.member);
  }
  return s;
}

// Compares through the same table and reports the stored key of the first difference, so a failure
// names the key.
bool sameStoredSettings(const ShopSettings& a, const ShopSettings& b, std::string* differing) {
  for (const auto& f : shopSettingFields()) {
    const bool same = std::visit([&](auto member) { return a.*member == b.*member; }, f.member);
    if (!same) {
      *differing = storedPropertyKey(f.control, f.property);
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(ShopSettings, MissingFileLeavesDesignDefaults) {
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  ShopSettings s;
  s.load(ini);
  EXPECT_EQ(s.edCurrencySymbol, "EUR");
  EXPECT_EQ(s.edCurrency1, "1,95583");
  // A missing list loads as one empty line, not as an empty list.
  EXPECT_EQ(s.memoPayments, std::vector<std::string>{""});
  EXPECT_TRUE(s.rbUseShopCity);
  EXPECT_TRUE(s.cbPassiveMode);
  EXPECT_EQ(s.edFTPPort, "21");
  EXPECT_EQ(s.edSwitchFilename, "80");
  EXPECT_EQ(s.edWidth2, "400");
  // Loading a missing file does not create it.
  EXPECT_FALSE(fileExists(dir.file("quarvel.ini")));
}

TEST(ShopSettings, EverySettingSurvivesSaveAndLoad) {
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  const ShopSettings saved = changedSettings();
  saved.save(ini, PasswordForm::Scrambled);
  ShopSettings loaded;
  loaded.load(ini);
  std::string differing;
  EXPECT_TRUE(sameStoredSettings(saved, loaded, &differing)) << differing;
  // Booleans are stored as True or False, lists as a section with a Count key, integers as
  // numbers.
  EXPECT_EQ(ini.readString("TSettingsForm", "cbShowVAT_Checked", ""), "True");
  EXPECT_EQ(ini.readInteger("TSettingsForm.memoPayments_Lines", "Count", 0), 3);
  EXPECT_EQ(ini.readInteger("TSettingsForm", "edLogo1_Top", 0), saved.edLogo1_Top);
  // The two hidden options that are never stored.
  EXPECT_FALSE(ini.hasKey("TSettingsForm", "cbDeleteAllFiles_Checked"));
  EXPECT_FALSE(ini.hasKey("TSettingsForm", "edBreakPageAfter_Text"));
}

TEST(ShopSettings, TextsReadBackAsSavedAndBadValuesKeepTheCurrentOne) {
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  ShopSettings s;
  s.edShopName = "\"Der Laden\"";
  s.edSlogan = "   Alles f\xFCr den Garten  ";
  s.edOrderDialog = "'einfach'";
  s.save(ini, PasswordForm::AsTyped);
  ShopSettings loaded;
  loaded.load(ini);
  EXPECT_EQ(loaded.edShopName, "\"Der Laden\"");
  // Leading and trailing blanks of a text are dropped on load, while quote characters inside or
  // around it stay.
  EXPECT_EQ(loaded.edSlogan, "Alles f\xFCr den Garten");
  EXPECT_EQ(loaded.edOrderDialog, "'einfach'");

  ini.writeString("TSettingsForm", "cbOptimize_Checked", "vielleicht");
  // Boolean text is matched regardless of case, and an unreadable boolean or integer leaves the
  // value the struct held before load; 7 set before loading stays 7.
  ini.writeString("TSettingsForm", "cbShowVAT_Checked", "TRUE");
  ini.writeString("TSettingsForm", "edLogo1_Top", "oben");
  ShopSettings again;
  again.edLogo1_Top = 7;
  again.load(ini);
  EXPECT_TRUE(again.cbOptimize);
  EXPECT_TRUE(again.cbShowVAT);
  EXPECT_EQ(again.edLogo1_Top, 7);

  // A negative FormVersion makes load skip the stored settings, so the name saved above stays at
  // its empty default.
  ini.writeInteger("TSettingsForm", "FormVersion", -1);
  ShopSettings ignored;
  ignored.load(ini);
  EXPECT_EQ(ignored.edShopName, "");
}

TEST(ShopSettings, EmptyListErasesItsSectionAndLoadingKeepsTheDesignList) {
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  ShopSettings s;
  s.memoPayments = {"Vorkasse", "Nachnahme"};
  s.save(ini, PasswordForm::Scrambled);
  ASSERT_TRUE(ini.hasSection("TSettingsForm.memoPayments_Lines"));
  // Saving an empty list removes its section instead of writing Count=0; loading then falls back
  // to the one-empty-line default.
  s.memoPayments.clear();
  s.save(ini, PasswordForm::Scrambled);
  EXPECT_FALSE(ini.hasSection("TSettingsForm.memoPayments_Lines"));
  ShopSettings loaded;
  loaded.load(ini);
  EXPECT_EQ(loaded.memoPayments, std::vector<std::string>{""});
}

TEST(ShopSettings, PasswordForms) {
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  ShopSettings s;
  s.edFTPPasswd = "geheim\xE4";
  s.save(ini, PasswordForm::Scrambled);
  const std::string stored = ini.readString("TSettingsForm", "edFTPPasswd_Text", "");
  // Seven password bytes, one of them outside ASCII, give the 5A prefix plus 14 hex digits.
  ASSERT_EQ(stored.size(), 2 + 2 * s.edFTPPasswd.size());
  EXPECT_TRUE(startsWith(stored, "5A"));
  EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  ShopSettings loaded;
  loaded.load(ini);
  EXPECT_EQ(loaded.edFTPPasswd, "geheim\xE4");

  // Saved as typed, a password that happens to begin with "5A" restores unscrambled.
  s.edFTPPasswd = "5A4142";
  // AsTyped writes the password unchanged, and on load stored text starting with 5A is taken as
  // scrambled, so 5A4142 comes back as the unscrambled 4142.
  s.save(ini, PasswordForm::AsTyped);
  EXPECT_EQ(ini.readString("TSettingsForm", "edFTPPasswd_Text", ""), "5A4142");
  loaded.load(ini);
  EXPECT_EQ(loaded.edFTPPasswd, unscramblePassword("4142"));
  EXPECT_NE(loaded.edFTPPasswd, "5A4142");

  // Three hex digits cannot form byte pairs; such a value loads as an empty password.
  ini.writeString("TSettingsForm", "edFTPPasswd_Text", "5A123");
  loaded.load(ini);
  EXPECT_EQ(loaded.edFTPPasswd, "");
}

TEST(ShopSettings, ScramblingWrapsTheKeyAndToleratesBadPairs) {
  const std::string longPassword(30, 'x');
  const std::string hex = scramblePassword(longPassword);
  ASSERT_EQ(hex.size(), 60u);
  // Character 0 uses key character 1, character 23 key character 0, character 24 key 1 again.
  EXPECT_EQ(hex.substr(0, 2), hex.substr(48, 2));
  EXPECT_EQ(unscramblePassword(hex), longPassword);
  EXPECT_EQ(unscramblePassword("  " + hex + " "), longPassword);
  EXPECT_EQ(scramblePassword(""), "");
  EXPECT_EQ(unscramblePassword(""), "");

  // A pair that is no hex number repeats the value read before it (0 for the first).
  const std::string ab = scramblePassword("ab");
  const std::string bad = ab.substr(0, 2) + "ZZ";
  EXPECT_EQ(unscramblePassword(bad), unscramblePassword(ab.substr(0, 2) + ab.substr(0, 2)));
  EXPECT_EQ(unscramblePassword(bad)[0], 'a');
  EXPECT_EQ(unscramblePassword("ZZ"), unscramblePassword("00"));
}

TEST(ShopSettings, DerivedValues) {
  ShopSettings s;
  DerivedShopValues d;
  deriveShopValues(s, d);
  EXPECT_DOUBLE_EQ(d.currencyRates[0], 1.95583);
  EXPECT_DOUBLE_EQ(d.currencyRates[1], 1.0);
  EXPECT_DOUBLE_EQ(d.currencyRates[4], 0.0);  // empty text: the previous value, 0 at start
  EXPECT_EQ(d.OrderScriptUrl, MallOrderScriptUrl);
  EXPECT_EQ(d.longNameLimit, 80);
  EXPECT_EQ(d.pageSplitCount, 20);
  EXPECT_EQ(d.vatRates, (std::vector<std::string>{"16", "7"}));
  EXPECT_EQ(s.lbVatRates, (std::vector<std::string>{"16", "7"}));  // so the next save stores them
  EXPECT_EQ(d.paymentLines, std::vector<std::string>{""});

  // The same DerivedShopValues is reused, so fields that cannot be read keep what the run before
  // derived.
  s.edCurrency1 = "";
  s.edCurrency2 = "zwei";
  s.edCurrency3 = "0,5";
  s.rbUseShopCity = false;
  s.rbUseMailto = true;
  s.edOrderEmail = "bestellung@laden.de";
  s.edSwitchFilename = "lang";
  s.lbVatRates = {"19", "7", "0"};
  s.memoMetaTags = {"Garten", "Pflanzen"};
  deriveShopValues(s, d);
  EXPECT_DOUBLE_EQ(d.currencyRates[0], 1.95583);  // kept from the run before
  EXPECT_DOUBLE_EQ(d.currencyRates[1], 1.0);
  EXPECT_DOUBLE_EQ(d.currencyRates[2], 0.5);
  // With rbUseMailto the order URL is a mailto link to edOrderEmail followed by the literal
  // enctype text.
  EXPECT_EQ(d.OrderScriptUrl, "mailto:bestellung@laden.de \"enctype=\"text/plain");
  EXPECT_EQ(d.longNameLimit, 80);
  EXPECT_EQ(d.vatRates, (std::vector<std::string>{"19", "7", "0"}));
  EXPECT_EQ(d.metaTagLines, s.memoMetaTags);

  s.rbUseMailto = false;
  s.rbUseScript = true;
  s.edMailScriptURL = "https://laden.de/cgi-bin/mail.pl";
  s.edSwitchFilename = "40";
  // Unlike the name limit, an unreadable edBreakPageAfter sets the split count to 0 instead of
  // keeping the earlier 20.
  s.edBreakPageAfter = "x";
  deriveShopValues(s, d);
  EXPECT_EQ(d.OrderScriptUrl, "https://laden.de/cgi-bin/mail.pl");
  EXPECT_EQ(d.longNameLimit, 40);
  EXPECT_EQ(d.pageSplitCount, 0);
}

TEST(ShopSettings, ApplyReadsTheFileOverTheCurrentValues) {
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  ShopSettings s;
  s.edShopName = "Alt";
  s.save(ini, PasswordForm::Scrambled);
  s.edShopName = "Neu, nicht gespeichert";
  DerivedShopValues d;
  // applyShopSettings loads the file over the unsaved name and then derives values, which brings
  // in the default VAT rates.
  applyShopSettings(ini, s, d);
  EXPECT_EQ(s.edShopName, "Alt");
  EXPECT_EQ(d.vatRates, (std::vector<std::string>{"16", "7"}));
}

// FTPS is on for a new settings file; a file saved before the option existed keeps plain FTP.
TEST(ShopSettings, FtpsDefaultDependsOnWhetherTheFileHeldSettingsBefore) {
  // A file counts as old only with a TSettingsForm section lacking cbUseTLS_Checked: other
  // windows' layouts do not count, FormVersion alone does, and an unreadable stored value keeps
  // the default of on.
  const struct {
    const char* name;
    const char* file;  // settings file content; nullptr: no file
    bool expected;
  } cases[] = {
      {"no file", nullptr, true},
      {"only window layouts, settings never saved", "[TCatalogueForm]\r\nPanel2_Width=240\r\n", true},
      {"settings saved before FTPS", "[TSettingsForm]\r\nedFTPHost_Text=ftp.example\r\ncbPassiveMode_Checked=True\r\n",
       false},
      {"only the position saved", "[TSettingsForm]\r\nFormVersion=0\r\n", false},
      {"stored on", "[TSettingsForm]\r\nedFTPHost_Text=ftp.example\r\ncbUseTLS_Checked=True\r\n", true},
      {"stored off", "[TSettingsForm]\r\ncbUseTLS_Checked=false\r\n", false},
      {"unreadable stored value keeps the default", "[TSettingsForm]\r\ncbUseTLS_Checked=ja\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.file) test::writeFile(dir.file("quarvel.ini"), c.file);
    IniFile ini(dir.file("quarvel.ini"));
    ShopSettings s;
    s.load(ini);
    EXPECT_EQ(s.cbUseTLS, c.expected);
    EXPECT_EQ(s.edFTPPort, "21");  // the other settings keep their own rule
    // What was read is what the next save stores and the load after it gives.
    s.save(ini, PasswordForm::Scrambled);
    // Save writes the key in every case, so the second load no longer depends on the old-file
    // rule.
    EXPECT_EQ(ini.readString("TSettingsForm", "cbUseTLS_Checked", ""), c.expected ? "True" : "False");
    ShopSettings again;
    again.load(ini);
    EXPECT_EQ(again.cbUseTLS, c.expected);
  }

  // A single setting written into a new file (quarvel-cli settings set) keeps it new.
  test::TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  ini.writeString("TSettingsForm", "edFTPHost_Text", "ftp.example");
  // keepNewFileDefaults, called after writing a single key, stops that key from making the file
  // count as old; once cbUseTLS_Checked is stored, the choice is left alone.
  keepNewFileDefaults(ini);
  ShopSettings s;
  s.load(ini);
  EXPECT_TRUE(s.cbUseTLS);
  ini.writeString("TSettingsForm", "cbUseTLS_Checked", "False");
  keepNewFileDefaults(ini);  // a stored choice stays
  s.load(ini);
  EXPECT_FALSE(s.cbUseTLS);
}

TEST(ShopSettings, FieldChecks) {
  // Amounts get two decimals with a comma, 0,125 rounding to 0,13, and unreadable ones keep text
  // and focus; a leading blank or empty amount passes. Sizes must be whole numbers from 16 to 640,
  // even when empty; out of range they move to the nearer bound and keep the focus.
  const struct {
    const char* control;
    const char* typed;
    const char* result;
    bool keepFocus;
  } cases[] = {
      {"edVKost1", "3", "3,00", false},
      {"edVKost1", "12.5", "12,50", false},
      {"edMinOrderValue", "0,125", "0,13", false},
      {"edVKost2", "drei", "drei", true},
      {"edVKost3", " 3", " 3", false},  // starts with a blank: not checked
      {"edVKost3", "", "", false},
      {"edCurrency1", "1.95583", "1,95583", false},
      {"edCurrency1", "abc", "abc", true},
      {"edVatRate", "7.50", "7,50", false},
      {"edDiscount2", "2,5", "2,5", false},
      {"edWidth1", "700", "640", true},
      {"edWidth1", "15", "16", true},
      {"edHeight3", "16", "16", false},
      {"edHeight2", "640", "640", false},
      {"edWidth2", "", "", true},  // sizes are checked also when empty
      {"edHeight1", "1,5", "1,5", true},
      {"edShopName", "beliebig", "beliebig", false},
  };
  for (const auto& c : cases) {
    // settingFieldCheck picks the rule by control name; a name without a rule, such as edShopName,
    // passes any text.
    const auto r = checkSettingField(settingFieldCheck(c.control), c.typed);
    EXPECT_EQ(r.text, c.result) << c.control << " " << c.typed;
    EXPECT_EQ(r.keepFocus, c.keepFocus) << c.control << " " << c.typed;
    EXPECT_EQ(r.message, "") << c.control;
  }
  // For edPayboxID the two URLs differ only in their path; the refused one keeps the focus and
  // returns a message text, the accepted one neither.
  auto paybox = checkSettingField(settingFieldCheck("edPayboxID"), "https://paybox.de/abc");
  EXPECT_TRUE(paybox.keepFocus);
  EXPECT_EQ(paybox.message, "Die Paybox URL ist ung\xFCltig.");
  paybox = checkSettingField(settingFieldCheck("edPayboxID"), "https://paybox.de/qz/123");
  EXPECT_FALSE(paybox.keepFocus);
  EXPECT_EQ(paybox.message, "");
}

TEST(ShopSettings, FieldsAreFoundByControlName) {
  // Lookup ignores case, and edLogo1 and edLogo1_Top are separate entries for the Text and Top
  // properties of one control.
  ASSERT_NE(findShopSettingField("EDSHOPNAME"), nullptr);
  EXPECT_STREQ(findShopSettingField("edShopName")->property, "Text");
  EXPECT_STREQ(findShopSettingField("lbVatRates")->property, "Items");
  EXPECT_STREQ(findShopSettingField("edLogo1")->property, "Text");
  EXPECT_STREQ(findShopSettingField("edLogo1_Top")->property, "Top");
  EXPECT_EQ(findShopSettingField("cbDeleteAllFiles"), nullptr);
  EXPECT_EQ(findShopSettingField("gibtsnicht"), nullptr);
}
