/*
 * Implements the picture corrections on RgbImage. Lightness and contrast work through a per-pixel
 * round trip to HSL and back. Sharpen and smooth convolve with a 3 x 3 kernel whose centre weight
 * is derived from a factor. applyCorrection maps each menu choice to these functions. The quick
 * correction runs lighter, more contrast and sharpen, in that order, on the same buffer.
 */
#include "pictures/corrections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "pictures/resample.h"

namespace quarvel::pictures {

namespace {

struct Hsl {
  double h, s, l;
};

// Hue, saturation and lightness all lie in 0 ... 1; pure red gives h 0, s 1, l 0.5.
Hsl toHsl(Rgb c) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  const double l = (high + low) / 2.0;
  if (high == low) return {0.0, 0.0, l};
  const double d = high - low;
  const double s = l > 0.5 ? d / (2.0 - high - low) : d / (high + low);
  double h;
  // Adding 6 wraps a negative hue, for example when blue exceeds green at a red maximum.
  if (high == r) h = (g - b) / d + (g < b ? 6.0 : 0.0);
  else if (high == g) h = (b - r) / d + 2.0;
  else h = (r - g) / d + 4.0;
  return {h / 6.0, s, l};
}

double hueToChannel(double p, double q, double t) {
  // The ±1/3 offsets from fromHsl are wrapped back into 0 ... 1 here.
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

std::uint8_t channelByte(double v) {
  // Rounds to the nearest byte and clamps, so slight floating-point overshoot cannot wrap around.
  return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

Rgb fromHsl(Hsl c) {
  // With zero saturation all three channels equal the lightness.
  if (c.s == 0.0) {
    const std::uint8_t v = channelByte(c.l);
    return {v, v, v};
  }
  const double q = c.l < 0.5 ? c.l * (1.0 + c.s) : c.l + c.s - c.l * c.s;
  const double p = 2.0 * c.l - q;
  return {channelByte(hueToChannel(p, q, c.h + 1.0 / 3.0)), channelByte(hueToChannel(p, q, c.h)),
          channelByte(hueToChannel(p, q, c.h - 1.0 / 3.0))};
}

template <typename Change>
void changeEachLightness(RgbImage& picture, Change change) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      Hsl c = toHsl(picture.pixel(x, y));
      // L is clamped before conversion, so deltas at the ends of the range saturate instead of
      // wrapping.
      c.l = std::clamp(change(c.l), 0.0, 1.0);
      picture.setPixel(x, y, fromHsl(c));
    }
  }
}

// Convolution with a symmetric 3 x 3 kernel (corner weight, edge weight, centre).
void convolve(RgbImage& picture, int corner, int edge, int centre, int divisor) {
  // An empty picture or a non-positive divisor leaves the picture unchanged.
  if (picture.isEmpty() || divisor <= 0) return;
  const int w = picture.width(), h = picture.height();
  // The corners are saved first and written back at the end.
  const std::array<Rgb, 4> corners = {picture.pixel(0, 0), picture.pixel(w - 1, 0), picture.pixel(0, h - 1),
                                      picture.pixel(w - 1, h - 1)};
  // The copy makes every output pixel read original neighbours rather than pixels that were
  // already changed.
  const RgbImage source = picture;
  const int kernel[3][3] = {{corner, edge, corner}, {edge, centre, edge}, {corner, edge, corner}};
  for (int y = 0; y < h; ++y) {
    // At the top and bottom, the row index is clamped so the missing neighbour repeats the edge
    // row; columns are clamped the same way.
    const std::uint8_t* rows[3] = {source.row(std::max(y - 1, 0)), source.row(y), source.row(std::min(y + 1, h - 1))};
    std::uint8_t* out = picture.row(y);
    for (int x = 0; x < w; ++x) {
      const int columns[3] = {std::max(x - 1, 0) * 3, x * 3, std::min(x + 1, w - 1) * 3};
      for (int channel = 0; channel < 3; ++channel) {
        int sum = 0;
        for (int ky = 0; ky < 3; ++ky)
          for (int kx = 0; kx < 3; ++kx) sum += kernel[ky][kx] * rows[ky][columns[kx] + channel];
        // Nearest integer, halves up; the clamp catches the overshoot of sharpening.
        const int value = sum <= 0 ? 0 : (2 * sum + divisor) / (2 * divisor);
        // For example, sum 75 with divisor 26 gives (150 + 26) / 52 = 3.
        out[3 * x + channel] = static_cast<std::uint8_t>(std::min(value, 255));
      }
    }
  }
  picture.setPixel(0, 0, corners[0]);
  picture.setPixel(w - 1, 0, corners[1]);
  picture.setPixel(0, h - 1, corners[2]);
  picture.setPixel(w - 1, h - 1, corners[3]);
}

}  // namespace

void changeLightness(RgbImage& picture, double delta) {
  changeEachLightness(picture, [delta](double l) { return l + delta; });
}

void changeContrast(RgbImage& picture, double amount) {
  changeEachLightness(picture, [amount](double l) {
    // L = 0.5 stays put. With amount 0.5, L = 0.25 moves to 0.25 + (0.146 - 0.25) * 0.5 ≈ 0.198,
    // away from the middle.
    return l + (((std::sin((l - 0.5) * std::numbers::pi) + 1.0) / 2.0) - l) * amount;
  });
}

// Factor 8: (100 - 8) / 4 = 23, and 23 + 15 = 38.
int kernelCentre(int factor) { return static_cast<int>(roundHalfEven((100 - factor) / 4.0)) + 15; }

void sharpen(RgbImage& picture, int factor) {
  const int c = kernelCentre(factor);
  // The outer weights sum to -12, so dividing by c - 12 leaves flat areas unchanged; factor 8
  // gives centre 38 and divisor 26.
  convolve(picture, -1, -2, c, c - 12);
}

void smooth(RgbImage& picture, int factor) {
  const int c = kernelCentre(factor);
  // The outer weights sum to +12, so c + 12 is the kernel's total weight and flat areas keep their
  // value.
  convolve(picture, 1, 2, c, c + 12);
}

void applyCorrection(RgbImage& picture, Correction correction, int sharpenFactor) {
  switch (correction) {
    case Correction::Lighter: changeLightness(picture, 0.05); break;
    case Correction::Darker: changeLightness(picture, -0.05); break;
    case Correction::MoreContrast: changeContrast(picture, 0.5); break;
    case Correction::LessContrast: changeContrast(picture, -0.5); break;
    case Correction::Sharpen: sharpen(picture, sharpenFactor); break;
    // Smoothing always uses kSmoothFactor and ignores the browser's factor.
    case Correction::Smooth: smooth(picture, kSmoothFactor); break;
    case Correction::Quick:
      changeLightness(picture, 0.05);
      changeContrast(picture, 0.5);
      sharpen(picture, sharpenFactor);
      break;
  }
}

}  // namespace quarvel::pictures
