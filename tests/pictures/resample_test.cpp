// The fit rule and the Lanczos-3 resampler.
#include <gtest/gtest.h>

#include <cmath>

#include "pictures/picture_fixtures.h"
#include "pictures/resample.h"

namespace quarvel::pictures {
namespace {

// Each row is traced through fitToBox. For the tall case, 1200 / 400 = 3 is the larger ratio, so
// the width becomes 300 / 3 = 100. The two option values are the resize switch and dontEnlarge, as
// the case names show.
TEST(FitRule, Cases) {
  const struct {
    const char* name;
    int width, height, boxWidth, boxHeight;
    FitOptions options;
    FitResult expected;
  } cases[] = {
      {"wide picture, width decides", 1000, 500, 180, 180, {}, {true, 180, 90}},
      {"tall picture, height decides", 300, 1200, 400, 400, {}, {true, 100, 400}},
      {"small picture is enlarged", 100, 50, 180, 180, {}, {true, 180, 90}},
      {"small picture kept with dontEnlarge", 100, 50, 180, 180, {true, true}, {false, 100, 50}},
      {"dontEnlarge still shrinks", 1000, 500, 180, 180, {true, true}, {true, 180, 90}},
      {"resize off keeps any size", 1000, 500, 180, 180, {false, false}, {false, 1000, 500}},
      {"exact fit is still resampled", 180, 120, 180, 180, {true, true}, {true, 180, 120}},
      {"half rounds down to even (45 / 2 = 22.5)", 320, 45, 160, 160, {}, {true, 160, 22}},
      {"half rounds up to even (47 / 2 = 23.5)", 320, 47, 160, 160, {}, {true, 160, 24}},
      {"half to even gives 0, raised to 2 (1 / 2)", 320, 1, 160, 160, {}, {true, 160, 2}},
      {"at least 2 pixels", 5000, 1, 180, 180, {}, {true, 180, 2}},
      {"one pixel enlarged to the box", 1, 1, 180, 180, {}, {true, 180, 180}},
      {"box below 10 counts as 10", 100, 100, 5, 5, {}, {true, 10, 10}},
      {"box above 2000 counts as 2000", 6000, 3000, 9000, 9000, {}, {true, 2000, 1000}},
  };
  for (const auto& c : cases) {
    // The case name goes into every failure message, so a failing row can be found without a
    // debugger.
    const FitResult r = fitToBox(c.width, c.height, c.boxWidth, c.boxHeight, c.options);
    EXPECT_EQ(r.resample, c.expected.resample) << c.name;
    EXPECT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_EQ(r.height, c.expected.height) << c.name;
  }
}

TEST(FitRule, HalfEvenRoundingOfTheTargetSide) {
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(40.5), 40);
  EXPECT_EQ(roundHalfEven(40.50001), 41);
  // Values just above a half round up, exact halves go to the even neighbour, and -0.5 goes to 0,
  // not -1.
  EXPECT_EQ(roundHalfEven(-0.5), 0);
  // 300 x 133 into 200: s = 1.5, 133 / 1.5 = 88.67 -> 89.
  EXPECT_EQ(fitToBox(300, 133, 200, 200, {}).height, 89);
}

TEST(Lanczos3, ConstantPictureStaysConstant) {
  const RgbImage grey(37, 23, {77, 140, 201});
  // The list covers shrinking, the unchanged size, enlarging and the smallest target, 2 x 2.
  // Because the weights are normalised, a flat colour must come out exactly flat in every case.
  for (auto [w, h] : {std::pair{10, 6}, std::pair{37, 23}, std::pair{100, 71}, std::pair{2, 2}}) {
    const RgbImage r = resampleLanczos3(grey, w, h);
    ASSERT_EQ(r.width(), w);
    ASSERT_EQ(r.height(), h);
    EXPECT_EQ(r, RgbImage(w, h, {77, 140, 201})) << w << "x" << h;
  }
}

TEST(Lanczos3, SameSizeGivesTheSamePicture) {
  // At scale 1 the kernel is sampled at whole-pixel offsets, where it is 1 at zero and 0
  // elsewhere, so the result must equal the source bit for bit.
  const RgbImage p = test::photoLike(53, 41);
  EXPECT_EQ(resampleLanczos3(p, 53, 41), p);
}

TEST(Lanczos3, SmallCasesComputedByHand) {
  // 4 -> 2: scale 2, support 6, every target pixel weighs all four source pixels with
  // L(-0.25), L(0.25), L(0.75), L(1.25) = 0.89007, 0.89007, 0.27019, -0.13287:
  // 255 * (0.27019 - 0.13287) / 1.91745 = 18.26.
  RgbImage step(4, 1);
  step.setPixel(2, 0, {255, 255, 255});
  step.setPixel(3, 0, {255, 255, 255});
  const RgbImage shrunk = resampleLanczos3(step, 2, 1);
  EXPECT_EQ(shrunk.pixel(0, 0).r, 18);
  // By symmetry the second pixel gets the mirrored weights: 255 * 1.78014 / 1.91745 = 236.74,
  // which rounds to 237, that is 255 - 18.
  EXPECT_EQ(shrunk.pixel(1, 0).g, 237);

  // 2 -> 4: centres 0.25, 0.75, 1.25, 1.75; the negative lobe overshoots and is clipped:
  // -44.7, 59.4, 195.6, 299.7.
  RgbImage edge(1, 2);
  edge.setPixel(0, 1, {255, 255, 255});
  const RgbImage grown = resampleLanczos3(edge, 1, 4);
  const int expected[] = {0, 59, 196, 255};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(grown.pixel(0, y).b, expected[y]) << y;
}

// Independent reference: the two-dimensional sum of kernel products, in double.
RgbImage referenceLanczos3(const RgbImage& in, int width, int height) {
  RgbImage out(width, height);
  // sx and sy are source pixels per target pixel. fx and fy stretch the kernel only when
  // shrinking, so for 160 -> 45 the kernel reaches 3 * 3.56 = 10.7 source pixels on each side, and
  // when enlarging it stays at 3.
  const double sx = double(in.width()) / width, sy = double(in.height()) / height;
  const double fx = std::max(sx, 1.0), fy = std::max(sy, 1.0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The centre of target pixel x, mapped into source coordinates, is compared with the source
      // pixel centres at i + 0.5.
      const double cx = (x + 0.5) * sx, cy = (y + 0.5) * sy;
      double sum[3] = {0, 0, 0}, total = 0;
      for (int j = 0; j < in.height(); ++j) {
        const double wy = lanczos3((j + 0.5 - cy) / fy);
        if (wy == 0) continue;
        for (int i = 0; i < in.width(); ++i) {
          const double w = wy * lanczos3((i + 0.5 - cx) / fx);
          if (w == 0) continue;
          const Rgb c = in.pixel(i, j);
          sum[0] += w * c.r;
          sum[1] += w * c.g;
          sum[2] += w * c.b;
          total += w;
        }
      }
      // Dividing by the total weight keeps flat areas exact. The clamp removes the overshoot of
      // the negative lobes, as in the hand-computed 2 -> 4 case.
      auto byte = [&](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v / total), 0L, 255L)); };
      out.setPixel(x, y, {byte(sum[0]), byte(sum[1]), byte(sum[2])});
    }
  return out;
}

