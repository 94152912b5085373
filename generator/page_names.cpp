/*
 * Builds page file names and escapes text for the page kind. PageBaseName and DetailPageName fall
 * back to a short numeric name when the long one exceeds the limit. DetailPageName also replaces
 * special characters and then maps each byte through a constant 256-entry table. appendEscaped
 * escapes in one copying pass, needsEscaping tests the same byte sets through a lookup table, and
 * DecorateHead inserts escaped meta lines into a page's line vector.
 */
#include "generator/page_names.h"

#include <array>

#include "catalogue/shop_settings.h"
#include "core/program_version.h"
#include "core/text.h"

namespace quarvel {

std::string PageBaseName(std::string_view text, std::string_view prefix, int longNameLimit, long long groupCount) {
  std::string name = MakeValidName(text);
  // The limit is checked against the cleaned name, and the fallback does not go through
  // MakeValidName. Example: prefix "P" and Count 42 give "P_42".
  if (static_cast<long long>(name.size()) > longNameLimit)
    name = std::string(prefix) + "_" + std::to_string(groupCount);
  return name;
}

std::string ReplaceSpecialChars(std::string_view text, Spaces spaces) {
  std::string out(text);
  for (char& c : out) {
    switch (static_cast<unsigned char>(c)) {
      case '"': case '\'': case '\\': case '/': case '^': case 0xB0 /* ° */: case '!': case 0xA7 /* § */:
      case '$': case '%': case '&': case '(': case ')': case '=': case '?': case '+': case '*': case '#':
      case '.': case ':': case ',': case ';': case '<': case '>': case '|':
        c = '_';
        break;
      case ' ':
        if (spaces == Spaces::Replace) c = '_';
        break;
      default:
        break;
    }
  }
  return out;
}

namespace {

// The character table of detail page names: accents dropped, punctuation to "_".
constexpr std::string_view kDetailFrom =
    " \xE4\xF6\xFC\xDF\xE1\xE9\xF3\xFA\xE0\xE8\xF2\xF9\xC4\xD6\xDC\xC1\xC9\xD3\xDA\xC0\xC8\xD2\xD9"
    ")(&%$\xA7\"+,-#.:/\\'";
constexpr std::string_view kDetailTo = "_aousaeouaeouAOUAEOUAEOU___________.:___";
static_assert(kDetailFrom.size() == kDetailTo.size());

// The table starts as the identity map, so only the bytes listed in kDetailFrom change; each one
// becomes the byte at the same position in kDetailTo.
constexpr std::array<unsigned char, 256> makeDetailTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  for (size_t i = 0; i < kDetailFrom.size(); ++i)
    t[static_cast<unsigned char>(kDetailFrom[i])] = static_cast<unsigned char>(kDetailTo[i]);
  return t;
}
constexpr auto kDetailTable = makeDetailTable();

}  // namespace

std::string DetailPageName(std::string_view itemNumber, std::string_view itemDescription, long long count,
                           int longNameLimit) {
  std::string raw = "d_";
  raw += itemNumber;
  raw += '_';
  raw += itemDescription;
  raw += std::to_string(count);
  raw = ReplaceSpecialChars(raw, Spaces::Replace);
  // ReplaceSpecialChars swaps byte for byte and keeps the length, so this checks the full raw
  // name. The fallback "d_" + Count leaves out both number and description.
  if (static_cast<long long>(raw.size()) > longNameLimit) raw = "d_" + std::to_string(count);
  // This runs on the fallback name too, and keeps the length, since each byte maps to exactly one
  // byte.
  for (char& c : raw) c = static_cast<char>(kDetailTable[static_cast<unsigned char>(c)]);
  return raw;
}

void appendEscaped(std::string& out, std::string_view text, bool xmlMode) {
  // One pass gives the same result as the replacements one after the other: no
  // replacement produces a character that a later one would replace again.
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!xmlMode) {
      // HTML replaces only bytes above 127.
      i = skipAscii(text, i);
      // Once the skip reaches the end, the remaining run from plain is appended after the loop.
      if (i >= text.size()) break;
    }
    const char* entity = nullptr;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (xmlMode) {
      switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default: continue;
      }
    } else {
      // 0xA3 is the smallest byte in the list below, so anything under it is passed over without
      // the switch.
      if (c < 0xA3) continue;
      switch (c) {
        case 0xE4: entity = "&auml;"; break;
        case 0xF6: entity = "&ouml;"; break;
        case 0xFC: entity = "&uuml;"; break;
        case 0xDF: entity = "&szlig;"; break;
        case 0xC4: entity = "&Auml;"; break;
        case 0xD6: entity = "&Ouml;"; break;
        case 0xDC: entity = "&Uuml;"; break;
        case 0xA7: entity = "&sect;"; break;
        case 0xA3: entity = "&pound;"; break;
        default: continue;
      }
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  // This copies the last plain run; when nothing was replaced, it is the whole text.
  out.append(text.substr(plain));
}

namespace {
// The characters appendEscaped replaces, per page kind (0: HTML, 1: XML).
constexpr std::array<std::array<bool, 256>, 2> kEscaped = [] {
  std::array<std::array<bool, 256>, 2> t{};
  // These must be the same bytes the switches in appendEscaped replace, or needsEscaping and
  // appendEscaped would disagree.
  for (unsigned char c : {0xE4, 0xF6, 0xFC, 0xDF, 0xC4, 0xD6, 0xDC, 0xA7, 0xA3}) t[0][c] = true;
  for (unsigned char c : {'&', '<', '>', '"', '\''}) t[1][c] = true;
  return t;
}();
}  // namespace

bool needsEscaping(std::string_view text, bool xmlMode) {
  const auto& escaped = kEscaped[xmlMode ? 1 : 0];
  // HTML escapes only bytes above 127.
  for (size_t i = xmlMode ? 0 : skipAscii(text, 0); i < text.size(); ++i)
    if (escaped[static_cast<unsigned char>(text[i])]) return true;
  return false;
}

std::string EscapeText(std::string_view text, bool xmlMode) {
  std::string out;
  out.reserve(text.size() + 16);
  appendEscaped(out, text, xmlMode);
  return out;
}

void DecorateHead(std::vector<std::string>& lines, std::string_view groupPath, const ShopSettings& settings) {
  size_t position = 0;
  // Only the first line containing "<title>", in any letter case, counts. With none, position
  // stays 0 and both lines go to the top.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lowerCase(lines[i]).find("<title>") != std::string::npos) {
      position = i;
      break;
    }
  }
  const std::string generator = std::string("<meta NAME=\"GENERATOR\" CONTENT=\"") + ApplicationTitle +
                                ", Version " + ProgramVersion + "\">";
  // HTML escaping leaves ASCII markup as it is. The keywords line is later inserted at the same
  // index, so it ends up above this generator line.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), EscapeText(generator, false));
  if (settings.memoMetaTags.empty()) return;
  std::string keywords = "<meta NAME=\"KEYWORDS\" CONTENT=\"";
  if (!groupPath.empty()) {
    keywords += groupPath;
    keywords += ", ";
  }
  // Example: group path "G", shop name "A", slogan "B" and meta tags "x" and "y" give CONTENT "G,
  // A - B,x, y,  Onlineshop, Shop".
  keywords += settings.edShopName + " - " + settings.edSlogan + ",";
  for (const auto& line : settings.memoMetaTags) keywords += line + ", ";
  keywords += " Onlineshop, Shop\">";
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), EscapeText(keywords, false));
}

}  // namespace quarvel
