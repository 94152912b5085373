// The shop settings: name and address, logos, currencies and VAT, payment and shipping,
// order form, FTP access, meta tags, page options, discounts and picture sizes.
//
// Each member is named after its control in the settings window, and is stored in the
// settings file section "TSettingsForm" under control + "_" + property (Text, Checked,
// Lines, Items, Top). Member initialisers are the design defaults: loading leaves a
// member alone when its key is missing, exactly as the window keeps a control's value.
//
// The settings window only edits this object; the generator, the FTP run and the
// command-line tool read it from the file through applyShopSettings(), without a window.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ini_file.h"

namespace quarvel {

inline constexpr const char* ShopSettingsSection = "TSettingsForm";

// Addresses of the mall service and the payment providers' sign-up pages.
inline constexpr const char* MallOrderScriptUrl = "https://mall.quarvel.de/cgi-bin/kx2formmail.pl";
inline constexpr const char* MallSearchScriptUrl = "https://mall.quarvel.de/cgi-bin/shopsearch.pl";
inline constexpr const char* IclearSignUpUrl = "https://www.iclear.de/";
inline constexpr const char* PayboxSignUpUrl = "https://www.paybox.de/";

// Which form the FTP password takes in the file when the settings are saved.
enum class PasswordForm {
  Scrambled,  // "OK": "5A" + scrambled hex
  AsTyped,    // "Übernehmen": the field's text as it stands
};

struct ShopSettings {
  // Page "Allgemein"
  std::string edShopName;
  std::string edSlogan;
  std::string edShopAddress;
  std::string edPhone;
  std::string edEMail;

  // Page "Logos": file names in ImagesFolder, and the fields' stored vertical positions.
  std::string edLogo1;
  std::string edLogo2;
  int edLogo1_Top = 48;
  int edLogo2_Top = 48;

  // Page "Währungen/UST"
  std::string edCurrencySymbol = "EUR";
  bool cbUseCurrency1 = false;
  bool cbUseCurrency2 = false;
  bool cbUseCurrency3 = false;
  bool cbUseCurrency4 = false;
  bool cbUseCurrency5 = false;
  std::string edCurrencySymbol1 = "DEM";
  std::string edCurrencySymbol2 = "ATS";
  std::string edCurrencySymbol3 = "SFR";
  std::string edCurrencySymbol4 = "USD";
  std::string edCurrencySymbol5;
  std::string edCurrency1 = "1,95583";
  std::string edCurrency2 = "1";
  std::string edCurrency3 = "1";
  std::string edCurrency4 = "1";
  std::string edCurrency5;
  bool cbShowVAT = false;
  std::string edVatRate = "16";
  std::vector<std::string> lbVatRates;  // hidden in this configuration

  // Page "Zahlungsarten"
  std::string edIclearID;
  bool cbUseIclear = false;
  std::string edPayboxID;
  bool cbUsePaybox = false;
  std::vector<std::string> memoPayments{""};

  // Page "Versand"
  std::string edVA1, edVA2, edVA3, edVA4, edVA5, edVA6;
  std::string edVKost1, edVKost2, edVKost3, edVKost4, edVKost5, edVKost6;
  std::string edfromRech1, edfromRech2;
  std::string edMaxVKost1, edMaxVKost2;

  // Page "Bestellseite": exactly one of the three options is on.
  bool rbUseShopCity = true;
  bool rbUseMailto = false;
  bool rbUseScript = false;
  std::string edMailScriptURL;
  std::string edOrderEmail;
  bool cbAllowShippingAddress = false;

  // Page "FTP"
  std::string edFTPHost;
  std::string edFTPUser;
  std::string edFTPPasswd;  // plain after loading
  std::string edFTPShopDir;
  std::string edFTPPort = "21";
  // On by default: active mode fails behind the NAT router of nearly every shop owner.
  bool cbPassiveMode = true;
  // FTPS. On for a new settings file; load() turns it off for a file that holds settings
  // saved before the option existed, so that those set-ups keep plain FTP.
  bool cbUseTLS = true;

  // Page "Metatags"
  std::vector<std::string> memoMetaTags;

  // Page "Optionen"
  bool cbUseXMLSearch = true;                           // hidden
  std::string edSearchScriptURL = MallSearchScriptUrl;  // hidden
  std::string edOrderButton = "Bestellen";
  std::string edOrderDialog = "in den Warenkorb legen?";
  std::string edIndexPageName = "index.htm";
  std::string edSwitchFilename = "80";
  bool cbDeleteBasket = false;

  // Page "HTML Optimierung"
  bool cbOptimize = true;
  bool cbDeleteAllFiles = true;        // hidden, never stored: always on
  std::string edBreakPageAfter = "20";  // hidden, never stored: always 20
  bool cbShowStat = false;             // hidden

