// Loading every supported format and kind, and refusing broken files with a German
// message instead of crashing.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "pictures/jpeg_codec.h"
#include "pictures/picture_fixtures.h"
#include "pictures/picture_loader.h"
#include "support/temp_dir.h"

namespace quarvel::pictures {
namespace {

using test::PngSpec;
using test::quarters;

// Colour of each quarter's centre, read back from a decoded picture.
void expectQuarters(const RgbImage& p, int tolerance, const std::string& what) {
  // Probes sit at each quarter's centre. For 64 x 48 they are (16,12) red, (48,12) green, (16,36)
  // blue and (48,36) white. Each channel is compared within tolerance.
  SCOPED_TRACE(what);
  // An ASSERT inside a void helper returns only from the helper, so probing an empty picture is
  // skipped.
  ASSERT_FALSE(p.isEmpty());
  const int w = p.width(), h = p.height();
  const struct {
    int x, y;
    Rgb colour;
  } probes[] = {{w / 4, h / 4, {255, 0, 0}}, {3 * w / 4, h / 4, {0, 255, 0}},
                {w / 4, 3 * h / 4, {0, 0, 255}}, {3 * w / 4, 3 * h / 4, {255, 255, 255}}};
  for (const auto& probe : probes) {
    const Rgb c = p.pixel(probe.x, probe.y);
    EXPECT_NEAR(c.r, probe.colour.r, tolerance) << probe.x << "," << probe.y;
    EXPECT_NEAR(c.g, probe.colour.g, tolerance) << probe.x << "," << probe.y;
    EXPECT_NEAR(c.b, probe.colour.b, tolerance) << probe.x << "," << probe.y;
  }
}

TEST(PictureLoading, EveryFormatGivesTheSamePicture) {
  quarvel::test::TempDir dir;
  // One picture in all formats. Lossless ones must match exactly, JPEG within 8 and CMYK JPEG
  // within 10 per channel.
  const RgbImage picture = quarters(64, 48);
  // The image's own bytes serve as libpng rows. This relies on RgbImage storing packed 3-byte
  // pixels with no row padding.
  PngSpec png{64, 48, PNG_COLOR_TYPE_RGB, 8, false,
              std::vector<std::uint8_t>(picture.data(), picture.data() + picture.byteCount()), {}, {}};
  // Same pixels interlaced, which checks that the decoder puts the interlace passes back together.
  PngSpec interlaced = png;
  interlaced.interlaced = true;
  const struct {
    const char* name;
    std::string bytes;
    int tolerance;
  } cases[] = {
      {"jpeg", test::jpegFile(picture), 8},
      {"cmyk jpeg", test::jpegFile(picture, test::JpegKind::Cmyk), 10},
      {"adobe cmyk jpeg", test::jpegFile(picture, test::JpegKind::AdobeCmyk), 10},
      {"png", test::pngFile(png), 0},
      {"interlaced png", test::pngFile(interlaced), 0},
      {"tiff", test::tiffFile(dir.file("a.tif"), picture), 0},
      {"16-bit tiff", test::tiffFile(dir.file("b.tif"), picture, 16), 0},
      {"multi-page tiff (first page)", test::tiffFile(dir.file("c.tif"), picture, 8, 3), 0},
      {"bmp 24", test::bmpFile(picture), 0},
      {"bmp 24 top-down", test::bmpFile(picture, 24, true), 0},
      {"bmp 8 palette", test::bmpFile(picture, 8), 0},
  };
  // Each case must decode to the stored 64 x 48 size as well as the colours.
  for (const auto& c : cases) {
    const RgbImage decoded = decodePicture(c.bytes);
    EXPECT_EQ(decoded.width(), 64) << c.name;
    EXPECT_EQ(decoded.height(), 48) << c.name;
    expectQuarters(decoded, c.tolerance, c.name);
  }
}

TEST(PictureLoading, GreyJpegBecomesGreyRgb) {
  const RgbImage decoded = decodePicture(test::jpegFile(quarters(32, 32), test::JpegKind::Grey));
  // In a 32 x 32 picture, (24,24) lies in the bottom right quarter, which is white.
  const Rgb c = decoded.pixel(24, 24);  // white quarter
  EXPECT_EQ(c.r, c.g);
  EXPECT_EQ(c.g, c.b);
  EXPECT_NEAR(c.r, 255, 3);
}

// Each case is two pixels: the decoder lays alpha over white and brings every depth to 8-bit RGB.
// For example, black at alpha 128 gives 255·127/255 = 127. 16-bit samples keep their high byte
// (0x8000 → 128, 0x1234 → 18). The 1-bit row byte 0x80 gives white then black.
TEST(PictureLoading, PngKindsAreLaidOnWhite) {
  // 2 x 1 pixels each: an opaque colour and a fully transparent one.
  const struct {
    const char* name;
    PngSpec spec;
    Rgb left, right;
  } cases[] = {
      {"rgba", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {10, 20, 30, 255, 10, 20, 30, 0}, {}, {}},
       {10, 20, 30}, {255, 255, 255}},
      {"half transparent black", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {0, 0, 0, 128, 0, 0, 0, 255}, {}, {}},
       {127, 127, 127}, {0, 0, 0}},
      {"grey alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {100, 255, 100, 0}, {}, {}},
       {100, 100, 100}, {255, 255, 255}},
      {"16-bit rgb", {2, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xFF, 0xFF, 0, 0, 0x80, 0x00, 0, 0, 0, 0, 0x12, 0x34}, {}, {}},
       {255, 0, 128}, {0, 0, 18}},
      {"palette with tRNS", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {{200, 0, 0}, {0, 0, 200}}, {255, 0}},
       {200, 0, 0}, {255, 255, 255}},
      {"1-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x80}, {}, {}}, {255, 255, 255}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const RgbImage decoded = decodePicture(test::pngFile(c.spec));
    ASSERT_EQ(decoded.width(), 2) << c.name;
    EXPECT_EQ(decoded.pixel(0, 0), c.left) << c.name;
    EXPECT_EQ(decoded.pixel(1, 0), c.right) << c.name;
  }
}

