// JPEG compression into memory and decoding from memory (libjpeg-turbo).
#pragma once

#include <string>
#include <string_view>

#include "pictures/picture_loader.h"
#include "pictures/rgb_image.h"

namespace quarvel::pictures {

// Baseline JPEG at `quality` (limited to 0 ... 100). Throws PictureError.
std::string compressJpeg(const RgbImage& image, int quality);

// Full size, upright. Throws PictureError.
RgbImage decodeJpeg(std::string_view bytes);

// What a slot or the preview window shows for a quality: the compressed bytes and the
// picture decoded from them.
struct CompressedPicture {
  std::string bytes;
  RgbImage decoded;
};
CompressedPicture compressAndDecode(const RgbImage& image, int quality);

namespace detail {
ReducedPicture decodeJpegReduced(std::string_view bytes, const NeededSize& needed);
// EXIF orientation 1 ... 8 applied to a picture (others leave it as it is).
RgbImage applyOrientation(RgbImage image, int orientation);
// The orientation tag of an APP1 "Exif" segment; 1 when there is none or it is broken.
int exifOrientation(const unsigned char* data, std::size_t size);
}  // namespace detail

}  // namespace quarvel::pictures
