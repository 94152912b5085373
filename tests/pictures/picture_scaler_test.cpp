// The one-pass scaler of the command-line tool against the browser's own take-over.
#include <gtest/gtest.h>

#include "core/file_util.h"
#include "pictures/image_browser_session.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_fixtures.h"
#include "pictures/picture_scaler.h"
#include "support/temp_dir.h"

namespace quarvel::pictures {
namespace {

using quarvel::test::readFile;
using quarvel::test::writeFile;

// The scaler with full decoding must match the browser's take-over byte for byte. Its default
// reduced decode must come within 40 dB PSNR of that.
TEST(PictureScaler, MatchesTheBrowserAndTheReducedDecodeStaysClose) {
  quarvel::test::TempDir dir;
  const std::string photo = dir.file("Rote Lampe.jpg");
  writeFile(photo, test::jpegFile(test::photoLike(2000, 1000), test::JpegKind::Rgb, 90, 0));
  // Empty settings and qualities give the 180 and 400 boxes. A 2000 x 1000 photo scales to 180 x
  // 90 and 400 x 200, and the file name is lowercased with underscores.
  const ScaledPair full = scalePictureFile(photo, {}, {}, DecodeMode::Full);
  const ScaledPair reduced = scalePictureFile(photo, {}, {});
  EXPECT_EQ(full.medium.name, "rote_lampe.jpg");
  EXPECT_EQ((std::pair{full.medium.width, full.medium.height}), (std::pair{180, 90}));
  EXPECT_EQ((std::pair{reduced.big.width, reduced.big.height}), (std::pair{400, 200}));

  IniFile ini(dir.file("quarvel.ini"));
  ImageBrowserSession session(BrowserVariant::Article);
  // Both slots point at the temporary folder and the settings file is empty, so the browser uses
  // the same defaults as the scaler.
  session.open(ini, {{dir.path(), ""}, {dir.path(), ""}});
  ASSERT_EQ(session.activate(photo), "");
  EXPECT_EQ(full.medium.bytes, session.slot(kMediumSlot).jpegBytes);
  EXPECT_EQ(full.big.bytes, session.slot(kBigSlot).jpegBytes);

  // Decodes each reduced-mode JPEG and compares it with the full-mode one of the same slot.
  for (const auto& [fast, exact] : {std::pair{&reduced.medium, &full.medium}, std::pair{&reduced.big, &full.big}})
    EXPECT_GE(test::psnr(decodeJpeg(fast->bytes), decodeJpeg(exact->bytes)), 40.0) << exact->width;
}

TEST(PictureScaler, OptionsKeptGifsAndWritingOrder) {
  quarvel::test::TempDir dir;
  const std::string photo = dir.file("klein.jpg");
  writeFile(photo, test::jpegFile(test::photoLike(100, 50)));
  PictureSettings settings;
  settings.dontEnlarge = true;
  // With dontEnlarge, a 100 x 50 photo that fits inside the box keeps its size; without it, it is
  // enlarged to 400 wide.
  const ScaledPair kept = scalePictureFile(photo, settings, {});
  EXPECT_EQ((std::pair{kept.big.width, kept.big.height}), (std::pair{100, 50}));
  settings.dontEnlarge = false;
  EXPECT_EQ(scalePictureFile(photo, settings, {}).big.width, 400);

  const std::string gif = test::gifFile(4, 4, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 1), 0, false}});
  writeFile(dir.file("Logo.gif"), gif);
  // By default a GIF is not converted: both slots keep its bytes under a lowercased name.
  const ScaledPair gifPair = scalePictureFile(dir.file("Logo.gif"), {}, {});
  EXPECT_TRUE(gifPair.medium.keptGif);
  EXPECT_EQ(gifPair.big.bytes, gif);
  EXPECT_EQ(gifPair.big.name, "logo.gif");

  makeFolders(dir.file("big/"));
  // The medium folder does not exist, so writing throws. The big file is already written, which
  // shows big is written first.
  EXPECT_THROW(writeScaledPair(kept, dir.file("medium/"), dir.file("big/")), PictureError);
  EXPECT_EQ(readFile(dir.file("big/klein.jpg")), kept.big.bytes);
  // A missing source file throws rather than giving an empty pair.
  EXPECT_THROW(scalePictureFile(dir.file("fehlt.jpg"), {}, {}), PictureError);
}

}  // namespace
}  // namespace quarvel::pictures
