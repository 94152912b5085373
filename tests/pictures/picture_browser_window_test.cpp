// The picture browsers and the JPEG preview as the user drives them: opening on an
// article's pictures, clicks in the file list, take-over, quality slider and its timer,
// the slot menu's corrections, zoom keys, OK and cancel.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/qt_text.h"
#include "pictures/forms/image_browser_form.h"
#include "pictures/forms/jpeg_preview_form.h"
#include "pictures/forms/picture_view.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_fixtures.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_slot.h"
#include "picture_window_fixture.h"

namespace quarvel::pictures {
namespace {

using test::PictureWindowTest;
using test::saveScreenshot;
using test::whenModalShown;

// Converts a UTF-8 path or name from the fixtures into the QString the browser methods take.
QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString label(const QLabel* l) { return l->text(); }

// Averages every byte of the buffer, all channels together, so a rise means the whole picture
// became lighter.
double meanBrightness(const RgbImage& p) {
  double sum = 0;
  for (std::size_t i = 0; i < p.byteCount(); ++i) sum += p.data()[i];
  return sum / static_cast<double>(p.byteCount());
}

// Returns 0 for a folder that does not exist, so tests can check that nothing was written even
// where the folder never appeared. Every directory entry is counted.
int fileCount(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return 0;
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// A press inside a slot's view makes that view the active one, which the slot menu and the zoom
// keys then act on.
void pressOn(PictureView* view) { QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10)); }

// The zoom keys are sent with the keypad modifier, as a press on the numeric keypad.
void keypad(QWidget* w, Qt::Key key) { QTest::keyClick(w, key, Qt::KeypadModifier); }

class BrowserWindow : public PictureWindowTest {
 protected:
  // Only the medium and big folders are created. The single-browser test creates ImagesFolder
  // itself just before OK.
  BrowserWindow() {
    makeFolders(folders.MediumImagesFolder);
    makeFolders(folders.BigImagesFolder);
  }
  // The article browser as the attach command opens it, shown without its own loop.
  void open(const std::string& medium, const std::string& big) {
    // Takes one folder and file name pair per slot: index 0 is the medium slot and index 1 the big
    // one. processEvents lets the window settle after show before the tests look at it.
    browser.prepare({{folders.MediumImagesFolder, medium}, {folders.BigImagesFolder, big}});
    browser.show();
    QApplication::processEvents();
  }
  // Reads the session's data for one slot, such as its changed flag, quality, buffer and JPEG
  // bytes. The call below returns that slot's widgets.
  const PictureSlot& slot(std::size_t i) const { return browser.session().slot(i); }
  const TImageBrowser::SlotControls& controls(std::size_t i) const { return browser.slotControls(i); }

  TImageBrowser2 browser;
};

// The missing big file shows "-1 Bytes". Quality, preview and JPG label stay hidden while the
// slots hold only existing files.
TEST_F(BrowserWindow, OpensOnTheArticlesPictures) {
  quarvel::test::writeFile(folders.MediumImagesFolder + "alt.jpg", test::jpegFile(test::photoLike(180, 120)));
  open("alt.jpg", "fehlt.jpg");
  EXPECT_EQ(browser.windowTitle(), "Bild auswählen");
  EXPECT_TRUE(controls(0).view->hasPicture());
  EXPECT_EQ(label(controls(0).dimensions), "180 x 120");
  EXPECT_EQ(label(controls(0).byteSize),
            toQString(formatByteSize(pictureFileSize(folders.MediumImagesFolder + "alt.jpg"))));
  EXPECT_FALSE(controls(1).view->hasPicture());
  EXPECT_EQ(label(controls(1).byteSize), "-1 Bytes");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(controls(i).quality->isVisible());
    EXPECT_FALSE(controls(i).preview->isVisible());
    EXPECT_FALSE(controls(i).jpgLabel->isVisible());
  }
  EXPECT_EQ(label(browser.sourceStatus()), "");
  EXPECT_TRUE(browser.intoMedium()->isChecked());
  EXPECT_TRUE(browser.intoBig()->isChecked());
  EXPECT_FALSE(browser.settingsButton()->isVisible());  // no settings window to open