TEST(PictureLoading, GifFirstFrameWithTransparencyAndInterlace) {
  const std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  // Frame 1 covers the right half of a 4 x 9 screen; its first column is transparent.
  test::GifFrame first{2, 0, 2, 9, std::vector<std::uint8_t>(18, 1), 0, true};
  // Index y·2 is column 0 of row y in the two-wide frame, so screen column 2 is transparent on
  // every row.
  for (int y = 0; y < 9; ++y) first.indexes[static_cast<size_t>(y) * 2] = 0;
  // Row 5, column 1 is screen (3,5). Interlaced rows are stored in the order 0,8,4,2,6,1,3,5,7, so
  // a misplaced row would show blue there.
  first.indexes[2 * 5 + 1] = 2;  // row 5 shows whether the interlaced rows land right
  // The second frame covers everything in green, but it must never show, since only the first
  // frame is decoded.
  const test::GifFrame second{0, 0, 4, 9, std::vector<std::uint8_t>(36, 2), -1, false};
  const RgbImage decoded = decodePicture(test::gifFile(4, 9, palette, {first, second}));
  ASSERT_EQ(decoded.width(), 4);
  ASSERT_EQ(decoded.height(), 9);
  // Screen pixels that no frame covers come out white.
  EXPECT_EQ(decoded.pixel(0, 0), (Rgb{255, 255, 255}));  // not covered by the frame
  EXPECT_EQ(decoded.pixel(2, 3), (Rgb{255, 255, 255}));  // transparent
  EXPECT_EQ(decoded.pixel(3, 3), (Rgb{0, 0, 255}));
  EXPECT_EQ(decoded.pixel(3, 5), (Rgb{0, 255, 0}));
  EXPECT_EQ(decoded.pixel(3, 8), (Rgb{0, 0, 255}));
}

