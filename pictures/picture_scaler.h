// A picture file scaled into the medium and big JPEGs in one go, as the article picture
// browser would make them, for the command-line tool and batch work. One decode serves
// both sizes; a JPEG is decoded at a reduced DCT scale when that still leaves at least
// kReducedDecodeMargin times the target size for the Lanczos-3 pass.
#pragma once

#include <string>

#include "pictures/picture_settings.h"

namespace quarvel::pictures {

inline constexpr double kReducedDecodeMargin = 2.0;

struct ScaledPicture {
  std::string name;   // target file name (Windows-1252)
  std::string bytes;  // JPEG data, or the GIF file itself when kept
  int width = 0;
  int height = 0;
  bool keptGif = false;
};

struct ScaledPair {
  ScaledPicture medium;
  ScaledPicture big;
};

enum class DecodeMode { Reduced, Full };

// Throws PictureError (a German message, without the "Fehler beim Laden" prefix).
ScaledPair scalePictureFile(const std::string& path, const PictureSettings& settings, const JpegQualities& qualities,
                            DecodeMode mode = DecodeMode::Reduced);

// Big first, then medium, each replacing a file of the same name. Throws PictureError.
void writeScaledPair(const ScaledPair& pair, const std::string& mediumFolder, const std::string& bigFolder);

}  // namespace quarvel::pictures
