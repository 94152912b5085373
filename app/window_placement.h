// Window placement in the settings file: the keys every window store writes
// ("FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", their
// screen-size twins "NormPos(1024x768)", "Visible") and the rules for reading them back.
// No Qt here: the Qt side (WindowStore) turns windows into these values and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace quarvel {

struct PlacementRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool operator==(const PlacementRect&) const = default;
};

// ShowCmd values as written; others read as: 5 and 9 normal, 6 and 7 minimized.
enum class ShowCmd { Normal = 1, Minimized = 2, Maximized = 3 };
ShowCmd showCmdFromStored(int value);

struct WindowPlacement {
  int flags = 0;
  ShowCmd showCmd = ShowCmd::Normal;
  int pixelsPerInch = 96;
  PlacementRect minMaxPos{-1, -1, -1, -1};  // minimized position, then maximized position
  PlacementRect normalPos;
};

// "%d,%d,%d,%d"
std::string formatPlacementRect(const PlacementRect& r);
// Reads up to four numbers; parts that are missing or no number keep `defaults`.
PlacementRect parsePlacementRect(std::string_view text, const PlacementRect& defaults);
// "NormPos" + "(1024x768)"
std::string screenSizeKey(std::string_view key, int screenWidth, int screenHeight);

// Writes all placement keys, both plain and screen-size forms. Throws std::runtime_error
// (German message) when the file cannot be written.
void writeWindowPlacement(IniFile& ini, const std::string& section, const WindowPlacement& placement,
                          int screenWidth, int screenHeight, bool closingDown);

struct RestoredPlacement {
  // False when "FormVersion" is below the store's version: nothing is applied at all.
  bool versionAccepted = true;
  // The normal rectangle to apply, when the stored density equals the current one, a
  // "NormPos" key exists and its left is less than its right.
  std::optional<PlacementRect> normalPos;
  ShowCmd showCmd = ShowCmd::Normal;
};

// `current` is the window's rectangle now (the default of missing "NormPos" parts).
RestoredPlacement readWindowPlacement(const IniFile& ini, const std::string& section, const PlacementRect& current,
                                      int currentPixelsPerInch, int screenWidth, int screenHeight);

}  // namespace quarvel
