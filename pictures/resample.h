// The fit rule of the picture slots and the Lanczos-3 resampler behind it.
#pragma once

#include "pictures/rgb_image.h"

namespace quarvel::pictures {

// Maximum box sides are limited to this range before use.
inline constexpr int kMinBoxSide = 10;
inline constexpr int kMaxBoxSide = 2000;

struct FitOptions {
  bool resize = true;        // cbResize3: scale pictures to the box
  bool dontEnlarge = false;  // cbDontenlarge3: never enlarge
};

struct FitResult {
  bool resample = false;  // false: the picture is taken over unchanged
  int width = 0;
  int height = 0;
};

// The side that overflows its box most decides the scale s (single precision);
// w / s and h / s are rounded with halves to even, and at least 2. A picture that
// already fits exactly is still resampled (to its own size).
FitResult fitToBox(int width, int height, int boxWidth, int boxHeight, FitOptions options);

// fitToBox applied: the resampled picture, or a copy.
RgbImage fitPicture(const RgbImage& picture, int boxWidth, int boxHeight, FitOptions options);

// Separable Lanczos-3 (support 3, widened by the scale when shrinking), window clipped
// at the edges and weights normalised, computed in single precision.
RgbImage resampleLanczos3(const RgbImage& picture, int width, int height);

// sin(pi x) / (pi x) * sin(pi x / 3) / (pi x / 3) for |x| < 3, else 0.
double lanczos3(double x);

// Rounding with halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long roundHalfEven(double x);

}  // namespace quarvel::pictures
