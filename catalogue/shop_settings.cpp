/*
 * Holds the shop's settings as plain members of ShopSettings and stores them in one INI section. A
 * field table pairs each control name and property with a member pointer to a string, bool, int or
 * string list. load and save walk that table and dispatch on the member type with std::visit; list
 * members live in their own sections, and the FTP password can be stored scrambled behind a "5A"
 * prefix. deriveShopValues turns the loaded texts into rates, lines and limits in
 * DerivedShopValues, and applyShopSettings runs load and then derive.
 */
#include "catalogue/shop_settings.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/numbers.h"
#include "core/stored_values.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Fixed for all installations: changing it would make every stored password unreadable.
constexpr std::string_view PasswordKey = "Qv7#kLm2!xR9tZp4&wE8sNa3";
static_assert(PasswordKey.size() == 24);

using S = ShopSettings;

// save writes keys in this order. edLogo1 and edLogo2 each appear twice, for Text and for Top.
// findShopSettingField tells the Top entries apart by their stored key, not by the control name.
std::vector<ShopSettingField> makeFields() {
  return {
      {"edShopName", "Text", &S::edShopName},
      {"edSlogan", "Text", &S::edSlogan},
      {"edShopAddress", "Text", &S::edShopAddress},
      {"edPhone", "Text", &S::edPhone},
      {"edEMail", "Text", &S::edEMail},
      {"edLogo1", "Text", &S::edLogo1},
      {"edLogo1", "Top", &S::edLogo1_Top},
      {"edLogo2", "Text", &S::edLogo2},
      {"edLogo2", "Top", &S::edLogo2_Top},
      {"edCurrencySymbol", "Text", &S::edCurrencySymbol},
      {"cbUseCurrency1", "Checked", &S::cbUseCurrency1},
      {"edCurrencySymbol1", "Text", &S::edCurrencySymbol1},
      {"edCurrency1", "Text", &S::edCurrency1},
      {"cbUseCurrency2", "Checked", &S::cbUseCurrency2},
      {"edCurrencySymbol2", "Text", &S::edCurrencySymbol2},
      {"edCurrency2", "Text", &S::edCurrency2},
      {"cbUseCurrency3", "Checked", &S::cbUseCurrency3},
      {"edCurrencySymbol3", "Text", &S::edCurrencySymbol3},
      {"edCurrency3", "Text", &S::edCurrency3},
      {"cbUseCurrency4", "Checked", &S::cbUseCurrency4},
      {"edCurrencySymbol4", "Text", &S::edCurrencySymbol4},
      {"edCurrency4", "Text", &S::edCurrency4},
      {"cbUseCurrency5", "Checked", &S::cbUseCurrency5},
      {"edCurrencySymbol5", "Text", &S::edCurrencySymbol5},
      {"edCurrency5", "Text", &S::edCurrency5},
      {"cbShowVAT", "Checked", &S::cbShowVAT},
      {"edVatRate", "Text", &S::edVatRate},
      {"lbVatRates", "Items", &S::lbVatRates},
      {"edIclearID", "Text", &S::edIclearID},
      {"cbUseIclear", "Checked", &S::cbUseIclear},
      {"edPayboxID", "Text", &S::edPayboxID},
      {"cbUsePaybox", "Checked", &S::cbUsePaybox},
      {"memoPayments", "Lines", &S::memoPayments},
      {"edVA1", "Text", &S::edVA1},
      {"edVKost1", "Text", &S::edVKost1},
      {"edVA2", "Text", &S::edVA2},
      {"edVKost2", "Text", &S::edVKost2},
      {"edVA3", "Text", &S::edVA3},
      {"edVKost3", "Text", &S::edVKost3},
      {"edVA4", "Text", &S::edVA4},
      {"edVKost4", "Text", &S::edVKost4},
      {"edVA5", "Text", &S::edVA5},
      {"edVKost5", "Text", &S::edVKost5},
      {"edVA6", "Text", &S::edVA6},
      {"edVKost6", "Text", &S::edVKost6},
      {"edfromRech1", "Text", &S::edfromRech1},
      {"edMaxVKost1", "Text", &S::edMaxVKost1},
      {"edfromRech2", "Text", &S::edfromRech2},
      {"edMaxVKost2", "Text", &S::edMaxVKost2},
      {"rbUseShopCity", "Checked", &S::rbUseShopCity},
      {"rbUseMailto", "Checked", &S::rbUseMailto},
      {"rbUseScript", "Checked", &S::rbUseScript},
      {"edMailScriptURL", "Text", &S::edMailScriptURL},
      {"edOrderEmail", "Text", &S::edOrderEmail},
      {"cbAllowShippingAddress", "Checked", &S::cbAllowShippingAddress},
      {"edFTPHost", "Text", &S::edFTPHost},
      {"edFTPUser", "Text", &S::edFTPUser},
      {"edFTPPasswd", "Text", &S::edFTPPasswd},
      {"edFTPShopDir", "Text", &S::edFTPShopDir},
      {"edFTPPort", "Text", &S::edFTPPort},
      {"cbPassiveMode", "Checked", &S::cbPassiveMode},
      {"cbUseTLS", "Checked", &S::cbUseTLS},
      {"memoMetaTags", "Lines", &S::memoMetaTags},
      {"cbUseXMLSearch", "Checked", &S::cbUseXMLSearch},
      {"edSearchScriptURL", "Text", &S::edSearchScriptURL},
      {"edOrderButton", "Text", &S::edOrderButton},
      {"edOrderDialog", "Text", &S::edOrderDialog},
      {"edIndexPageName", "Text", &S::edIndexPageName},
      {"edSwitchFilename", "Text", &S::edSwitchFilename},
      {"cbDeleteBasket", "Checked", &S::cbDeleteBasket},
      {"cbOptimize", "Checked", &S::cbOptimize},
      {"cbShowStat", "Checked", &S::cbShowStat},
      {"edDisamount1", "Text", &S::edDisamount1},
      {"edDiscount1", "Text", &S::edDiscount1},
      {"edDisamount2", "Text", &S::edDisamount2},
      {"edDiscount2", "Text", &S::edDiscount2},
      {"edMinOrderValue", "Text", &S::edMinOrderValue},
      {"edWidth3", "Text", &S::edWidth3},
      {"edHeight3", "Text", &S::edHeight3},
      {"edWidth1", "Text", &S::edWidth1},
      {"edHeight1", "Text", &S::edHeight1},
      {"edWidth2", "Text", &S::edWidth2},
      {"edHeight2", "Text", &S::edHeight2},
      {"cbResize3", "Checked", &S::cbResize3},
      {"cbDontenlarge3", "Checked", &S::cbDontenlarge3},
      {"cbGIF3", "Checked", &S::cbGIF3},
  };
}