  // "Einstellungen..." only while the settings window is not on screen.
  bool settingsShown = false;
  int opened = 0;
  // The browser gets a way to open the settings window and a way to ask whether it is on screen.
  // The button's visibility is decided again on each open.
  browser.setSettingsWindow([&] { ++opened; }, [&] { return settingsShown; });
  open("alt.jpg", "fehlt.jpg");
  EXPECT_TRUE(browser.settingsButton()->isVisible());
  QTest::mouseClick(browser.settingsButton(), Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  settingsShown = true;
  open("alt.jpg", "fehlt.jpg");
  EXPECT_FALSE(browser.settingsButton()->isVisible());
  saveScreenshot(&browser, "image_browser2_opened");
}

// A single click only loads the file into the source view. Activating it copies the picture into
// each ticked slot. With big unticked, 1000 x 500 reaches the medium slot as 180 x 90 at quality
// 70.
TEST_F(BrowserWindow, SingleClickShowsDoubleClickTakesOverIntoTheTickedSlots) {
  const std::string source = photo("Rote Lampe.jpg", 1000, 500);
  quarvel::test::writeFile(dir.file("fotos/notiz.txt"), "kein Bild");
  quarvel::test::writeFile(folders.BigImagesFolder + "gross_alt.jpg", test::jpegFile(test::photoLike(400, 300)));
  open("", "gross_alt.jpg");
  browser.showFolder(q(dir.file("fotos")));
  // The folder's text file is not listed.
  ASSERT_EQ(browser.fileList()->count(), 1);  // the text file is not listed
  EXPECT_EQ(browser.fileList()->item(0)->text(), "Rote Lampe.jpg");

  browser.clickFile(q(source));
  EXPECT_TRUE(browser.sourceView()->hasPicture());
  EXPECT_EQ(label(browser.sourceStatus()), "Quelldatei: " + q(source));
  EXPECT_EQ(label(browser.sourceField(0)), "Original");
  EXPECT_EQ(label(browser.sourceField(1)), "1000");
  EXPECT_EQ(label(browser.sourceField(2)), "500");
  EXPECT_EQ(label(browser.sourceField(3)), toQString(formatByteSize(pictureFileSize(source))));
  EXPECT_FALSE(slot(0).changed);  // nothing reaches a slot on a single click
  EXPECT_FALSE(slot(1).changed);

  browser.intoBig()->setChecked(false);
  browser.activateFile(q(source));
  EXPECT_TRUE(slot(0).changed);
  EXPECT_FALSE(slot(1).changed);
  EXPECT_EQ(label(controls(0).dimensions), "180 x 90");
  EXPECT_EQ(label(controls(0).byteSize), toQString(formatByteSize(static_cast<long long>(slot(0).jpegBytes.size()))));
  EXPECT_TRUE(controls(0).quality->isVisible());
  EXPECT_TRUE(controls(0).jpgLabel->isVisible());
  EXPECT_EQ(controls(0).quality->value(), 70);
  EXPECT_EQ(browser.progressBar()->value(), 0);
  saveScreenshot(&browser, "image_browser2_taken_over");

  QTest::mouseClick(browser.okButton(), Qt::LeftButton);
  EXPECT_EQ(browser.result(), QDialog::Accepted);
  // The stored name is lowercased, with the space turned into an underscore.
  EXPECT_EQ(browser.mediumName(), "rote_lampe.jpg");
  EXPECT_EQ(browser.bigName(), "gross_alt.jpg");  // untouched slot keeps its name
  EXPECT_TRUE(fileExists(folders.MediumImagesFolder + "rote_lampe.jpg"));
  // The big folder still holds only gross_alt.jpg, so nothing new was written for the unticked
  // slot.
  EXPECT_EQ(fileCount(folders.BigImagesFolder), 1);
  const RgbImage written = loadPictureFile(folders.MediumImagesFolder + "rote_lampe.jpg");
  EXPECT_EQ(written.width(), 180);
  EXPECT_EQ(written.height(), 90);
}

TEST_F(BrowserWindow, ABrokenFileGivesTheLoadErrorAndKeepsThePreviousSource) {
  const std::string good = photo("gut.jpg", 300, 200);
  const std::string broken = dir.file("fotos/kaputt.jpg");
  // Keeps only the first 300 bytes of a valid JPEG, so the file cannot be fully decoded.
  quarvel::test::writeFile(broken, test::jpegFile(test::photoLike(300, 200)).substr(0, 300));
  open("", "");
  browser.clickFile(q(good));
  browser.activateFile(q(broken));
  ASSERT_EQ(messages.log.size(), 1u);
  EXPECT_EQ(messages.log[0].kind, MessageKind::Error);
  // The error must start with the load-error prefix and carry more text after it.
  EXPECT_EQ(messages.log[0].text.rfind(kLoadErrorPrefix, 0), 0u) << messages.log[0].text;
  EXPECT_GT(messages.log[0].text.size(), std::string(kLoadErrorPrefix).size());
  // The source view still shows the 300-pixel-wide good picture.
  EXPECT_EQ(browser.sourceView()->picture().width(), 300);
  EXPECT_FALSE(slot(0).changed);
  EXPECT_FALSE(slot(1).changed);
}

// Moving the slider makes its slot the active view and starts the timer. Three quick changes leave
// the JPEG bytes alone until the timer fires, which compresses exactly once with the last value,
// 90.
TEST_F(BrowserWindow, QuickQualityChangesRecompressOnceWhenTheTimerFires) {
  open("", "");
  browser.activateFile(q(photo("a.jpg", 800, 600)));
  const std::string before = slot(kBigSlot).jpegBytes;
  QSlider* slider = controls(kBigSlot).quality;
  for (int value : {20, 40, 90}) slider->setValue(value);
  EXPECT_EQ(browser.activeView(), static_cast<int>(kBigSlot));
  EXPECT_TRUE(browser.qualityTimer().isActive());
  EXPECT_EQ(browser.recompressions(), 0);
  EXPECT_EQ(slot(kBigSlot).jpegBytes, before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return browser.recompressions() > 0; }, 10000));
  EXPECT_EQ(browser.recompressions(), 1);
  EXPECT_FALSE(browser.qualityTimer().isActive());
  EXPECT_EQ(slot(kBigSlot).quality, 90);
  // The new bytes match compressing the slot's buffer at 90, so recompression starts from the
  // buffer, not from the earlier JPEG.
  EXPECT_EQ(slot(kBigSlot).jpegBytes, compressJpeg(slot(kBigSlot).buffer, 90));
  EXPECT_EQ(label(controls(kBigSlot).byteSize),
            toQString(formatByteSize(static_cast<long long>(slot(kBigSlot).jpegBytes.size()))));
}

