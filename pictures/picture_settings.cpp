#include "pictures/picture_settings.h"

#include <algorithm>
#include <string>

#include "core/numbers.h"
#include "core/stored_values.h"

namespace quarvel::pictures {

namespace {

constexpr std::string_view kSettingsSection = "TSettingsForm";

int readSide(const IniFile& ini, std::string_view control, int defaultValue, int fallback) {
  const std::string key = storedPropertyKey(control, "Text");
  if (!ini.hasKey(kSettingsSection, key)) return std::clamp(defaultValue, kMinBoxSide, kMaxBoxSide);
  const auto value = parseInt(decodeStoredText(ini.readString(kSettingsSection, key, "")));
  const long long side = value ? *value : fallback;
  return static_cast<int>(std::clamp<long long>(side, kMinBoxSide, kMaxBoxSide));
}

bool readCheck(const IniFile& ini, std::string_view control, bool defaultValue) {
  const auto value = decodeStoredBool(ini.readString(kSettingsSection, storedPropertyKey(control, "Checked"), ""));
  return value ? *value : defaultValue;
}

int readQuality(const IniFile& ini, std::string_view key, int defaultValue) {
  const auto value = parseInt(ini.readString(kQualitySection, key, ""));
  return static_cast<int>(std::clamp<long long>(value ? *value : defaultValue, 10, 100));
}

}  // namespace

PictureSettings readPictureSettings(const IniFile& ini) {
  PictureSettings s;
  s.medium = {readSide(ini, "edWidth1", 180, 180), readSide(ini, "edHeight1", 180, 180)};
  s.big = {readSide(ini, "edWidth2", 400, 300), readSide(ini, "edHeight2", 400, 300)};
  s.small = {readSide(ini, "edWidth3", 100, 100), readSide(ini, "edHeight3", 100, 100)};
  s.resize = readCheck(ini, "cbResize3", true);
  s.dontEnlarge = readCheck(ini, "cbDontenlarge3", false);
  s.keepGif = readCheck(ini, "cbGIF3", true);
  return s;
}

JpegQualities readJpegQualities(const IniFile& ini) {
  return {readQuality(ini, "JPEGQualitySmall", 90), readQuality(ini, "JPEGQualityMedium", 70),
          readQuality(ini, "JPEGQualityBig", 70)};
}

void writeJpegQualities(IniFile& ini, std::string_view section, const JpegQualities& q) {
  ini.writeInteger(section, "JPEGQualitySmall", q.small);
  ini.writeInteger(section, "JPEGQualityMedium", q.medium);
  ini.writeInteger(section, "JPEGQualityBig", q.big);
}

}  // namespace quarvel::pictures