  // Page "Rabatt/Mindestmenge"
  std::string edDisamount1, edDisamount2;
  std::string edDiscount1, edDiscount2;
  std::string edMinOrderValue;

  // Page "Bild Import": maximum picture sizes in pixels.
  std::string edWidth3 = "100", edHeight3 = "100";  // hidden ("Kleines Bild")
  std::string edWidth1 = "180", edHeight1 = "180";
  std::string edWidth2 = "400", edHeight2 = "400";
  bool cbResize3 = true;
  bool cbDontenlarge3 = false;
  bool cbGIF3 = true;

  // Indexed access to the numbered settings (n from 1).
  bool useCurrency(int n) const;            // cbUseCurrency1..5
  const std::string& currencySymbol(int n) const;  // edCurrencySymbol1..5
  const std::string& currencyRateText(int n) const;  // edCurrency1..5
  const std::string& shippingName(int n) const;     // edVA1..6
  const std::string& shippingCost(int n) const;     // edVKost1..6

  // Reads every stored setting from the section; a missing key or a check mark that
  // names neither True nor False keeps the current value. A stored password beginning
  // with "5A" is unscrambled. Nothing is read when "FormVersion" is below 0.
  // The exception: a section that holds settings but no cbUseTLS key was written before
  // FTPS existed, and gives cbUseTLS off.
  void load(const IniFile& ini);
  // Writes every stored setting (not the window placement). Throws std::runtime_error
  // with a German message when the file cannot be written.
  void save(IniFile& ini, PasswordForm password) const;
};

// After the first single setting went into a settings file whose section held none:
// writes the settings whose default depends on the file being new (cbUseTLS on) unless
// they are there, so that the one key does not make the file look like one from before
// those settings.
void keepNewFileDefaults(IniFile& ini);

// One stored setting: its control, the stored property and where it lives.
struct ShopSettingField {
  using Member = std::variant<std::string ShopSettings::*, bool ShopSettings::*,
                              std::vector<std::string> ShopSettings::*, int ShopSettings::*>;
  const char* control;   // "edShopName"
  const char* property;  // "Text", "Checked", "Lines", "Items", "Top"
  Member member;
};
// Every stored setting in stored-property order (cbDeleteAllFiles and edBreakPageAfter
// are not among them).
const std::vector<ShopSettingField>& shopSettingFields();
// The field of a control name (case-insensitive), with property "Top" only when asked
// for as "edLogo1_Top"; nullptr when there is none.
const ShopSettingField* findShopSettingField(std::string_view name);

// Values the other subsystems read, computed from the settings by applyShopSettings.
struct DerivedShopValues {
  // Units of currency n per unit of the main currency; an empty rate text keeps the
  // previous value (0 after start-up), a text that is no number gives 1.
  std::array<double, 5> currencyRates{0, 0, 0, 0, 0};
  std::string OrderScriptUrl;
  int pageSplitCount = 20;  // edBreakPageAfter; 0 when no number
  int longNameLimit = 80;   // edSwitchFilename; 80 when no number
  std::vector<std::string> vatRates;  // lbVatRates, "16" and "7" when that is empty
  std::vector<std::string> metaTagLines;
  std::vector<std::string> paymentLines;
};

// Computes the derived values in place. An empty lbVatRates gets "16" and "7" (so the
// next save stores them).
void deriveShopValues(ShopSettings& settings, DerivedShopValues& derived);

// Reads the settings from the file and derives the values (after start-up and after
// every closing of the settings window).
void applyShopSettings(const IniFile& ini, ShopSettings& settings, DerivedShopValues& derived);

// Settings and derived values of this run, shared by the program's subsystems.
ShopSettings& shopSettings();
DerivedShopValues& derivedShopValues();

// FTP password scrambling with the fixed 24-character key: two capital hex digits per
// character. Unscramble gives "" for an empty or odd-length text; a pair that is not hex
// repeats the value of the pair before (0 for the first).
std::string scramblePassword(std::string_view password);
std::string unscramblePassword(std::string_view hex);

// The checks the settings window runs when a field is left.
enum class SettingFieldCheck {
  None,
  Amount,  // currency amounts: written back with two decimals
  Number,  // decimal numbers: written back as typed, "." turned into ","
  Size,    // picture sizes: whole numbers 16..640
  PayboxUrl,
};
SettingFieldCheck settingFieldCheck(std::string_view control);

struct SettingFieldCheckResult {
  std::string text;       // the field's new text
  bool keepFocus = false;  // the focus returns to the field
  std::string message;    // shown to the user when not empty (Windows-1252)
};
SettingFieldCheckResult checkSettingField(SettingFieldCheck check, std::string_view text);

}  // namespace quarvel