// A correction acts only on the active slot and builds on its previous result. Afterwards the
// slot's JPEG bytes are compressed again at the slot's own quality.
TEST_F(BrowserWindow, CorrectionsFromTheSlotMenuAccumulate) {
  open("", "");
  browser.activateFile(q(photo("a.jpg", 400, 300)));
  pressOn(controls(kMediumSlot).view);
  ASSERT_EQ(browser.activeView(), static_cast<int>(kMediumSlot));
  QAction* lighter = browser.menuAction("&Heller");
  ASSERT_NE(lighter, nullptr);
  const RgbImage bigBefore = slot(kBigSlot).buffer;
  const double start = meanBrightness(slot(kMediumSlot).buffer);
  lighter->trigger();
  const double once = meanBrightness(slot(kMediumSlot).buffer);
  lighter->trigger();
  const double twice = meanBrightness(slot(kMediumSlot).buffer);
  EXPECT_GT(once, start + 5);
  EXPECT_GT(twice, once + 5);
  EXPECT_EQ(slot(kMediumSlot).jpegBytes, compressJpeg(slot(kMediumSlot).buffer, slot(kMediumSlot).quality));
  EXPECT_EQ(slot(kBigSlot).buffer, bigBefore);  // the other slot untouched
  // The slot menu holds all of these actions as well, by caption.
  for (const char* caption : {"&Dunkler", "&erhöhen", "&verringern", "&Schärfen", "&Weichzeichnen",
                              "Schnellko&rrektur", "JPEG &Vorschau", "Als &mittleres Bild übernehmen",
                              "Als &großes Bild übernehmen", "&Alle übernehmen", "passend", "400%"})
    EXPECT_NE(browser.menuAction(QString::fromUtf8(caption)), nullptr) << caption;
}

TEST_F(BrowserWindow, AKeptGifOffersNoCorrectionsPreviewOrQuality) {
  const std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}};
  const std::string gif = dir.file("fotos/Anim.GIF");
  // A single 40 x 30 frame filled with palette index 1.
  quarvel::test::writeFile(gif, test::gifFile(40, 30, palette, {{0, 0, 40, 30, std::vector<std::uint8_t>(1200, 1), -1, false}}));
  open("", "");
  browser.activateFile(q(gif));
  ASSERT_TRUE(slot(kMediumSlot).holdsKeptGif());
  EXPECT_FALSE(controls(kMediumSlot).quality->isVisible());
  EXPECT_FALSE(controls(kMediumSlot).preview->isVisible());
  EXPECT_EQ(label(controls(kMediumSlot).byteSize), toQString(formatByteSize(pictureFileSize(gif))));
  pressOn(controls(kMediumSlot).view);
  // The enabled state is set when the menu is about to show, so the signal is emitted by hand
  // without popping the menu up.
  emit browser.slotMenu()->aboutToShow();
  for (const char* caption : {"&Heller", "&Schärfen", "Schnellko&rrektur", "JPEG &Vorschau"})
    EXPECT_FALSE(browser.menuAction(QString::fromUtf8(caption))->isEnabled()) << caption;
  EXPECT_TRUE(browser.menuAction("passend")->isEnabled());
  // Triggering a disabled correction directly still leaves the kept GIF and its shown size as they
  // were.
  browser.menuAction("&Heller")->trigger();  // even when reached, nothing changes
  EXPECT_EQ(label(controls(kMediumSlot).byteSize), toQString(formatByteSize(pictureFileSize(gif))));

  QTest::mouseClick(browser.okButton(), Qt::LeftButton);
  EXPECT_EQ(browser.mediumName(), "anim.gif");
  // OK copies the GIF byte for byte under the lowercased name instead of compressing it.
  EXPECT_EQ(quarvel::test::readFile(folders.MediumImagesFolder + "anim.gif"), quarvel::test::readFile(gif));
}