// List members are stored in a section of their own, not under a key, so load and save handle them
// separately.
bool isList(const ShopSettingField& f) {
  return std::holds_alternative<std::vector<std::string> ShopSettings::*>(f.member);
}

// "12,5" style number from a typed text: every "." becomes ",".
std::string withDecimalComma(std::string_view text) { return replaceAll(text, ".", ","); }

}  // namespace

// n is clamped to 1..5: 0 reads currency 1 and 9 reads currency 5. The shipping accessors below
// clamp to 1..6 the same way.
bool ShopSettings::useCurrency(int n) const {
  const bool S::*flags[] = {&S::cbUseCurrency1, &S::cbUseCurrency2, &S::cbUseCurrency3, &S::cbUseCurrency4,
                            &S::cbUseCurrency5};
  return this->*flags[std::clamp(n, 1, 5) - 1];
}

const std::string& ShopSettings::currencySymbol(int n) const {
  const std::string S::*texts[] = {&S::edCurrencySymbol1, &S::edCurrencySymbol2, &S::edCurrencySymbol3,
                                   &S::edCurrencySymbol4, &S::edCurrencySymbol5};
  return this->*texts[std::clamp(n, 1, 5) - 1];
}

const std::string& ShopSettings::currencyRateText(int n) const {
  const std::string S::*texts[] = {&S::edCurrency1, &S::edCurrency2, &S::edCurrency3, &S::edCurrency4,
                                   &S::edCurrency5};
  return this->*texts[std::clamp(n, 1, 5) - 1];
}

