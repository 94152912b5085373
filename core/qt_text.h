// Conversion between logic text (Windows-1252 bytes) and QString, for windows and Qt code.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quarvel {

QString toQString(std::string_view cp1252);
// Characters Windows-1252 cannot hold become "?".
std::string fromQString(const QString& text);

}  // namespace quarvel
