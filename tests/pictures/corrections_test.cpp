// The quick corrections against values computed by hand (HSL by an independent
// implementation, the convolutions by summing the kernels out).
#include <gtest/gtest.h>

#include "pictures/corrections.h"
#include "pictures/picture_fixtures.h"

namespace quarvel::pictures {
namespace {

// A 1 x 1 picture has no neighbours, so a correction's per-pixel result can be checked on its own.
RgbImage onePixel(Rgb c) { return RgbImage(1, 1, c); }

// Mid grey 128 is unchanged by both contrast corrections, and values move away from it or towards
// it: 100 gives 93 or 107, and 64 gives 51 or 77. Lighter adds 13 to both 100 and 0, and clamps
// 250 at 255.
TEST(Corrections, LightnessAndContrastPerPixel) {
  const struct {
    Rgb in;
    Rgb lighter, darker, moreContrast, lessContrast;
  } cases[] = {
      {{100, 100, 100}, {113, 113, 113}, {87, 87, 87}, {93, 93, 93}, {107, 107, 107}},
      {{200, 100, 50}, {208, 114, 67}, {180, 90, 45}, {199, 99, 50}, {201, 101, 50}},
      {{250, 250, 250}, {255, 255, 255}, {237, 237, 237}, {252, 252, 252}, {248, 248, 248}},
      {{10, 20, 200}, {11, 22, 224}, {9, 18, 176}, {9, 19, 188}, {11, 21, 212}},
      {{64, 64, 64}, {77, 77, 77}, {51, 51, 51}, {51, 51, 51}, {77, 77, 77}},
      {{128, 128, 128}, {141, 141, 141}, {115, 115, 115}, {128, 128, 128}, {128, 128, 128}},
      {{0, 0, 0}, {13, 13, 13}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const struct {
      Correction correction;
      Rgb expected;
    } items[] = {{Correction::Lighter, c.lighter},
                 {Correction::Darker, c.darker},
                 {Correction::MoreContrast, c.moreContrast},
                 {Correction::LessContrast, c.lessContrast}};
    for (const auto& item : items) {
      RgbImage p = onePixel(c.in);
      applyCorrection(p, item.correction, kArticleSharpenFactor);
      EXPECT_EQ(p.pixel(0, 0), item.expected)
          << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " correction " << int(item.correction);
    }
  }
}

TEST(Corrections, KernelCentres) {
  // Each commented divisor is the centre minus 12 for sharpening (38 - 12 = 26, 37 - 12 = 25) and
  // the centre plus 12 for smoothing (37 + 12 = 49).
  EXPECT_EQ(kernelCentre(kArticleSharpenFactor), 38);  // divisor 26
  EXPECT_EQ(kernelCentre(kSingleSharpenFactor), 37);   // 22.5 rounds to 22: divisor 25
  EXPECT_EQ(kernelCentre(kSmoothFactor), 37);          // smoothing divisor 49
}

// Builds a grey picture from rows of values. The width comes from the first row, so the rows must
// be non-empty and all the same length.
RgbImage grid(const std::vector<std::vector<int>>& values) {
  RgbImage p(static_cast<int>(values[0].size()), static_cast<int>(values.size()));
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const auto v = static_cast<std::uint8_t>(values[y][x]);
      p.setPixel(x, y, {v, v, v});
    }
  return p;
}

// Only the four corners (10, 130, 0, 30) keep their values. Edge pixels are filtered too, for
// example 50 becomes 42 when sharpening. Results are clamped, so 255 stays 255 when sharpening,
// and 200 rises to 245 or 246.
TEST(Corrections, ConvolutionsWithEdgesAndCornersKept) {
  const auto source = grid({{10, 50, 90, 130}, {20, 100, 200, 40}, {0, 60, 255, 30}});
  const struct {
    const char* name;
    Correction correction;
    int sharpenFactor;
    std::vector<std::vector<int>> expected;
  } cases[] = {
      {"sharpen, article browser", Correction::Sharpen, kArticleSharpenFactor,
       {{10, 42, 83, 130}, {15, 107, 245, 8}, {0, 38, 255, 30}}},
      {"sharpen, single browser", Correction::Sharpen, kSingleSharpenFactor,
       {{10, 41, 83, 130}, {14, 107, 246, 7}, {0, 37, 255, 30}}},
      {"smooth", Correction::Smooth, kArticleSharpenFactor, {{10, 54, 94, 130}, {23, 96, 176, 57}, {0, 72, 219, 30}}},
  };
  for (const auto& c : cases) {
    // Each case starts from an untouched copy, so no case sees another case's result.
    RgbImage p = source;
    applyCorrection(p, c.correction, c.sharpenFactor);
    EXPECT_EQ(p, grid(c.expected)) << c.name;
  }
}

TEST(Corrections, QuickCorrectionIsLighterThenContrastThenSharpen) {
  const RgbImage source = test::photoLike(24, 18);
  RgbImage quick = source;
  applyCorrection(quick, Correction::Quick, kArticleSharpenFactor);
  RgbImage steps = source;
  // These are the lightness and contrast amounts the quick correction has to match, applied in
  // this order.
  changeLightness(steps, 0.05);
  changeContrast(steps, 0.5);
  sharpen(steps, kArticleSharpenFactor);
  EXPECT_EQ(quick, steps);
  RgbImage otherOrder = source;
  // Sharpening first gives a different picture, so the test fixes the order of the steps, not just
  // which steps are taken.
  sharpen(otherOrder, kArticleSharpenFactor);
  changeLightness(otherOrder, 0.05);
  changeContrast(otherOrder, 0.5);
  EXPECT_NE(quick, otherOrder);
  EXPECT_EQ(quick.pixel(0, 0), steps.pixel(0, 0));
}

// The second Lighter works on the result of the first, 100 to 113 to 126, adding 13 each time.
TEST(Corrections, AppliedTwiceAccumulate) {
  RgbImage p = onePixel({100, 100, 100});
  applyCorrection(p, Correction::Lighter, kArticleSharpenFactor);
  applyCorrection(p, Correction::Lighter, kArticleSharpenFactor);
  EXPECT_EQ(p.pixel(0, 0), (Rgb{126, 126, 126}));
}

TEST(Corrections, TinyPicturesKeepTheirPixels) {
  // In a 1 x 1 or 2 x 2 picture every pixel is a corner.
  for (int side : {1, 2}) {
    // In pictures this small every pixel is a corner, so sharpening and smoothing must leave each
    // one as it was.
    const RgbImage source = test::photoLike(side, side);
    for (Correction c : {Correction::Sharpen, Correction::Smooth}) {
      RgbImage p = source;
      applyCorrection(p, c, kArticleSharpenFactor);
      EXPECT_EQ(p, source) << side;
    }
  }
}

}  // namespace
}  // namespace quarvel::pictures