TEST(PictureLoading, ExifOrientationTurnsThePhotoUpright) {
  // Quarters are red, green, blue and white from the top left, row by row. Pixel (4,4) shows which
  // quarter ended up at the top left.
  const RgbImage stored = quarters(64, 32);  // red top left, green top right
  const struct {
    int orientation;
    int width, height;
    Rgb topLeft;
  } cases[] = {
      {1, 64, 32, {255, 0, 0}},
      {3, 64, 32, {255, 255, 255}},  // turned half round
      {6, 32, 64, {0, 0, 255}},      // turned right: the bottom left comes to the top left
      {8, 32, 64, {0, 255, 0}},      // turned left: the top right comes to the top left
      {2, 64, 32, {0, 255, 0}},      // mirrored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const RgbImage decoded = decodePicture(test::jpegFile(stored, test::JpegKind::Rgb, 95, c.orientation));
    ASSERT_EQ(decoded.width(), c.width);
    ASSERT_EQ(decoded.height(), c.height);
    const Rgb tl = decoded.pixel(4, 4);
    EXPECT_NEAR(tl.r, c.topLeft.r, 8);
    EXPECT_NEAR(tl.g, c.topLeft.g, 8);
    EXPECT_NEAR(tl.b, c.topLeft.b, 8);
  }
}

TEST(PictureLoading, OnePixelPicturesInEveryFormat) {
  quarvel::test::TempDir dir;
  const RgbImage dot(1, 1, {10, 200, 30});
  PngSpec png{1, 1, PNG_COLOR_TYPE_RGB, 8, false, {10, 200, 30}, {}, {}};
  for (const std::string& bytes : std::vector<std::string>{test::jpegFile(dot), test::pngFile(png), test::tiffFile(dir.file("d.tif"), dot), test::bmpFile(dot),
        test::gifFile(1, 1, {{10, 200, 30}}, {{0, 0, 1, 1, {0}, -1, false}})}) {
    const RgbImage decoded = decodePicture(bytes);
    ASSERT_EQ(decoded.width(), 1);
    ASSERT_EQ(decoded.height(), 1);
    EXPECT_NEAR(decoded.pixel(0, 0).g, 200, 6);
  }
}

// Orientation 6 makes the stored 800 x 600 picture 600 x 800 upright. fullWidth and fullHeight
// always report the upright full size.
TEST(PictureLoading, ReducedJpegDecodeKeepsTheNeededSize) {
  const std::string file = test::jpegFile(test::photoLike(800, 600), test::JpegKind::Rgb, 90, 6);
  // Stored 800 x 600, upright 600 x 800.
  const auto needing = [](int w, int h) { return [w, h](int, int) { return std::pair<int, int>(w, h); }; };
  const struct {
    int needWidth, needHeight;
    int width, height;
  } cases[] = {{0, 0, 600, 800}, {300, 400, 300, 400}, {200, 150, 300, 400}, {70, 90, 75, 100}, {10, 10, 75, 100},
               {301, 10, 600, 800}};
  for (const auto& c : cases) {
    const ReducedPicture r = decodePictureReduced(file, needing(c.needWidth, c.needHeight));
    EXPECT_EQ(r.fullWidth, 600);
    EXPECT_EQ(r.fullHeight, 800);
    EXPECT_EQ(r.image.width(), c.width) << c.needWidth << "x" << c.needHeight;
    EXPECT_EQ(r.image.height(), c.height) << c.needWidth << "x" << c.needHeight;
  }
}

// --- Broken files -----------------------------------------------------------

std::string withBytes(std::string bytes, size_t offset, std::initializer_list<unsigned char> values) {
  // Overwrites bytes in a copy from offset on; offset plus the number of values must stay within
  // the string.
  for (unsigned char v : values) bytes[offset++] = static_cast<char>(v);
  return bytes;
}