TEST(Lanczos3, AgreesWithATwoDimensionalReference) {
  const RgbImage source = test::photoLike(160, 120, 7);
  // The sizes include unequal scales per axis (17 x 60) and an enlargement (250 x 190), so both
  // kernel widths are checked.
  for (auto [w, h] : {std::pair{45, 34}, std::pair{100, 75}, std::pair{17, 60}, std::pair{250, 190}}) {
    const RgbImage ours = resampleLanczos3(source, w, h);
    const RgbImage reference = referenceLanczos3(source, w, h);
    // Single against double precision: at most one step apart anywhere.
    EXPECT_LE(test::maxDifference(ours, reference), 1) << w << "x" << h;
    // The PSNR bound also catches many pixels that are each off by one, which the maximum alone
    // would allow.
    EXPECT_GE(test::psnr(ours, reference), 50.0) << w << "x" << h;
  }
}

TEST(Lanczos3, FitPictureCopiesWhenNotResampling) {
  const RgbImage p = test::photoLike(100, 50);
  // 100 x 50 into 180 with dontEnlarge, or with resizing off, is not resampled and must be an
  // exact copy. With the default options it is scaled by 1.8 to 180 x 90.
  EXPECT_EQ(fitPicture(p, 180, 180, {true, true}), p);
  EXPECT_EQ(fitPicture(p, 20, 20, {false, false}), p);
  const RgbImage r = fitPicture(p, 180, 180, {});
  EXPECT_EQ(r.width(), 180);
  EXPECT_EQ(r.height(), 90);
}

}  // namespace
}  // namespace quarvel::pictures
