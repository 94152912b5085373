// Loading picture files (JPEG, GIF, BMP, PNG, TIFF) into RgbImage. The format is
// told by the file's first bytes, not its extension. Every failure, a truncated or
// forged file included, is a PictureError with a German message; nothing aborts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pictures/rgb_image.h"

namespace quarvel::pictures {

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff };

PictureFormat detectPictureFormat(std::string_view bytes);

// The whole file; throws PictureError when it cannot be read or is empty.
std::string readPictureFileBytes(const std::string& path);

// Full-size picture, turned upright by its EXIF orientation (JPEG). Transparent
// parts are laid on white; of an animation or a multi-page file the first picture.
RgbImage decodePicture(std::string_view bytes);
RgbImage loadPictureFile(const std::string& path);

// Asked with the upright full size; answers the smallest width and height the caller
// still needs (0, 0 for the full size).
using NeededSize = std::function<std::pair<int, int>(int fullWidth, int fullHeight)>;

struct ReducedPicture {
  RgbImage image;      // at least the needed size, or full size
  int fullWidth = 0;   // upright size of the picture in the file
  int fullHeight = 0;
};

// Like decodePicture, but a JPEG is decoded at 1/2, 1/4 or 1/8 of its size when that
// still gives the needed size: much faster for photos that are scaled down anyway.
ReducedPicture decodePictureReduced(std::string_view bytes, const NeededSize& needed);

}  // namespace quarvel::pictures
