// Searches in page text that ignore the letter case of ASCII tag names ("</TR>", "<p").
#pragma once

#include <cstddef>
#include <string_view>

namespace quarvel {

// Position of `needle` (lower-case ASCII) in `text`, letters compared without regard to
// case; npos when absent.
inline size_t findNoCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  if (text.size() < needle.size()) return std::string_view::npos;
  const char first = needle[0];
  const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 32) : first;
  for (size_t i = 0, last = text.size() - needle.size(); i <= last; ++i) {
    if (text[i] != first && text[i] != firstUpper) continue;
    size_t k = 1;
    for (; k < needle.size(); ++k) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != needle[k]) break;
    }
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace quarvel
