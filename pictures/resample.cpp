/*
 * Maps a picture onto a box. fitToBox decides from the box and the two switches whether to
 * resample and to what size, and fitPicture either returns the picture or calls resampleLanczos3.
 * The resampler first precomputes a weight table per axis with contributions. It then filters rows
 * into a float buffer, and columns from that buffer into bytes, so each channel is rounded only
 * once.
 */
#include "pictures/resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quarvel::pictures {

// Works for negatives too: -2.5 has floor -3 and fraction 0.5, and since -3 is odd the result is
// -2.
long long roundHalfEven(double x) {
  const double lower = std::floor(x);
  const double fraction = x - lower;
  long long result = static_cast<long long>(lower);
  if (fraction > 0.5 || (fraction == 0.5 && (result % 2 != 0))) ++result;
  return result;
}

double lanczos3(double x) {
  x = std::fabs(x);
  // The limit at 0 is 1, since the formula would divide zero by zero there.
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

FitResult fitToBox(int width, int height, int boxWidth, int boxHeight, FitOptions options) {
  boxWidth = std::clamp(boxWidth, kMinBoxSide, kMaxBoxSide);
  boxHeight = std::clamp(boxHeight, kMinBoxSide, kMaxBoxSide);
  // For example, 800 x 600 into a 180 x 180 box gives s = max(4.44, 3.33) = 4.44, so the result is
  // 180 x 135.
  const float s = std::max(static_cast<float>(width) / static_cast<float>(boxWidth),
                           static_cast<float>(height) / static_cast<float>(boxHeight));
  // With dontEnlarge on, a picture inside its box (s below 1) is kept as it is; an s of exactly 1
  // still resamples.
  if (!options.resize || (options.dontEnlarge && s < 1.0f)) return {false, width, height};
  const auto side = [s](int n) {
    // A very thin side is raised to 2: 3000 x 10 into 180 x 180 has s = 16.7, and 10 / 16.7 rounds
    // to 1, which becomes 2.
    return static_cast<int>(std::max<long long>(2, roundHalfEven(static_cast<double>(n) / static_cast<double>(s))));
  };
  return {true, side(width), side(height)};
}

RgbImage fitPicture(const RgbImage& picture, int boxWidth, int boxHeight, FitOptions options) {
  const FitResult fit = fitToBox(picture.width(), picture.height(), boxWidth, boxHeight, options);
  if (!fit.resample) return picture;
  return resampleLanczos3(picture, fit.width, fit.height);
}

namespace {

// For each target pixel the first source pixel and the weights of the source pixels
// from there, padded to the same count for every target pixel.
struct Contributions {
  int taps = 0;
  std::vector<int> first;
  std::vector<float> weights;  // target count x taps
};

Contributions contributions(int sourceSize, int targetSize) {
  const double scale = static_cast<double>(sourceSize) / targetSize;
  // When shrinking, the kernel is stretched by the scale so it also averages away detail;
  // enlarging keeps the plain width of 3.
  const double filterScale = std::max(scale, 1.0);
  const double support = 3.0 * filterScale;
  Contributions c;
  // For example, 800 source pixels to 180 gives support 13.3 and 2 x 14 + 1 = 29 taps; a source
  // smaller than that caps the count.
  c.taps = std::min(sourceSize, static_cast<int>(std::ceil(support)) * 2 + 1);
  c.first.resize(static_cast<std::size_t>(targetSize));
  c.weights.assign(static_cast<std::size_t>(targetSize) * c.taps, 0.0f);
  std::vector<double> w(static_cast<std::size_t>(c.taps) + 2);
  for (int x = 0; x < targetSize; ++x) {
    const double centre = (x + 0.5) * scale;
    // Adding 0.5 rounds the window ends to pixel centres; the window is then cut at both edges and
    // to the tap count.
    int lo = std::max(0, static_cast<int>(std::floor(centre - support + 0.5)));
    int hi = std::min(sourceSize, static_cast<int>(std::floor(centre + support + 0.5)));
    hi = std::min(hi, lo + c.taps);
    double sum = 0.0;
    for (int i = lo; i < hi; ++i) sum += w[i - lo] = lanczos3((i - centre + 0.5) / filterScale);
    // Keep the padded window inside the source.
    const int first = std::min(lo, sourceSize - c.taps);
    c.first[static_cast<std::size_t>(x)] = first;
    float* out = &c.weights[static_cast<std::size_t>(x) * c.taps];
    // Dividing by the sum makes the clipped window's weights add up to 1; a zero sum gives
    // all-zero weights.
    for (int i = lo; i < hi; ++i) out[i - first] = static_cast<float>(sum != 0.0 ? w[i - lo] / sum : 0.0);
  }
  return c;
}

inline std::uint8_t toByte(float v) {
  v += 0.5f;
  // Adding 0.5 turns truncation into rounding. The kernel's negative lobes can push values below 0
  // or above 255, and these are clamped.
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

}  // namespace

RgbImage resampleLanczos3(const RgbImage& picture, int width, int height) {
  checkPictureSize(width, height);
  if (picture.isEmpty()) throw PictureError("Ein leeres Bild kann nicht skaliert werden.");
  const int sourceWidth = picture.width(), sourceHeight = picture.height();
  const Contributions across = contributions(sourceWidth, width);
  const Contributions down = contributions(sourceHeight, height);

  // Horizontal pass into floats, so the vertical pass rounds only once.
  const std::size_t rowFloats = static_cast<std::size_t>(width) * 3;
  // Holds every source row after the horizontal pass, width x 3 floats per row, for the vertical
  // pass to combine.
  std::vector<float> between(rowFloats * sourceHeight);
  for (int y = 0; y < sourceHeight; ++y) {
    const std::uint8_t* in = picture.row(y);
    float* out = &between[rowFloats * y];
    for (int x = 0; x < width; ++x) {
      const float* w = &across.weights[static_cast<std::size_t>(x) * across.taps];
      const std::uint8_t* p = in + static_cast<std::size_t>(across.first[static_cast<std::size_t>(x)]) * 3;
      float r = 0, g = 0, b = 0;
      for (int k = 0; k < across.taps; ++k, p += 3) {
        r += w[k] * p[0];
        g += w[k] * p[1];
        b += w[k] * p[2];
      }
      out[3 * x] = r;
      out[3 * x + 1] = g;
      out[3 * x + 2] = b;
    }
  }

  RgbImage result(width, height);
  std::vector<float> sum(rowFloats);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* w = &down.weights[static_cast<std::size_t>(y) * down.taps];
    const int first = down.first[static_cast<std::size_t>(y)];
    for (int k = 0; k < down.taps; ++k) {
      const float weight = w[k];
      // Skips the padding weights, which are exactly zero.
      if (weight == 0.0f) continue;
      const float* in = &between[rowFloats * static_cast<std::size_t>(first + k)];
      for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += weight * in[i];
    }
    std::uint8_t* out = result.row(y);
    for (std::size_t i = 0; i < rowFloats; ++i) out[i] = toByte(sum[i]);
  }
  return result;
}

}  // namespace quarvel::pictures
