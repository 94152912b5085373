// The picture settings as the browsers read them from the settings file: the maximum
// boxes and import options of the settings page "Bild Import" (section TSettingsForm)
// and the stored JPEG qualities (section TImageBrowser1).
#pragma once

#include <string_view>

#include "catalogue/shop_settings.h"
#include "core/ini_file.h"
#include "pictures/resample.h"

namespace quarvel::pictures {

struct PictureBox {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureBox&, const PictureBox&) = default;
};

struct PictureSettings {
  PictureBox medium{180, 180};  // edWidth1, edHeight1
  PictureBox big{400, 400};     // edWidth2, edHeight2
  PictureBox small{100, 100};   // edWidth3, edHeight3 (read, not used by the pipeline)
  bool resize = true;           // cbResize3
  bool dontEnlarge = false;     // cbDontenlarge3
  bool keepGif = true;          // cbGIF3

  FitOptions fitOptions() const { return {resize, dontEnlarge}; }
};

// From the settings as the settings window holds them: a size text that is no whole
// number gives the fallback (180 for the medium box, 300 for the big one, 100 for the
// small one). Every side is limited to 10 ... 2000.
PictureSettings pictureSettingsFrom(const ShopSettings& settings);
// The same, read from the settings file (a missing key gives the default).
PictureSettings readPictureSettings(const IniFile& settingsFile);

struct JpegQualities {
  int small = 90;
  int medium = 70;
  int big = 70;
  friend bool operator==(const JpegQualities&, const JpegQualities&) = default;
};

inline constexpr std::string_view kQualitySection = "TImageBrowser1";
inline constexpr std::string_view kArticleBrowserSection = "TImageBrowser2";

// From section TImageBrowser1; no whole number gives the default, values below 10 are
// raised to 10 and values above 100 lowered to 100.
JpegQualities readJpegQualities(const IniFile& settingsFile);
// Throws std::runtime_error with a German message when the file cannot be written.
void writeJpegQualities(IniFile& settingsFile, std::string_view section, const JpegQualities& qualities);

}  // namespace quarvel::pictures