// Take-over actions are off until a source is loaded. The big slot takes a 500 x 500 source at
// width 400, and the medium slot changes only through "Alle übernehmen".
TEST_F(BrowserWindow, SourceMenuTakesOverAndIsOffWithoutSource) {
  open("", "");
  emit browser.sourceMenu()->aboutToShow();
  EXPECT_FALSE(browser.menuAction("&Alle übernehmen")->isEnabled());
  browser.clickFile(q(photo("a.jpg", 500, 500)));
  emit browser.sourceMenu()->aboutToShow();
  EXPECT_TRUE(browser.menuAction("&Alle übernehmen")->isEnabled());
  browser.menuAction("Als &großes Bild übernehmen")->trigger();
  EXPECT_FALSE(slot(kMediumSlot).changed);
  EXPECT_TRUE(slot(kBigSlot).changed);
  EXPECT_EQ(slot(kBigSlot).shown.width(), 400);
  browser.menuAction("&Alle übernehmen")->trigger();
  EXPECT_TRUE(slot(kMediumSlot).changed);
}

// The keys step the zoom by 10 and stay within 10 to 400. Before any view is pressed they act on
// the source view.
TEST_F(BrowserWindow, ZoomKeysFollowTheSourceViewWithinTheirLimits) {
  open("", "");
  browser.clickFile(q(photo("a.jpg", 300, 200)));
  PictureView* source = browser.sourceView();
  source->setZoomPercent(100);
  keypad(&browser, Qt::Key_Plus);  // no view clicked yet: the source view
  EXPECT_EQ(source->zoomPercent(), 110);
  source->setZoomPercent(400);
  keypad(&browser, Qt::Key_Plus);
  EXPECT_EQ(source->zoomPercent(), 400);
  source->setZoomPercent(10);
  keypad(&browser, Qt::Key_Minus);
  EXPECT_EQ(source->zoomPercent(), 10);

  browser.menuAction("&Alle übernehmen")->trigger();
  pressOn(controls(kBigSlot).view);
  source->setZoomPercent(50);
  // With a slot pressed, the key acts on that slot but starts from the source view's zoom: 50
  // minus 10 gives 40, and the source view stays at 50.
  keypad(&browser, Qt::Key_Minus);  // the active slot, from the source view's zoom
  EXPECT_EQ(controls(kBigSlot).view->zoomPercent(), 40);
  EXPECT_EQ(source->zoomPercent(), 50);
  browser.menuAction("150%")->trigger();
  EXPECT_EQ(controls(kBigSlot).view->zoomPercent(), 150);
  browser.menuAction("passend")->trigger();
  EXPECT_TRUE(controls(kBigSlot).view->fitsToWindow());
}