// PNG's CRC must stay valid for a forged size to reach the size check.
std::string pngWithSize(std::uint32_t width, std::uint32_t height) {
  // The PNG signature is 8 bytes and the IHDR length and type take 8 more. So width and height sit
  // big-endian at 16 and 20.
  std::string bytes = test::pngFile({1, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3}, {}, {}});
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const std::uint32_t crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()) + 12, 17));
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return bytes;
}

// Each case must throw PictureError whose message contains expectedPart. Since find("") is always
// 0, the palette case passes whether it loads or throws.
TEST(PictureLoading, BrokenFilesGiveAGermanErrorNotACrash) {
  quarvel::test::TempDir dir;
  const RgbImage picture = test::photoLike(40, 30);
  const std::string jpeg = test::jpegFile(picture);
  const std::string png = test::pngFile({40, 30, PNG_COLOR_TYPE_RGB, 8, false,
                                         std::vector<std::uint8_t>(picture.data(), picture.data() + picture.byteCount()),
                                         {}, {}});
  std::vector<std::uint8_t> indexes(1200, 1);
  const std::string gif = test::gifFile(40, 30, {{0, 0, 0}, {9, 9, 9}}, {{0, 0, 40, 30, indexes, -1, false}});
  const std::string tiff = test::tiffFile(dir.file("t.tif"), picture);
  const std::string bmp = test::bmpFile(picture);
  auto cut = [](const std::string& s, size_t keep) { return s.substr(0, keep); };

  const struct {
    const char* name;
    std::string bytes;
    const char* expectedPart;
  } cases[] = {
      {"empty", "", "leer"},
      {"unknown format", "hello world, this is text", "Dateiformat"},
      {"jpeg signature only", "\xFF\xD8\xFF", "JPEG"},
      {"jpeg cut in the header", cut(jpeg, 100), "JPEG"},
      {"jpeg cut in the picture data", cut(jpeg, jpeg.size() * 2 / 3), "JPEG"},
      {"jpeg huge size", withBytes(jpeg, jpeg.find("\xFF\xC0") + 5, {0x75, 0x30, 0x75, 0x30}), "zu gro"},
      {"png cut", cut(png, png.size() / 2), "PNG"},
      {"png cut in the header", cut(png, 20), "PNG"},
      {"png broken checksum", withBytes(png, 30, {0x00, 0x00}), "PNG"},
      {"png huge size", pngWithSize(30000, 30000), "zu gro"},
      {"png zero size", pngWithSize(0, 5), "PNG"},
      {"gif cut", cut(gif, gif.size() / 2), "GIF"},
      {"gif header only", cut(gif, 13), "GIF"},
      {"gif huge screen", withBytes(gif, 6, {0xFF, 0xFF, 0xFF, 0xFF}), "zu gro"},
      {"tiff cut", cut(tiff, tiff.size() / 2), "TIFF"},
      {"tiff header only", cut(tiff, 8), "TIFF"},
      {"bmp cut", cut(bmp, bmp.size() / 2), "BMP"},
      {"bmp header only", cut(bmp, 20), "BMP"},
      {"bmp huge size", withBytes(bmp, 18, {0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0}), "zu gro"},
      {"bmp zero width", withBytes(bmp, 18, {0, 0, 0, 0}), "Bildpunkte"},
      {"bmp negative width", withBytes(bmp, 18, {0xFF, 0xFF, 0xFF, 0xFF}), "Bildpunkte"},
      {"bmp unknown compression", withBytes(bmp, 30, {9}), "BMP"},
      {"bmp palette index beyond the palette", withBytes(test::bmpFile(picture, 8), 46, {1, 0, 0, 0}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const RgbImage decoded = decodePicture(c.bytes);
      // Only the palette case may load; it must stay in bounds.
      EXPECT_STREQ(c.expectedPart, "") << "loaded " << decoded.width() << "x" << decoded.height();
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expectedPart), std::string::npos) << e.what();
      // Setting SHOW_MESSAGES prints every message for reading them all at once.
      if (std::getenv("SHOW_MESSAGES")) std::printf("%-40s %s\n", c.name, e.what());
    }
  }
}

