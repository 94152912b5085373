// Commands on the settings file of the program folder: read and change shop settings
// (by their control names, with the same checks and encodings as the settings window)
// and raw keys of any section.
#include <cstdio>
#include <stdexcept>

#include "catalogue/shop_settings.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/ini_file.h"
#include "core/numbers.h"
#include "core/stored_values.h"
#include "core/text.h"

namespace quarvel::cli {

namespace {

// "SECTION:KEY" addresses a raw key; anything else names a shop setting.
bool splitRawKey(const std::string& key, std::string& section, std::string& name) {
  // Only the first colon splits, so "A:B:C" gives section "A" and name "B:C"; a colon first or
  // last (":x", "x:") leaves the text to be treated as a shop setting name.
  const size_t colon = key.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == key.size()) return false;
  section = key.substr(0, colon);
  name = key.substr(colon + 1);
  return true;
}

// The settings file holds Windows-1252 text, so every value is converted to UTF-8 before it
// reaches the terminal.
void printText(const std::string& cp1252) { std::printf("%s\n", cp1252ToUtf8(cp1252).c_str()); }

void printSetting(const ShopSettings& s, const ShopSettingField& f, bool withName) {
  // With a name, each line shows the key as it is stored in the file, so list output names the
  // same keys that set accepts.
  const std::string prefix = withName ? storedPropertyKey(f.control, f.property) + "=" : "";
  std::visit(
      [&](auto member) {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::string ShopSettings::*>) {
          printText(prefix + s.*member);
        } else if constexpr (std::is_same_v<M, bool ShopSettings::*>) {
          printText(prefix + encodeStoredBool(s.*member));
        } else if constexpr (std::is_same_v<M, int ShopSettings::*>) {
          printText(prefix + std::to_string(s.*member));
        } else {
          // The remaining alternative is the list member; list output gives its line count and
          // then the lines indented by two spaces, while get prints the bare lines, so an empty
          // list prints nothing at all.
          if (withName) {
            printText(prefix + std::to_string((s.*member).size()) + " Zeilen");
            for (const auto& line : s.*member) printText("  " + line);
          } else {
            for (const auto& line : s.*member) printText(line);
          }
        }
      },
      f.member);
}

ShopSettings loadSettings() {
  ShopSettings s;
  // Each call builds a fresh IniFile, so the values are those on disk at that moment, decoded by
  // ShopSettings::load.
  s.load(IniFile(appFolders().SettingsFile));
  return s;
}

int getCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "Aufruf: quarvel-cli settings get SCHLÜSSEL\n");
    return 2;
  }
  std::string section, name;
  // Exit codes: 2 for wrong usage or an unknown setting name, 1 for a raw key that is absent, 0 on
  // success.
  if (splitRawKey(args[0], section, name)) {
    const IniFile ini(appFolders().SettingsFile);
    // readString cannot tell a missing key from an empty one, so presence is checked first; an
    // existing empty key prints an empty line.
    if (!ini.hasKey(section, name)) {
      std::fprintf(stderr, "Der Schlüssel %s ist in der Einstellungsdatei nicht vorhanden.\n", args[0].c_str());
      return 1;
    }
    // A raw value is printed as IniFile returns it (trimmed, one pair of quotes removed), with
    // none of the decoding that shop settings get.
    printText(ini.readString(section, name, ""));
    return 0;
  }
  const ShopSettingField* field = findShopSettingField(args[0]);
  if (!field) {
    std::fprintf(stderr, "Unbekannte Einstellung: %s (quarvel-cli settings list zeigt alle)\n", args[0].c_str());
    return 2;
  }
  printSetting(loadSettings(), *field, false);
  return 0;
}

