// The quick corrections of the picture slots, as pure functions on a picture.
#pragma once

#include "pictures/rgb_image.h"

namespace quarvel::pictures {

enum class Correction {
  Lighter,       // "&Heller": lightness +5
  Darker,        // "&Dunkler": lightness -5
  MoreContrast,  // "&erhöhen"
  LessContrast,  // "&verringern"
  Sharpen,       // "&Schärfen"
  Smooth,        // "&Weichzeichnen"
  Quick,         // "Schnellko&rrektur": lighter, more contrast, sharpen
};

// Sharpen strength of the article picture browser and of the single-picture browser.
inline constexpr int kArticleSharpenFactor = 8;
inline constexpr int kSingleSharpenFactor = 10;
inline constexpr int kSmoothFactor = 10;

// In HSL, L := L + delta (delta in 0 ... 1 units, +0.05 for "+5"), limited to 0 ... 1.
void changeLightness(RgbImage& picture, double delta);

// L := L + ((sin((L - 0.5) pi) + 1) / 2 - L) * amount, limited to 0 ... 1; amount 0.5
// raises the contrast, -0.5 lowers it.
void changeContrast(RgbImage& picture, double amount);

// Centre weight of the 3 x 3 kernels: round((100 - factor) / 4) + 15, halves to even
// (38 for factor 8, 37 for factor 10).
int kernelCentre(int factor);

// 3 x 3 kernel (-1 -2 -1 / -2 c -2 / -1 -2 -1) divided by c - 12. Edge pixels use
// their nearest neighbours inside; the four corner pixels keep their colours.
void sharpen(RgbImage& picture, int factor);

// 3 x 3 kernel (1 2 1 / 2 c 2 / 1 2 1) divided by c + 12; corners kept as in sharpen.
void smooth(RgbImage& picture, int factor);

// One menu item on a slot's buffer. `sharpenFactor` is the browser's.
void applyCorrection(RgbImage& picture, Correction correction, int sharpenFactor);

}  // namespace quarvel::pictures
