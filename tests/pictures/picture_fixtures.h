// Picture files for the tests, written through the image libraries themselves (BMP by
// hand: its header is the fixture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/rgb_image.h"

namespace quarvel::pictures::test {

// A picture with a distinct colour in each quarter (red, green, blue, white from the
// top left clockwise... see the .cpp), large blocks so JPEG keeps them recognisable.
RgbImage quarters(int width, int height);
// Smooth gradients plus fine detail, like a photo.
RgbImage photoLike(int width, int height, unsigned seed = 1);

enum class JpegKind { Rgb, Grey, Cmyk, AdobeCmyk };
// `orientation` other than 0 adds an APP1 Exif segment with that orientation tag.
std::string jpegFile(const RgbImage& picture, JpegKind kind = JpegKind::Rgb, int quality = 95, int orientation = 0);

struct PngSpec {
  int width = 0, height = 0;
  int colorType = 2;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;   // packed rows as libpng expects them
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> paletteAlpha;  // tRNS for palette pictures
};
std::string pngFile(const PngSpec& spec);

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indexes;
  int transparentIndex = -1;
  bool interlaced = false;
};
std::string gifFile(int screenWidth, int screenHeight, const std::vector<Rgb>& palette,
                    const std::vector<GifFrame>& frames);

// 8 or 16 bits per channel RGB; `pages` copies of the picture (page n darkened by n*50).
std::string tiffFile(const std::string& path, const RgbImage& picture, int bitsPerSample = 8, int pages = 1);

// 24-bit BI_RGB bottom-up (or top-down), or 8-bit with a palette of the picture's
// distinct colours (at most 256).
std::string bmpFile(const RgbImage& picture, int bits = 24, bool topDown = false);

// Mean difference measure: peak signal to noise ratio in dB (infinity when equal).
double psnr(const RgbImage& a, const RgbImage& b);
int maxDifference(const RgbImage& a, const RgbImage& b);

}  // namespace quarvel::pictures::test