int setShopSetting(const ShopSettingField& f, const std::vector<std::string>& utf8Values) {
  std::vector<std::string> values;
  // Values are converted to Windows-1252 before any check, so the checks and the stored text see
  // the file's encoding.
  for (const auto& v : utf8Values) values.push_back(utf8ToCp1252(v));
  const bool isList = std::holds_alternative<std::vector<std::string> ShopSettings::*>(f.member);
  // A list field accepts any number of values, including none; every other field needs exactly
  // one.
  if (!isList && values.size() != 1) {
    std::fprintf(stderr, "Die Einstellung %s erwartet genau einen Wert.\n", f.control);
    return 2;
  }
  IniFile ini(appFolders().SettingsFile);
  const std::string section = ShopSettingsSection;
  const std::string key = storedPropertyKey(f.control, f.property);
  // This must be read before the write below adds a key: an empty shop section means the file is
  // new, and its defaults are kept after the first successful write.
  const bool newFile = ini.keys(section).empty();
  const int result = std::visit(
      [&](auto member) -> int {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::string ShopSettings::*>) {
          // The checks of the settings window; a value it would refuse is refused here.
          const std::string typed = values[0];
          const SettingFieldCheckResult check = checkSettingField(settingFieldCheck(f.control), typed);
          // A value is refused only when the check keeps focus and leaves the text unchanged; a
          // check that corrects the text has its corrected text stored instead.
          if (check.keepFocus && check.text == typed) {
            const std::string why = check.message.empty() ? "" : " " + cp1252ToUtf8(check.message);
            std::fprintf(stderr, "Der Wert \"%s\" ist für %s ungültig.%s\n", utf8Values[0].c_str(), f.control,
                         why.c_str());
            return 1;
          }
          std::string stored = check.text;
          // The FTP password is stored scrambled, behind a "5A" prefix, and then encoded like any
          // other text.
          if (member == &ShopSettings::edFTPPasswd) stored = "5A" + scramblePassword(stored);
          ini.writeString(section, key, encodeStoredText(stored));
        } else if constexpr (std::is_same_v<M, bool ShopSettings::*>) {
          std::optional<bool> value = decodeStoredBool(values[0]);
          // Besides what decodeStoredBool accepts, "1"/"ja" give true and "0"/"nein" give false;
          // every form is written back in encodeStoredBool's form.
          if (!value && (values[0] == "1" || sameText(values[0], "ja"))) value = true;
          if (!value && (values[0] == "0" || sameText(values[0], "nein"))) value = false;
          if (!value) {
            std::fprintf(stderr, "Für %s ist True oder False erwartet, nicht \"%s\".\n", f.control,
                         utf8Values[0].c_str());
            return 1;
          }
          ini.writeString(section, key, encodeStoredBool(*value));
        } else if constexpr (std::is_same_v<M, int ShopSettings::*>) {
          const auto value = parseInt(values[0]);
          // The parsed value is range-checked before the cast, so "3000000000" is refused rather
          // than wrapped.
          if (!value || *value < INT32_MIN || *value > INT32_MAX) {
            std::fprintf(stderr, "Für %s ist eine ganze Zahl erwartet, nicht \"%s\".\n", key.c_str(),
                         utf8Values[0].c_str());
            return 1;
          }
          ini.writeInteger(section, key, static_cast<int>(*value));
        } else {
          // A list goes to its own section, named by storedListSection, rather than under a key of
          // the shop section.
          writeStoredList(ini, storedListSection(section, f.control, f.property), values);
        }
        return 0;
      },
      f.member);
  if (result == 0 && newFile) keepNewFileDefaults(ini);
  return result;
}

int setCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "Aufruf: quarvel-cli settings set SCHLÜSSEL [WERT...]\n");
    return 2;
  }
  // Every argument after the key is a value.
  const std::vector<std::string> values(args.begin() + 1, args.end());
  try {
    std::string section, name;
    if (splitRawKey(args[0], section, name)) {
      if (values.size() != 1) {
        std::fprintf(stderr, "Der Schlüssel %s erwartet genau einen Wert.\n", args[0].c_str());
        return 2;
      }
      // A raw key is written with only the charset conversion, no checks or encoding; because
      // reads trim and unquote, a value with enclosing spaces or quotes reads back differently.
      IniFile(appFolders().SettingsFile).writeString(section, name, utf8ToCp1252(values[0]));
      return 0;
    }
    const ShopSettingField* field = findShopSettingField(args[0]);
    if (!field) {
      std::fprintf(stderr, "Unbekannte Einstellung: %s (quarvel-cli settings list zeigt alle)\n", args[0].c_str());
      return 2;
    }
    return setShopSetting(*field, values);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
}

int listCommand() {
  const ShopSettings s = loadSettings();
  for (const auto& f : shopSettingFields()) printSetting(s, f, true);
  DerivedShopValues derived;
  // deriveShopValues takes the settings by non-const reference, so it gets a copy of the const
  // loaded settings.
  ShopSettings copy = s;
  deriveShopValues(copy, derived);
  printText("OrderScriptUrl=" + derived.OrderScriptUrl);
  return 0;
}

}  // namespace

void registerCommands_settings() {
  registerCommand(
      {"settings", "settings get|set|list [SCHLÜSSEL] [WERT...]",
       "liest oder ändert die Einstellungsdatei: Shop-Einstellungen nach Feldnamen (edShopName, cbShowVAT, "
       "memoPayments ...), sonst ABSCHNITT:SCHLÜSSEL",
       [](const std::vector<std::string>& args) {
         if (args.empty()) {
           std::fprintf(stderr, "Aufruf: quarvel-cli settings get|set|list [SCHLÜSSEL] [WERT...]\n");
           return 2;
         }
         // The first argument picks the subcommand and the rest is handed on; list ignores any
         // further arguments.
         const std::vector<std::string> rest(args.begin() + 1, args.end());
         if (args[0] == "get") return getCommand(rest);
         if (args[0] == "set") return setCommand(rest);
         if (args[0] == "list") return listCommand();
         std::fprintf(stderr, "Unbekannter Unterbefehl: %s (get, set oder list)\n", args[0].c_str());
         return 2;
       }});
}

}  // namespace quarvel::cli
