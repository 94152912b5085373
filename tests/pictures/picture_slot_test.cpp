// Picture slots and browser sessions on real files: take over, corrections, qualities,
// writing on OK, kept GIFs, the settings they read, and the remove command's files.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_util.h"
#include "core/ini_file.h"
#include "pictures/article_pictures.h"
#include "pictures/image_browser_session.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_fixtures.h"
#include "pictures/picture_loader.h"
#include "support/temp_dir.h"

namespace quarvel::pictures {
namespace {

using quarvel::test::readFile;
using quarvel::test::TempDir;
using quarvel::test::writeFile;

TEST(PictureNames, TargetNames) {
  const struct {
    const char* source;
    bool asJpeg;
    const char* expected;
  } cases[] = {
      {"/home/anna/Fotos/Rote Lampe.TIF", true, "rote_lampe.jpg"},
      {"/fotos/K\xC3\xBC" "che & Bad.png", true, "kueche___bad.jpg"},  // UTF-8 file name
      {"/fotos/Anim.GIF", false, "anim.gif"},
      {"/fotos/Anim.GIF", true, "anim.jpg"},
      {"/fotos/foto", true, "foto.jpg"},
      {"/fotos/a.b.jpeg", true, "a.b.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(targetPictureName(c.source, c.asJpeg), c.expected) << c.source;
}

TEST(PictureNames, ByteSizes) {
  const struct {
    long long bytes;
    const char* text;
  } cases[] = {{-1, "-1 Bytes"},       {0, "0 Bytes"},          {1023, "1023 Bytes"},  {1024, "1,0 KB"},
               {12697, "12,4 KB"},     {1048575, "1024,0 KB"},  {1048576, "1,0 MB"},   {5767168, "5,5 MB"}};
  for (const auto& c : cases) EXPECT_EQ(formatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(PictureNames, PictureFilesAndZoomKeys) {
  // Recognised by extension regardless of case; "jpgx" shows the whole extension must match.
  for (const char* name : {"a.jpg", "A.JPEG", "b.Tif", "c.tiff", "d.gif", "e.bmp", "f.png"})
    EXPECT_TRUE(countsAsPictureFile(name)) << name;
  for (const char* name : {"a.txt", "b.jpgx", "c.html"}) EXPECT_FALSE(countsAsPictureFile(name)) << name;

  const struct {
    int zoom;
    bool plus;
    std::optional<int> result;
  } keys[] = {{100, true, 110}, {390, true, 400}, {395, true, std::nullopt}, {400, true, std::nullopt},
              {20, false, 10},  {10, false, std::nullopt}, {15, false, std::nullopt}};
  for (const auto& k : keys) EXPECT_EQ(zoomKeyPercent(k.zoom, k.plus), k.result) << k.zoom << k.plus;
  EXPECT_EQ(previewZoomText(150.0), "Zoom: 150");
  // The preview shows the plain byte count, not formatByteSize's KB form.
  EXPECT_EQ(previewFileSizeText(12345), "Dateigr\xF6\xDF" "e: 12345 Bytes");
}

TEST(PictureSettingsFile, DefaultsFallbacksAndLimits) {
  TempDir dir;
  IniFile ini(dir.file("quarvel.ini"));
  // Defaults: boxes 180 x 180 and 400 x 400; qualities 90, 70 and 70 in the order small, medium,
  // big.
  EXPECT_EQ(readPictureSettings(ini).medium, (PictureBox{180, 180}));
  EXPECT_EQ(readPictureSettings(ini).big, (PictureBox{400, 400}));
  EXPECT_EQ(readJpegQualities(ini), (JpegQualities{90, 70, 70}));

  ini.writeString("TSettingsForm", "edWidth1_Text", "5");
  ini.writeString("TSettingsForm", "edHeight1_Text", "5000");
  ini.writeString("TSettingsForm", "edWidth2_Text", "abc");
  ini.writeString("TSettingsForm", "edHeight2_Text", "");
  ini.writeString("TSettingsForm", "cbResize3_Checked", "False");
  ini.writeString("TSettingsForm", "cbDontenlarge3_Checked", "true");
  ini.writeString("TSettingsForm", "cbGIF3_Checked", "maybe");
  ini.writeString("TImageBrowser1", "JPEGQualityMedium", "5");
  ini.writeString("TImageBrowser1", "JPEGQualityBig", "x");
  ini.writeString("TImageBrowser1", "JPEGQualitySmall", "150");
  const PictureSettings s = readPictureSettings(ini);
  // Sizes are clamped to 10..2000, so 5 becomes 10 and 5000 becomes 2000.
  EXPECT_EQ(s.medium, (PictureBox{10, 2000}));
  EXPECT_EQ(s.big, (PictureBox{300, 300}));  // no whole number: 300, not the default 400
  // "False" and lowercase "true" are both read as booleans.
  EXPECT_FALSE(s.resize);
  EXPECT_TRUE(s.dontEnlarge);
  EXPECT_TRUE(s.keepGif);  // unknown name leaves the default
  // Qualities are clamped to 10..100, so 5 becomes 10 and 150 becomes 100; "x" falls back to the
  // default 70.
  EXPECT_EQ(readJpegQualities(ini), (JpegQualities{100, 10, 70}));
}

// A shop with its picture folders, a settings file and picture files to choose from.
struct Shop {
  // dir is declared first because the members below take their paths from it.
  TempDir dir;
  std::string medium = dir.file("shop/images/medium/");
  std::string big = dir.file("shop/images/big/");
  // Not created until something writes to it, which CancelWritesNothing relies on.
  IniFile ini{dir.file("quarvel.ini")};

  Shop() {
    makeFolders(medium);
    makeFolders(big);
  }
  std::string photo(const std::string& name, int width, int height) {
    const std::string path = dir.file("fotos/" + name);
    writeFile(path, test::jpegFile(test::photoLike(width, height)));
    return path;
  }
  // Opens an article browser with medium and big slots, each with its folder and current file name
  // (empty for none).
  ImageBrowserSession article(const std::string& mediumName = "", const std::string& bigName = "") {
    ImageBrowserSession session(BrowserVariant::Article);
    session.open(ini, {{medium, mediumName}, {big, bigName}});
    return session;
  }
};

TEST(ImageBrowser, AttachScalesBothSlotsAndWritesThemOnOk) {
  Shop shop;
  const std::string source = shop.photo("Rote Lampe.jpg", 1000, 500);
  ImageBrowserSession session = shop.article();
  // 1000 x 500 fits the 180 and 400 boxes at 180 x 90 and 400 x 200.
  EXPECT_EQ(session.activate(source), "");
  EXPECT_EQ(session.slot(kMediumSlot).shown.width(), 180);
  EXPECT_EQ(session.slot(kMediumSlot).shown.height(), 90);
  EXPECT_EQ(session.slot(kBigSlot).shown.width(), 400);
  EXPECT_EQ(session.slot(kBigSlot).shown.height(), 200);
  // byteCount is the size of the encoded JPEG held in the slot.
  EXPECT_EQ(session.slot(kBigSlot).byteCount, static_cast<long long>(session.slot(kBigSlot).jpegBytes.size()));
  // Nothing reaches the disk before OK.
  EXPECT_FALSE(fileExists(shop.medium + "rote_lampe.jpg"));

  session.accept(shop.ini);
  EXPECT_EQ(session.names(), (std::vector<std::string>{"rote_lampe.jpg", "rote_lampe.jpg"}));
  EXPECT_EQ(readFile(shop.big + "rote_lampe.jpg"), session.slot(kBigSlot).jpegBytes);
  EXPECT_EQ(loadPictureFile(shop.medium + "rote_lampe.jpg").width(), 180);
  // The article browser keeps its qualities in its own section.
  EXPECT_EQ(shop.ini.readString("TImageBrowser2", "JPEGQualityBig", ""), "70");
  EXPECT_FALSE(shop.ini.hasSection("TImageBrowser1"));
}

TEST(ImageBrowser, BigIsWrittenBeforeMedium) {
  Shop shop;
  const std::string source = shop.photo("lampe.jpg", 600, 600);
  ImageBrowserSession session = shop.article();
  ASSERT_EQ(session.activate(source), "");
  // Removing the medium folder makes its write fail after the big file is on disk.
  std::filesystem::remove_all(shop.medium);
  EXPECT_THROW(session.accept(shop.ini), PictureError);
  EXPECT_TRUE(fileExists(shop.big + "lampe.jpg"));
  // Qualities are saved only after both files are written, so a failed write leaves the settings
  // file alone.
  EXPECT_FALSE(shop.ini.hasSection("TImageBrowser2"));  // qualities only after the files
}

TEST(ImageBrowser, SingleClickShowsOnlyAndUntickedSlotsStayAsTheyWere) {
  Shop shop;
  const RgbImage old = test::photoLike(50, 40, 3);
  writeFile(shop.big + "alt.jpg", test::jpegFile(old));
  const std::string oldBig = readFile(shop.big + "alt.jpg");
  const std::string source = shop.photo("neu.jpg", 300, 300);

  // The slot shows the existing alt.jpg at its own size, and byteCount is its file size.
  ImageBrowserSession session = shop.article("", "alt.jpg");
  EXPECT_EQ(session.slot(kBigSlot).shown.width(), 50);
  EXPECT_EQ(session.slot(kBigSlot).byteCount, static_cast<long long>(oldBig.size()));
  // Selecting a source only shows it: neither slot changes or takes a picture.
  EXPECT_EQ(session.selectSource(source), "");
  EXPECT_TRUE(session.hasSource());
  EXPECT_FALSE(session.slot(kMediumSlot).changed);
  EXPECT_FALSE(session.slot(kMediumSlot).holdsPicture());

  // The two flags choose which slots take the picture: here medium only, so big keeps alt.jpg.
  EXPECT_EQ(session.activate(source, true, false), "");
  session.accept(shop.ini);
  EXPECT_EQ(session.names(), (std::vector<std::string>{"neu.jpg", "alt.jpg"}));
  EXPECT_EQ(readFile(shop.big + "alt.jpg"), oldBig);
  EXPECT_FALSE(fileExists(shop.big + "neu.jpg"));
}

TEST(ImageBrowser, CancelWritesNothing) {
  Shop shop;
  const std::string source = shop.photo("lampe.jpg", 640, 480);
  {
    ImageBrowserSession session = shop.article();
    ASSERT_EQ(session.activate(source), "");
    ASSERT_TRUE(session.correct(kBigSlot, Correction::Quick));
  }  // the window closes with "Abbrechen": no accept
  // Dropping the session without accept writes neither picture nor settings.
  EXPECT_TRUE(std::filesystem::is_empty(shop.medium));
  EXPECT_TRUE(std::filesystem::is_empty(shop.big));
  EXPECT_FALSE(fileExists(shop.ini.path()));
}

TEST(ImageBrowser, BrokenSourceKeepsThePreviousOne) {
  Shop shop;
  const std::string good = shop.photo("gut.jpg", 100, 80);
  writeFile(shop.dir.file("fotos/kaputt.jpg"), test::jpegFile(test::photoLike(100, 80)).substr(0, 300));
  ImageBrowserSession session = shop.article();
  ASSERT_EQ(session.selectSource(good), "");
  const std::string error = session.activate(shop.dir.file("fotos/kaputt.jpg"));
  // rfind with position 0 tests that the error starts with this text.
  EXPECT_EQ(error.rfind("Fehler beim Laden der Bilddatei: Die JPEG-Datei", 0), 0u) << error;
  // A failed load keeps the earlier source, 100 pixels wide, and leaves both slots unchanged.
  EXPECT_EQ(session.source().width(), 100);
  EXPECT_FALSE(session.slot(kMediumSlot).changed);
  EXPECT_FALSE(session.slot(kBigSlot).changed);
}

TEST(ImageBrowser, KeptGifIsCopiedByteForByte) {
  Shop shop;
  const std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}};
  const std::string gif = test::gifFile(3, 2, palette,
                                        {{0, 0, 3, 2, {0, 1, 0, 1, 0, 1}, 0, false}, {0, 0, 3, 2, {1, 1, 1, 1, 1, 1}, -1, false}});
  const std::string source = shop.dir.file("fotos/Anim Rot.GIF");
  writeFile(source, gif);

  ImageBrowserSession keep = shop.article();
  ASSERT_EQ(keep.activate(source), "");
  // An animated two-frame GIF is kept as it is, and byteCount is the file's own size.
  EXPECT_TRUE(keep.slot(kBigSlot).holdsKeptGif());
  EXPECT_EQ(keep.slot(kBigSlot).byteCount, static_cast<long long>(gif.size()));
  // Corrections are refused on a kept GIF and report false.
  EXPECT_FALSE(keep.correct(kBigSlot, Correction::Sharpen));
  keep.accept(shop.ini);
  EXPECT_EQ(keep.names(), (std::vector<std::string>{"anim_rot.gif", "anim_rot.gif"}));
  EXPECT_EQ(readFile(shop.medium + "anim_rot.gif"), gif);
  EXPECT_EQ(readFile(shop.big + "anim_rot.gif"), gif);

  // Taking the copy in the big folder over again copies the file onto itself intact.
  ImageBrowserSession again = shop.article();
  // Big slot only, taking its own file as the source.
  ASSERT_EQ(again.activate(shop.big + "anim_rot.gif", false, true), "");
  again.accept(shop.ini);
  EXPECT_EQ(readFile(shop.big + "anim_rot.gif"), gif);

  // With keepGif off, the GIF is turned into JPEG and, since enlarging is allowed, scaled from 3 x
  // 2 up to the 400 box.
  shop.ini.writeString("TSettingsForm", "cbGIF3_Checked", "False");
  ImageBrowserSession convert = shop.article();
  ASSERT_EQ(convert.activate(source), "");
  convert.accept(shop.ini);
  EXPECT_EQ(convert.names(), (std::vector<std::string>{"anim_rot.jpg", "anim_rot.jpg"}));
  EXPECT_EQ(detectPictureFormat(readFile(shop.medium + "anim_rot.jpg")), PictureFormat::Jpeg);
  EXPECT_EQ(loadPictureFile(shop.big + "anim_rot.jpg").width(), 400);  // enlarged to the box
}

TEST(ImageBrowser, CorrectionsAndQualityRecompressTheSlot) {
  Shop shop;
  const std::string source = shop.photo("lampe.jpg", 800, 600);
  ImageBrowserSession session = shop.article();
  ASSERT_EQ(session.activate(source), "");
  const PictureSlot before = session.slot(kBigSlot);

  ASSERT_TRUE(session.correct(kBigSlot, Correction::Lighter));
  const PictureSlot& after = session.slot(kBigSlot);
  // A correction changes the slot's buffer and re-encodes it; shown is the decoded JPEG, not the
  // raw buffer.
  EXPECT_NE(after.buffer, before.buffer);
  EXPECT_EQ(after.shown, decodeJpeg(after.jpegBytes));

  // 70 is the default big quality; re-encoding at 20 must give fewer bytes.
  const long long at70 = after.byteCount;
  session.setQuality(kBigSlot, 20);
  session.recompressSlot(kBigSlot);
  EXPECT_LT(session.slot(kBigSlot).byteCount, at70);
  session.accept(shop.ini);
  EXPECT_EQ(shop.ini.readString("TImageBrowser2", "JPEGQualityBig", ""), "20");
  EXPECT_EQ(readFile(shop.big + "lampe.jpg"), session.slot(kBigSlot).jpegBytes);
}

TEST(ImageBrowser, CorrectingAnExistingGifSlotMakesItAJpeg) {
  Shop shop;
  writeFile(shop.big + "alt.gif", test::gifFile(20, 20, {{1, 2, 3}, {200, 100, 0}},
                                                {{0, 0, 20, 20, std::vector<std::uint8_t>(400, 1), -1, false}}));
  ImageBrowserSession session = shop.article("", "alt.gif");
  // Correcting an existing GIF slot re-encodes it, so accept writes alt.jpg instead.
  ASSERT_TRUE(session.correct(kBigSlot, Correction::Darker));
  session.accept(shop.ini);
  EXPECT_EQ(session.names()[kBigSlot], "alt.jpg");
  EXPECT_EQ(detectPictureFormat(readFile(shop.big + "alt.jpg")), PictureFormat::Jpeg);
}

TEST(ImageBrowser, SingleVariantForTheLogos) {
  Shop shop;
  const std::string images = shop.dir.file("shop/images/");
  const std::string source = shop.photo("Logo.png.jpg", 1000, 100);
  shop.ini.writeString("TImageBrowser1", "JPEGQualityMedium", "55");
  // Single variant: one slot, slot 0, with quality read from JPEGQualityMedium in TImageBrowser1
  // and a sharpen factor of 10.
  ImageBrowserSession session(BrowserVariant::Single);
  session.open(shop.ini, {{images, ""}});
  EXPECT_EQ(session.sharpenFactor(), 10);
  EXPECT_EQ(session.slot(0).quality, 55);
  ASSERT_EQ(session.activate(source), "");
  EXPECT_EQ(session.slot(0).shown.width(), 180);
  // 1000 x 100 fits the 180 box as 180 x 18.
  EXPECT_EQ(session.slot(0).shown.height(), 18);
  session.setQuality(0, 80);
  session.accept(shop.ini);
  // Only the last extension is replaced, so ".png" stays in the name.
  EXPECT_EQ(session.names(), std::vector<std::string>{"logo.png.jpg"});
  EXPECT_EQ(shop.ini.readString("TImageBrowser1", "JPEGQualityMedium", ""), "80");
  EXPECT_TRUE(fileExists(images + "logo.png.jpg"));
}

TEST(ArticlePictures, SharedNamesAndTheRemoveCommand) {
  Shop shop;
  // Two articles given pictures from files of the same name share one file.
  for (const char* folder : {"a/", "b/"}) {
    const std::string path = shop.dir.file(std::string("fotos/") + folder + "lampe.jpg");
    writeFile(path, test::jpegFile(test::photoLike(300, 200)));
    ImageBrowserSession session = shop.article();
    ASSERT_EQ(session.activate(path), "");
    session.accept(shop.ini);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shop.medium), std::filesystem::directory_iterator()), 1);

  AppFolders folders;
  folders.MediumImagesFolder = shop.medium;
  folders.BigImagesFolder = shop.big;
  folders.SmallImagesFolder = shop.dir.file("shop/images/small/");
  writeFile(shop.dir.file("shop/data/Catalogue.DB"), "table");
  // A name with a folder part is never followed out of the picture folder.
  EXPECT_EQ(deleteArticlePictureFiles(folders, {"klein.jpg", "lampe.jpg", "../../data/Catalogue.DB"}), 1);
  EXPECT_FALSE(fileExists(shop.medium + "lampe.jpg"));
  EXPECT_TRUE(fileExists(shop.big + "lampe.jpg"));
  EXPECT_TRUE(fileExists(shop.dir.file("shop/data/Catalogue.DB")));
  // Empty names are skipped; the big lampe.jpg left by the first call is deleted now.
  EXPECT_EQ(deleteArticlePictureFiles(folders, {"", "", "lampe.jpg"}), 1);
}

TEST(ArticlePictures, PanelPicturePath) {
  AppFolders folders;
  folders.MediumImagesFolder = "/shop/images/medium/";
  EXPECT_EQ(panelPicturePath(folders, ""), "");
  EXPECT_EQ(panelPicturePath(folders, "lampe.jpg"), "/shop/images/medium/lampe.jpg");
  // Full Windows or POSIX paths come back unchanged; only bare names are joined to the medium
  // folder.
  EXPECT_EQ(panelPicturePath(folders, "C:\\Bilder\\lampe.jpg"), "C:\\Bilder\\lampe.jpg");
  EXPECT_EQ(panelPicturePath(folders, "/home/anna/lampe.jpg"), "/home/anna/lampe.jpg");
  // A single-byte Latin-1 name is turned into UTF-8 before joining.
  EXPECT_EQ(panelPicturePath(folders, "k\xFC" "che.jpg"), "/shop/images/medium/k\xC3\xBC" "che.jpg");
}

}  // namespace
}  // namespace quarvel::pictures
