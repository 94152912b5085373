// The DOS code pages of old Paradox tables, converted to the program's Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// 1252, 850 and 437.
bool isKnownCodePage(int codePage);
// Text in the given code page as Windows-1252; characters 1252 lacks (box drawing, Greek)
// become "?". 1252 and code pages this program does not know are taken as they are.
std::string codePageToCp1252(std::string_view text, int codePage);

}  // namespace quarvel
