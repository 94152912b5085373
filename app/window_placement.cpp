/*
 * Converts window placement between value structs and the settings file's text keys. Rectangles
 * are written as four comma-separated integers, and each position is written under a plain key and
 * under a key tagged with the screen size. Reading decides the version and show state first, then
 * prefers the screen-size key over the plain one. A position is applied only when the stored
 * density matches the current one.
 */
#include "app/window_placement.h"

#include <cstdio>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"

namespace quarvel {

// 1 and any value not listed fall to normal.
ShowCmd showCmdFromStored(int value) {
  switch (value) {
    case 2:
    case 6:
    case 7:
      return ShowCmd::Minimized;
    case 3:
      return ShowCmd::Maximized;
    default:
      return ShowCmd::Normal;
  }
}

std::string formatPlacementRect(const PlacementRect& r) {
  char buf[64];
  // 64 bytes hold four signed ints with their commas; for example {10,20,810,620} gives
  // "10,20,810,620".
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  return buf;
}

PlacementRect parsePlacementRect(std::string_view text, const PlacementRect& defaults) {
  PlacementRect r = defaults;
  int* parts[] = {&r.left, &r.top, &r.right, &r.bottom};
  size_t start = 0;
  // Each pass takes the text up to the next comma: "10,20,x,5" sets left to 10 and top to 20, then
  // stops at "x", so right and bottom keep their defaults.
  for (int i = 0; i < 4 && start <= text.size(); ++i) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // Reading stops at the first part that is no number, as the platform's scanner does.
    const auto value = parseInt(part);
    // The parsed value is range-checked before narrowing, so a number outside int stops reading
    // just as a non-number does.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) break;
    *parts[i] = static_cast<int>(*value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return r;
}

std::string screenSizeKey(std::string_view key, int screenWidth, int screenHeight) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%dx%d)", screenWidth, screenHeight);
  return std::string(key) + buf;
}

void writeWindowPlacement(IniFile& ini, const std::string& section, const WindowPlacement& p, int screenWidth,
                          int screenHeight, bool closingDown) {
  // Version 0 is always written, and readWindowPlacement accepts any version that is not below 0.
  ini.writeInteger(section, "FormVersion", 0);
  ini.writeInteger(section, "Flags", p.flags);
  ini.writeInteger(section, "ShowCmd", static_cast<int>(p.showCmd));
  ini.writeInteger(section, "PixelsPerInch", p.pixelsPerInch);
  ini.writeString(section, "MinMaxPos", formatPlacementRect(p.minMaxPos));
  ini.writeString(section, "NormPos", formatPlacementRect(p.normalPos));
  ini.writeString(section, screenSizeKey("MinMaxPos", screenWidth, screenHeight), formatPlacementRect(p.minMaxPos));
  ini.writeString(section, screenSizeKey("NormPos", screenWidth, screenHeight), formatPlacementRect(p.normalPos));
  // "Visible" records only whether the save came from closing down.
  ini.writeString(section, "Visible", closingDown ? "True" : "False");
}

RestoredPlacement readWindowPlacement(const IniFile& ini, const std::string& section, const PlacementRect& current,
                                      int currentPixelsPerInch, int screenWidth, int screenHeight) {
  RestoredPlacement result;
  // A negative version rejects the whole section: neither a position nor a show state is applied.
  if (ini.readInteger(section, "FormVersion", 0) < 0) {
    result.versionAccepted = false;
    return result;
  }
  result.showCmd = showCmdFromStored(ini.readInteger(section, "ShowCmd", 1));
  // Positions saved at another screen density would put the window somewhere odd.
  if (ini.readInteger(section, "PixelsPerInch", currentPixelsPerInch) != currentPixelsPerInch) return result;
  const std::string sizedKey = screenSizeKey("NormPos", screenWidth, screenHeight);
  std::string stored;
  // On a 1024×768 screen "NormPos(1024x768)" wins over "NormPos", so each screen size keeps its
  // own position.
  if (ini.hasKey(section, sizedKey))
    stored = ini.readString(section, sizedKey, "");
  else if (ini.hasKey(section, "NormPos"))
    stored = ini.readString(section, "NormPos", "");
  else
    return result;
  const PlacementRect r = parsePlacementRect(trim(stored), current);
  // A rectangle whose left is not below its right, such as one of zero width, is not applied.
  if (r.left < r.right) result.normalPos = r;
  return result;
}

}  // namespace quarvel
