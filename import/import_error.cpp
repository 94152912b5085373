/*
 * Builds the German texts shown for import errors, in Windows-1252, including the message for a
 * file that cannot be opened or read.
 */
#include "import/import_error.h"

#include <cerrno>

#include "core/text.h"

namespace quarvel {

std::string de(std::string_view text) {
  // Logic sources may be compiled with Windows-1252 literals; then nothing is left to convert.
  constexpr bool literalsAreUtf8 = sizeof("\u00FC") == 3;
  if constexpr (literalsAreUtf8)
    return utf8ToCp1252(text);
  else
    return std::string(text);
}

std::string fileErrorMessage(const std::string& path, int errorNumber) {
  // The fallback for any error number not listed below.
  const char* reason = "Lesefehler";
  switch (errorNumber) {
    case ENOENT: reason = "Datei nicht gefunden"; break;
    case EACCES:
    case EPERM: reason = "Zugriff verweigert"; break;
    case EISDIR: reason = "Das ist ein Ordner, keine Datei"; break;
    case ENOTDIR: reason = "Pfad nicht gefunden"; break;
    case EMFILE:
    case ENFILE: reason = "Zu viele offene Dateien"; break;
    default: break;
  }
  return de("Die Datei ") + utf8ToCp1252(path) + de(" kann nicht gelesen werden: ") + de(reason) + ".";
}

}  // namespace quarvel
