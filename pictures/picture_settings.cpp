/*
 * Turns the shop settings into the picture browsers' box sizes and fit switches, and reads and
 * writes the three JPEG qualities as whole numbers. readPictureSettings loads a ShopSettings from
 * the file and hands it to pictureSettingsFrom, while the quality functions use the file directly.
 */
#include "pictures/picture_settings.h"

#include <algorithm>
#include <string>

#include "core/numbers.h"

namespace quarvel::pictures {

namespace {

// Text that parseInt rejects gives the fallback, and the result is then clamped, so "5000" gives
// 2000 and "3" gives 10.
int side(const std::string& text, int fallback) {
  const auto value = parseInt(text);
  return static_cast<int>(std::clamp<long long>(value ? *value : fallback, kMinBoxSide, kMaxBoxSide));
}

// A missing key reads as empty text, which gives the default; "150" gives 100.
int readQuality(const IniFile& ini, std::string_view key, int defaultValue) {
  const auto value = parseInt(ini.readString(kQualitySection, key, ""));
  return static_cast<int>(std::clamp<long long>(value ? *value : defaultValue, 10, 100));
}

}  // namespace

PictureSettings pictureSettingsFrom(const ShopSettings& settings) {
  PictureSettings s;
  s.medium = {side(settings.edWidth1, 180), side(settings.edHeight1, 180)};
  s.big = {side(settings.edWidth2, 300), side(settings.edHeight2, 300)};
  s.small = {side(settings.edWidth3, 100), side(settings.edHeight3, 100)};
  s.resize = settings.cbResize3;
  s.dontEnlarge = settings.cbDontenlarge3;
  s.keepGif = settings.cbGIF3;
  return s;
}

PictureSettings readPictureSettings(const IniFile& ini) {
  ShopSettings settings;
  settings.load(ini);
  return pictureSettingsFrom(settings);
}

JpegQualities readJpegQualities(const IniFile& ini) {
  return {readQuality(ini, "JPEGQualitySmall", 90), readQuality(ini, "JPEGQualityMedium", 70),
          readQuality(ini, "JPEGQualityBig", 70)};
}

// Writes the values as given, without the clamping that reading applies.
void writeJpegQualities(IniFile& ini, std::string_view section, const JpegQualities& q) {
  ini.writeInteger(section, "JPEGQualitySmall", q.small);
  ini.writeInteger(section, "JPEGQualityMedium", q.medium);
  ini.writeInteger(section, "JPEGQualityBig", q.big);
}

}  // namespace quarvel::pictures