const std::string& ShopSettings::shippingName(int n) const {
  const std::string S::*texts[] = {&S::edVA1, &S::edVA2, &S::edVA3, &S::edVA4, &S::edVA5, &S::edVA6};
  return this->*texts[std::clamp(n, 1, 6) - 1];
}

const std::string& ShopSettings::shippingCost(int n) const {
  const std::string S::*texts[] = {&S::edVKost1, &S::edVKost2, &S::edVKost3,
                                   &S::edVKost4, &S::edVKost5, &S::edVKost6};
  return this->*texts[std::clamp(n, 1, 6) - 1];
}

// Built on the first call and kept for the rest of the run. Member pointers do not depend on the
// object, so one table serves every ShopSettings.
const std::vector<ShopSettingField>& shopSettingFields() {
  static const std::vector<ShopSettingField> fields = makeFields();
  return fields;
}

// A plain control name matches the first entry for that control; for edLogo1 that is the Text
// entry. The Top entry is reached only through the key that storedPropertyKey builds.
const ShopSettingField* findShopSettingField(std::string_view name) {
  for (const auto& f : shopSettingFields()) {
    const bool isTop = std::string_view(f.property) == "Top";
    if (isTop ? sameText(name, storedPropertyKey(f.control, f.property)) : sameText(name, f.control)) return &f;
  }
  return nullptr;
}

// A negative FormVersion skips loading entirely, leaving every member as it was. A missing key
// also keeps the member, so defaults set before load survive. A bool that does not decode, or an
// integer outside the 32-bit range, keeps the old value too.
void ShopSettings::load(const IniFile& ini) {
  const std::string section = ShopSettingsSection;
  if (ini.readInteger(section, "FormVersion", 0) < 0) return;
  // One listing of the keys instead of a file read per missing key.
  std::set<std::string> present;
  // Keys are compared in upper case on both sides, so the letter case in the file does not matter.
  for (const auto& key : ini.keys(section)) present.insert(upperCase(key));
  for (const auto& f : shopSettingFields()) {
    const std::string key = storedPropertyKey(f.control, f.property);
    if (isList(f)) {
      // Lists are read whatever the key set holds, because they sit in their own section. No list
      // in the file keeps the member.
      if (auto lines = readStoredList(ini, storedListSection(section, f.control, f.property)))
        this->*std::get<std::vector<std::string> S::*>(f.member) = std::move(*lines);
      continue;
    }
    if (!present.count(upperCase(key))) continue;
    const std::string stored = ini.readString(section, key, "");
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string S::*>) {
            this->*member = decodeStoredText(stored);
          } else if constexpr (std::is_same_v<M, bool S::*>) {
            if (auto b = decodeStoredBool(stored)) this->*member = *b;
          } else if constexpr (std::is_same_v<M, int S::*>) {
            if (auto n = parseInt(stored); n && *n >= INT32_MIN && *n <= INT32_MAX) this->*member = static_cast<int>(*n);
          }
        },
        f.member);
  }
  // Runs after all members are read. Only a password with the "5A" prefix is unscrambled from the
  // rest of the text; one without it is used as stored.
  if (startsWith(edFTPPasswd, "5A")) edFTPPasswd = unscramblePassword(edFTPPasswd.substr(2));
  // Saved before FTPS was offered: that server was reached with plain FTP.
  if (!present.empty() && !present.count(upperCase(storedPropertyKey("cbUseTLS", "Checked")))) cbUseTLS = false;
}

