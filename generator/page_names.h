// File names of the generated pages and the meta lines in the head of HTML pages. Every
// page name is computed here, both where a page is written and where a link to it is
// written, so that links always find their pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/valid_name.h"

namespace quarvel {

struct ShopSettings;

inline constexpr const char* ApplicationTitle = "Quarvel Professional";

// MakeValidName of the text; when that is longer than `longNameLimit`, the numeric form
// prefix + "_" + groupCount (the Count of the current group) instead.
std::string PageBaseName(std::string_view text, std::string_view prefix, int longNameLimit, long long groupCount);

enum class Spaces { Replace, Keep };
// Characters that pages and scripts cannot carry in names become "_"; letter case stays.
std::string ReplaceSpecialChars(std::string_view text, Spaces spaces);

// Base name of an article's detail page: "d_" + number + "_" + name + Count, special
// characters replaced and accents dropped ("d_4711_Tee_grun17"); "d_" + Count when the
// name is longer than `longNameLimit`.
std::string DetailPageName(std::string_view itemNumber, std::string_view itemDescription, long long count,
                           int longNameLimit);

// Escaping for the page kind: XML entities in XML pages; in HTML pages only the German
// letters, "§" and "£", so that markup in catalogue texts reaches the page.
std::string EscapeText(std::string_view text, bool xmlMode);
void appendEscaped(std::string& out, std::string_view text, bool xmlMode);
// Whether appendEscaped would change `text`.
bool needsEscaping(std::string_view text, bool xmlMode);

// Puts the keywords line (when there are meta tags) and the generator line in front of
// the page's first "<title>" line, or at its top when it has none.
void DecorateHead(std::vector<std::string>& lines, std::string_view groupPath, const ShopSettings& settings);

}  // namespace quarvel
