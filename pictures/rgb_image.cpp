/*
 * Checks picture sizes against the limits and builds filled images. The constructor calls
 * checkPictureSize before allocating, so the size of any RgbImage made by it lies within the
 * limits.
 */
#include "pictures/rgb_image.h"

#include <algorithm>

#include "core/numbers.h"

namespace quarvel::pictures {

// Takes long long so that the product of two sides of up to 30000 cannot overflow, and so that
// unsigned sizes from the decoders arrive unchanged.
void checkPictureSize(long long width, long long height) {
  if (width <= 0 || height <= 0) throw PictureError("Das Bild hat keine Bildpunkte (Breite oder H\xF6he 0).");
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    throw PictureError("Das Bild ist mit " + formatInt(width) + " x " + formatInt(height) +
                       " Bildpunkten zu gro\xDF (h\xF6" "chstens " + formatInt(kMaxPictureSide) +
                       " Bildpunkte je Seite und " + formatInt(kMaxPicturePixels / 1'000'000) +
                       " Megapixel).");
}

RgbImage::RgbImage(int width, int height, Rgb fill) {
  checkPictureSize(width, height);
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<std::size_t>(width) * height * 3);
  // A grey fill, including the default black, is a single byte value and so fills in one pass.
  if (fill.r == fill.g && fill.g == fill.b) {
    std::fill(pixels_.begin(), pixels_.end(), fill.r);
  } else {
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
      pixels_[i] = fill.r;
      pixels_[i + 1] = fill.g;
      pixels_[i + 2] = fill.b;
    }
  }
}

}  // namespace quarvel::pictures
