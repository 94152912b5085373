/*
 * Converts between Windows-1252 byte strings and QString one character at a time. Each byte
 * becomes exactly one UTF-16 unit through the shared code point table, and each unit goes back
 * through its reverse, with a surrogate pair giving a single '?'.
 */
#include "core/qt_text.h"

#include "core/text.h"

namespace quarvel {

QString toQString(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  for (unsigned char c : cp1252) out.append(QChar(static_cast<char16_t>(cp1252ToCodePoint(c))));
  return out;
}

std::string fromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      out += '?';
      ++i;
      continue;
    }
    out += codePointToCp1252(ch.unicode());
  }
  return out;
}

}  // namespace quarvel
