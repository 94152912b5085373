/*
 * Converts Windows-1252 text to UTF-8 and code points and back, maps case, compares without case
 * and offers small string helpers. One 32-entry table for bytes 0x80..0x9F serves both directions:
 * cp1252ToCodePoint indexes it and codePointToCp1252 searches it, so every 1252 byte survives a
 * trip to UTF-8 and back. upperChar, upperCase and the comparisons read a 256-entry table built at
 * compile time from upperOf, while lowerChar keeps its own mapping. Trimming treats every byte up
 * to 0x20 as blank.
 */
#include "core/text.h"

#include <array>

namespace quarvel {

namespace {

// Code points of 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only one- to three-byte forms are written, which is enough because every code point from
// cp1252ToCodePoint is below 0x10000; for example, 0x20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The byte is compared unsigned, so tab, CR, LF and other controls count as blank, but bytes from
// 0x80 up never do.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

char32_t cp1252ToCodePoint(unsigned char byte) {
  // Only 0x80..0x9F differ: 0x80 gives 0x20AC, while 0xE4 stays 0xE4.
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

char codePointToCp1252(char32_t cp) {
  // A code point in 0x80..0x9F falls through to the table search, where the undefined bytes stand
  // with their own values, so 0x81 maps back to byte 0x81.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

void cp1252ToUtf8(std::string_view text, std::string& out) {
  out.clear();
  // The extra eighth is headroom, since each non-ASCII byte grows to two or three bytes.
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Runs of ASCII in one piece.
    size_t end = i;
    while (end < n && static_cast<unsigned char>(text[end]) < 0x80) ++end;
    out.append(text.data() + i, end - i);
    if (end == n) break;
    // Each pass handles one non-ASCII byte, after which the ASCII scan resumes behind it.
    appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(text[end])));
    i = end + 1;
  }
}

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  cp1252ToUtf8(text, out);
  return out;
}

std::string utf8ToCp1252(std::string_view text) {
  std::string out;
  utf8ToCp1252Into(text, out);
  return out;
}

void utf8ToCp1252Into(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // Runs of ASCII are taken as they are, in one piece (table scans read a lot of text).
      const size_t end = skipAscii(text, i + 1);
      out.append(text.data() + i, end - i);
      i = end;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // A continuation byte (10xxxxxx), or a byte from 0xF8 up, cannot begin a sequence.
      out += '?';
      ++i;
      continue;
    }
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the text counts as invalid.
      if (i + k >= n) {
        valid = false;
        break;
      }
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!valid) {
      out += '?';
      // Only the lead byte is consumed, so the bytes after it are read again on their own, and
      // each stray continuation byte gives another '?'.
      ++i;
      continue;
    }
    // C3 A4 gives 0xE4, which is the byte 0xE4; four-byte sequences give code points above 0xFFFF,
    // and these become '?'.
    out += codePointToCp1252(cp);
    i += extra + 1;
  }
}

namespace {
constexpr char upperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // Small letters in this range sit 32 above their capitals; 0xF7 is excluded and 0xDF lies below
  // the range, so both stay as they are.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    // Subtracting 32 from 0xFF would give 0xDF, so this letter gets its capital from the
    // 0x80..0x9F block instead.
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return static_cast<char>(c);
  }
}

// Case-insensitive comparisons run for every tag a build passes over: one look-up each.
constexpr std::array<char, 256> kUpperTable = [] {
  // The table is filled at compile time, so upperChar costs one indexed read.
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = upperOf(static_cast<unsigned char>(i));
  return t;
}();
}  // namespace

char upperChar(char ch) { return kUpperTable[static_cast<unsigned char>(ch)]; }

char lowerChar(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // Mirrors upperOf: 0xC0..0xDE except 0xD7 move up by 32, plus the four explicit pairs.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return ch;
  }
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperChar(c);
  return out;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerChar(c);
  return out;
}

int compareTextIgnoreCase(std::string_view a, std::string_view b) {
  // Bytes are compared unsigned after upper-casing, so accented letters sort after ASCII; when one
  // text is a prefix of the other, the shorter is smaller, so "ab" < "ABC".
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(upperChar(a[i]));
    const unsigned char y = static_cast<unsigned char>(upperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool sameText(std::string_view a, std::string_view b) {
  // The length check first rejects texts of different length without scanning them.
  return a.size() == b.size() && compareTextIgnoreCase(a, b) == 0;
}

// The bytes are compared unsigned: "", " x" and "!" are not filled, while "!a" and "A" are.
bool isFilled(std::string_view text) { return text > std::string_view("!"); }

std::string trimLeft(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && isBlank(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string trimRight(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && isBlank(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

// The right side goes first so that trimLeft works on the shorter text; each step makes a copy.
std::string trim(std::string_view text) { return trimLeft(trimRight(text)); }

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps at the end, so a prefix longer than the text simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t pos = 0;
  while (true) {
    // Matches are found left to right without overlap, so replacing "aa" in "aaa" with "b" gives
    // "ba".
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR followed by LF is one line end, so "a\r\nb" gives two lines, not three.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A final line end adds no empty line: "a\n" gives {"a"}, "a\n\n" gives {"a", ""}, and "" gives
  // no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // lineEnd goes only between lines, so joining the result of splitLines drops a trailing line
    // end.
    if (i) out.append(lineEnd);
    out.append(lines[i]);
  }
  return out;
}

}  // namespace quarvel
