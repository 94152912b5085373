// Windows-1252 text: the program's text type in logic is std::string holding 1252 bytes.
// Conversion to UTF-8 happens only at the SQLite border (and to QString in windows).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// Windows-1252 bytes to UTF-8. The five bytes 1252 leaves undefined map to the C1
// controls of the same value, so nothing is lost on a round trip.
std::string cp1252ToUtf8(std::string_view text);
// The same into a buffer the caller keeps, for conversions in a loop.
void cp1252ToUtf8(std::string_view text, std::string& out);
// Index of the first byte at or after `from` above 127, text.size() when there is none.
// Plain ASCII is passed eight bytes at a time: escaping and conversion call this for every
// text of every page.
inline size_t skipAscii(std::string_view text, size_t from) {
  for (uint64_t word; from + 8 <= text.size(); from += 8) {
    std::memcpy(&word, text.data() + from, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80) ++from;
  return from;
}
// UTF-8 to Windows-1252. Characters 1252 cannot hold and invalid UTF-8 become "?".
std::string utf8ToCp1252(std::string_view text);
// The same into `out`, whose buffer is used again (table scans convert text after text).
void utf8ToCp1252Into(std::string_view text, std::string& out);
// Unicode code point of one 1252 byte.
char32_t cp1252ToCodePoint(unsigned char byte);
// 1252 byte of a code point, or '?' when 1252 has none.
char codePointToCp1252(char32_t codePoint);

// Case mapping for ASCII and the accented letters of 1252 (ß has no upper case).
char upperChar(char c);
char lowerChar(char c);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
// Comparison without regard to case: <0, 0 or >0.
int compareTextIgnoreCase(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);

// A value counts as filled when it compares greater than "!" byte by byte.
bool isFilled(std::string_view text);

// Leading and trailing blanks and control characters removed.
std::string trim(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> splitLines(std::string_view text);  // CR LF, LF or CR
std::string joinLines(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n");

}  // namespace quarvel