// Taking over without OK writes no files and does not store the quality in the settings file.
TEST_F(BrowserWindow, CancelWritesNothing) {
  open("alt.jpg", "alt.jpg");
  browser.activateFile(q(photo("neu.jpg", 600, 400)));
  QTest::mouseClick(browser.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(browser.result(), QDialog::Rejected);
  EXPECT_EQ(fileCount(folders.MediumImagesFolder), 0);
  EXPECT_EQ(fileCount(folders.BigImagesFolder), 0);
  EXPECT_FALSE(IniFile(folders.SettingsFile).hasKey("TImageBrowser2", "JPEGQualityMedium"));
}

// The preview opens at the slot's quality, 70. Accepting at 35 sets the slot, its slider and its
// JPEG bytes to 35, while the big slot stays at 70. Rejecting keeps 35.
TEST_F(BrowserWindow, PreviewButtonHandsItsQualityToTheSlot) {
  open("", "");
  browser.activateFile(q(photo("a.jpg", 600, 400)));
  auto shown = whenModalShown("TJpegPreviewForm", [](QWidget* w) {
    auto* preview = static_cast<TJpegPreviewForm*>(w);
    EXPECT_EQ(preview->qualitySlider()->value(), 70);
    preview->qualitySlider()->setValue(35);
    preview->accept();
  });
  QTest::mouseClick(controls(kMediumSlot).preview, Qt::LeftButton);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(slot(kMediumSlot).quality, 35);
  EXPECT_EQ(controls(kMediumSlot).quality->value(), 35);
  EXPECT_EQ(slot(kMediumSlot).jpegBytes, compressJpeg(slot(kMediumSlot).buffer, 35));
  EXPECT_EQ(slot(kBigSlot).quality, 70);

  shown = whenModalShown("TJpegPreviewForm", [](QWidget* w) {
    static_cast<TJpegPreviewForm*>(w)->qualitySlider()->setValue(90);
    static_cast<TJpegPreviewForm*>(w)->reject();
  });
  QTest::mouseClick(controls(kMediumSlot).preview, Qt::LeftButton);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(slot(kMediumSlot).quality, 35);  // cancel changes nothing
}

// The single browser shows a 500 x 100 logo at width 180. Its quality is stored under its own
// section, but with the medium key.
TEST_F(PictureWindowTest, SingleBrowserStoresItsQualityAsTheMediumOne) {
  const std::string logo = photo("Logo.png.jpg", 500, 100);
  TImageBrowser1 single;
  single.prepare({{folders.ImagesFolder, "alt_logo.gif"}});
  single.show();
  EXPECT_EQ(single.windowTitle(), "Bild auswählen");
  single.activateFile(q(logo));
  EXPECT_EQ(single.session().slot(0).shown.width(), 180);
  single.slotControls(0).quality->setValue(80);
  // The test waits for the quality timer so the slot is recompressed at 80 before OK.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !single.qualityTimer().isActive(); }, 10000));
  // The target folder is created only now, before the write on OK.
  makeFolders(folders.ImagesFolder);
  QTest::mouseClick(single.okButton(), Qt::LeftButton);
  EXPECT_EQ(single.name(), "logo.png.jpg");
  EXPECT_EQ(IniFile(folders.SettingsFile).readString("TImageBrowser1", "JPEGQualityMedium", ""), "80");
  EXPECT_TRUE(fileExists(folders.ImagesFolder + "logo.png.jpg"));
  saveScreenshot(&single, "image_browser1");
}

// Zoom slider position 5 means 100% and 7 means 200%, and both views follow it. Preparing
// compresses once; three quick quality changes then add exactly one more compression, at 30.
// Accepting stops the timer.
TEST_F(PictureWindowTest, JpegPreviewCompressesZoomsAndWaitsForTheSlider) {
  TJpegPreviewForm preview;
  const RgbImage picture = test::photoLike(240, 160);
  preview.prepare(picture, 70);
  preview.show();
  EXPECT_EQ(preview.windowTitle(), "JPEG Vorschau");
  EXPECT_EQ(preview.statusField(0)->text(), "Qualität: 70");
  EXPECT_EQ(preview.statusField(1)->text(),
            QStringLiteral("Dateigröße: %1 Bytes").arg(compressJpeg(picture, 70).size()));
  EXPECT_EQ(preview.statusField(2)->text(), "Zoom: 100");
  EXPECT_EQ(preview.zoomSlider()->value(), 5);
  EXPECT_EQ(preview.compressedView()->zoomPercent(), 100);
  preview.zoomSlider()->setValue(7);
  EXPECT_EQ(preview.statusField(2)->text(), "Zoom: 200");
  EXPECT_EQ(preview.originalView()->zoomPercent(), 200);
  EXPECT_EQ(preview.compressedView()->zoomPercent(), 200);
  preview.zoomSlider()->setValue(5);
  saveScreenshot(&preview, "jpeg_preview");

  for (int value : {50, 40, 30}) preview.qualitySlider()->setValue(value);
  EXPECT_EQ(preview.compressions(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview.compressions() > 1; }, 10000));
  EXPECT_EQ(preview.compressions(), 2);
  EXPECT_EQ(preview.statusField(0)->text(), "Qualität: 30");
  EXPECT_EQ(preview.quality(), 30);
  preview.accept();
  EXPECT_FALSE(preview.compressTimer().isActive());
}

}  // namespace
}  // namespace quarvel::pictures