// Each source file gets 300 rounds of one to eight random byte overwrites, and every third round
// also cuts the file to a random length, possibly 0. Each result must be either a non-empty
// picture or a PictureError with text. The fixed seed makes the run repeatable.
TEST(PictureLoading, RandomlyDamagedFilesNeverCrash) {
  quarvel::test::TempDir dir;
  const RgbImage picture = test::photoLike(24, 16);
  std::vector<std::uint8_t> indexes(24 * 16);
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::uint8_t>(i % 4);
  std::vector<std::uint8_t> rgba;
  for (size_t i = 0; i < picture.byteCount(); i += 3)
    rgba.insert(rgba.end(), {picture.data()[i], picture.data()[i + 1], picture.data()[i + 2], static_cast<std::uint8_t>(i)});
  const std::string files[] = {
      test::jpegFile(picture),
      test::jpegFile(picture, test::JpegKind::AdobeCmyk, 80, 6),
      test::pngFile({24, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, rgba, {}, {}}),
      test::gifFile(24, 16, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{2, 2, 20, 12, indexes, 3, true}}),
      test::tiffFile(dir.file("m.tif"), picture, 16, 2),
      test::bmpFile(picture, 8),
  };
  std::mt19937 random(20240611);
  int loaded = 0, refused = 0;
  for (const std::string& original : files) {
    for (int round = 0; round < 300; ++round) {
      std::string damaged = original;
      const int flips = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] = static_cast<char>(random());
      if (round % 3 == 0) damaged.resize(random() % damaged.size());
      try {
        const RgbImage p = decodePicture(damaged);
        EXPECT_FALSE(p.isEmpty());
        ++loaded;
      } catch (const PictureError& e) {
        EXPECT_STRNE(e.what(), "");
        ++refused;
      }
    }
  }
  // Both counts above zero show the damage neither always breaks the files nor never does.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

TEST(PictureLoading, MissingAndEmptyFiles) {
  quarvel::test::TempDir dir;
  quarvel::test::writeFile(dir.file("empty.jpg"), "");
  EXPECT_THROW(loadPictureFile(dir.file("missing.jpg")), PictureError);
  EXPECT_THROW(loadPictureFile(dir.file("empty.jpg")), PictureError);
  // A folder path must throw like a missing or empty file.
  EXPECT_THROW(loadPictureFile(dir.path()), PictureError);
}

TEST(PictureLoading, BmpRunLengthEncoded) {
  // 4 x 2, 8-bit RLE, palette red, green, blue.
  std::string s = test::bmpFile(RgbImage(4, 2), 8);
  // BMP palette entries are stored blue, green, red, reserved, so these are red, green and blue.
  const std::string palette = std::string("\x00\x00\xFF\x00", 4) + std::string("\x00\xFF\x00\x00", 4) +
                              std::string("\xFF\x00\x00\x00", 4);
  std::string header = s.substr(0, 54);
  header[30] = 1;  // BI_RLE8
  header[46] = 3;  // three palette entries
  header[10] = static_cast<char>(54 + 12);
  // Bottom row: a run of three index 1, a run of one index 2, end of line; top row: a
  // literal run 0 1 2 0, end of picture.
  const std::string data("\x03\x01\x01\x02\x00\x00\x00\x04\x00\x01\x02\x00\x00\x01", 14);
  const RgbImage decoded = decodePicture(header + palette + data);
  // BMP rows run bottom up, so the first row decoded is y = 1.
  EXPECT_EQ(decoded.pixel(0, 1), (Rgb{0, 255, 0}));
  EXPECT_EQ(decoded.pixel(3, 1), (Rgb{0, 0, 255}));
  EXPECT_EQ(decoded.pixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(decoded.pixel(1, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(decoded.pixel(2, 0), (Rgb{0, 0, 255}));
  // The same data cut before its end.
  EXPECT_THROW(decodePicture(header + palette + data.substr(0, 6)), PictureError);
}

}  // namespace
}  // namespace quarvel::pictures