// Writes the TLS flag as true only when the key is absent. A later load of this file then finds
// the key and does not turn TLS off.
void keepNewFileDefaults(IniFile& ini) {
  const std::string key = storedPropertyKey("cbUseTLS", "Checked");
  if (!ini.hasKey(ShopSettingsSection, key)) ini.writeString(ShopSettingsSection, key, encodeStoredBool(true));
}

// Every field is written, whatever its value. With PasswordForm::Scrambled, the password is
// written as "5A" plus its hex form; any other form writes it as typed. The final else branch
// handles list members.
void ShopSettings::save(IniFile& ini, PasswordForm password) const {
  const std::string section = ShopSettingsSection;
  for (const auto& f : shopSettingFields()) {
    const std::string key = storedPropertyKey(f.control, f.property);
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string S::*>) {
            std::string value = this->*member;
            if (member == &S::edFTPPasswd && password == PasswordForm::Scrambled)
              value = "5A" + scramblePassword(value);
            ini.writeString(section, key, encodeStoredText(value));
          } else if constexpr (std::is_same_v<M, bool S::*>) {
            ini.writeString(section, key, encodeStoredBool(this->*member));
          } else if constexpr (std::is_same_v<M, int S::*>) {
            ini.writeInteger(section, key, this->*member);
          } else {
            writeStoredList(ini, storedListSection(section, f.control, f.property), this->*member);
          }
        },
        f.member);
  }
}

// Each non-empty rate text replaces its slot, and an unreadable rate becomes 1.0; an empty text
// leaves the slot unchanged. The order script comes from the first set flag among shop city,
// mailto and script; with none set, OrderScriptUrl keeps its value. A text that is not a 32-bit
// integer gives 0 for pageSplitCount and 80 for longNameLimit. An empty VAT list is filled in s
// itself, which is why s is not const.
void deriveShopValues(ShopSettings& s, DerivedShopValues& d) {
  for (int n = 1; n <= 5; ++n) {
    const std::string& text = s.currencyRateText(n);
    if (text.empty()) continue;
    d.currencyRates[static_cast<size_t>(n - 1)] = parseRegionalFloat(text).value_or(1.0);
  }
  d.metaTagLines = s.memoMetaTags;
  d.paymentLines = s.memoPayments;
  if (s.rbUseShopCity)
    d.OrderScriptUrl = MallOrderScriptUrl;
  else if (s.rbUseMailto)
    d.OrderScriptUrl = "mailto:" + s.edOrderEmail + " \"enctype=\"text/plain";
  else if (s.rbUseScript)
    d.OrderScriptUrl = s.edMailScriptURL;
  {
    const auto n = parseInt(s.edBreakPageAfter);
    d.pageSplitCount = n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<int>(*n) : 0;
  }
  {
    const auto n = parseInt(s.edSwitchFilename);
    d.longNameLimit = n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<int>(*n) : 80;
  }
  if (s.lbVatRates.empty()) s.lbVatRates = {"16", "7"};
  d.vatRates = s.lbVatRates;
}

void applyShopSettings(const IniFile& ini, ShopSettings& settings, DerivedShopValues& derived) {
  settings.load(ini);
  deriveShopValues(settings, derived);
}

ShopSettings& shopSettings() {
  static ShopSettings settings;
  return settings;
}

DerivedShopValues& derivedShopValues() {
  static DerivedShopValues derived;
  return derived;
}

// Each byte is XORed with the key byte at position (i+1) mod 24 and written as two upper-case hex
// digits. The output is therefore twice the input length, and an empty password gives an empty
// string.
std::string scramblePassword(std::string_view password) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(password.size() * 2);
  for (size_t i = 0; i < password.size(); ++i) {
    const auto code = static_cast<unsigned char>(password[i] ^ PasswordKey[(i + 1) % PasswordKey.size()]);
    hex += digits[code >> 4];
    hex += digits[code & 0x0F];
  }
  return hex;
}

// Uses the same key positions as scramblePassword and accepts upper- or lower-case hex after
// trimming. An empty or odd-length text gives an empty password.
std::string unscramblePassword(std::string_view stored) {
  const std::string hex = trim(stored);
  if (hex.empty() || hex.size() % 2 != 0) return "";
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string plain;
  int previous = 0;
  for (size_t j = 0; j * 2 < hex.size(); ++j) {
    const int hi = digit(hex[2 * j]), lo = digit(hex[2 * j + 1]);
    const int value = hi < 0 || lo < 0 ? previous : hi * 16 + lo;
    previous = value;
    plain += static_cast<char>(value ^ static_cast<unsigned char>(PasswordKey[(j + 1) % PasswordKey.size()]));
  }
  return plain;
}

// Names are compared exactly, letter case included. Any control not listed gets None and is not
// checked.
SettingFieldCheck settingFieldCheck(std::string_view control) {
  static const char* amounts[] = {"edVKost1",    "edVKost2",    "edVKost3",     "edVKost4",
                                  "edVKost5",    "edVKost6",    "edfromRech1",  "edfromRech2",
                                  "edMaxVKost1", "edMaxVKost2", "edDisamount1", "edDisamount2",
                                  "edMinOrderValue"};
  static const char* numbers[] = {"edVatRate",   "edDiscount1", "edDiscount2", "edCurrency1",
                                  "edCurrency2", "edCurrency3", "edCurrency4", "edCurrency5"};
  static const char* sizes[] = {"edWidth1", "edWidth2", "edWidth3", "edHeight1", "edHeight2", "edHeight3"};
  auto in = [&](const auto& names) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return control == n; });
  };
  if (in(amounts)) return SettingFieldCheck::Amount;
  if (in(numbers)) return SettingFieldCheck::Number;
  if (in(sizes)) return SettingFieldCheck::Size;
  if (control == "edPayboxID") return SettingFieldCheck::PayboxUrl;
  return SettingFieldCheck::None;
}

// The result holds the text to put back into the control, whether focus must stay, and an optional
// message. A check that passes, or that does not apply, returns the text unchanged with focus
// free.
SettingFieldCheckResult checkSettingField(SettingFieldCheck check, std::string_view text) {
  SettingFieldCheckResult result{std::string(text), false, ""};
  // Sizes are checked even when empty; everything else only when filled.
  if (check == SettingFieldCheck::None) return result;
  if (check != SettingFieldCheck::Size && !isFilled(text)) return result;
  switch (check) {
    // Dots become commas, then the value is reformatted to two decimals. With a comma separator,
    // "3.5" becomes "3,50". Text that does not parse keeps focus and stays as typed.
    case SettingFieldCheck::Amount: {
      const std::string typed = withDecimalComma(text);
      if (const auto value = parseRegionalFloat(typed))
        result.text = formatFloat(*value, "0.00", regionalSettings().decimalSeparator);
      else
        result.keepFocus = true;
      break;
    }
    // The converted text is kept if it parses, so "19.6" comes back as "19,6"; no reformatting is
    // done.
    case SettingFieldCheck::Number: {
      const std::string typed = withDecimalComma(text);
      if (parseRegionalFloat(typed))
        result.text = typed;
      else
        result.keepFocus = true;
      break;
    }
    // Empty or non-integer text keeps focus unchanged. Values outside 16..640 are clamped and also
    // keep focus, so "10" becomes "16" and the user sees the correction.
    case SettingFieldCheck::Size: {
      const auto value = parseInt(text);
      if (!value) {
        result.keepFocus = true;
      } else if (*value < 16) {
        result.text = "16";
        result.keepFocus = true;
      } else if (*value > 640) {
        result.text = "640";
        result.keepFocus = true;
      }
      break;
    }
    // The text must contain "/QZ/" in any letter case. Otherwise a message is returned and focus
    // stays.
    case SettingFieldCheck::PayboxUrl:
      if (upperCase(text).find("/QZ/") == std::string::npos) {
        result.message = "Die Paybox URL ist ungültig.";
        result.keepFocus = true;
      }
      break;
    case SettingFieldCheck::None:
      break;
  }
  return result;
}

}  // namespace quarvel
