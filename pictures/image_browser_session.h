// The logic of one showing of a picture browser: the article variant with a medium and
// a big slot (TImageBrowser2) or the single-picture variant (TImageBrowser1, the shop
// logos). The window only draws, runs the timers and forwards clicks; everything that
// decides or changes a picture happens here.
//
// States: opened (slots hold their existing pictures, nothing changed) -> a source is
// selected (selectSource) -> slots are taken over, corrected, recompressed (each marks
// its slot changed) -> accept writes the changed slots, or the window is cancelled and
// nothing is written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ini_file.h"
#include "pictures/picture_slot.h"

namespace quarvel::pictures {

enum class BrowserVariant { Article, Single };

inline constexpr std::size_t kMediumSlot = 0;
inline constexpr std::size_t kBigSlot = 1;

// File list filter and the test a clicked file must pass to count as a picture: its
// extension with the dot, in lower case, occurs in ".jpg.jpeg.tiff.gif.jpeg.tif.bmp.png".
inline constexpr char kPictureFileMask[] = "*.gif;*.bmp;*.jpg;*.png;*.tif;*.tiff;*.jpeg";
bool countsAsPictureFile(const std::string& fileName);

// Zoom menu items (besides "passend") and the nine steps of the preview's zoom slider.
inline constexpr std::array<int, 8> kZoomMenuPercents = {10, 25, 50, 75, 100, 150, 200, 400};
inline constexpr std::array<int, 9> kPreviewZoomPercents = {10, 25, 50, 75, 100, 150, 200, 300, 400};
// Keypad + and -: the source view's zoom plus or minus 10; nothing above 390 % for +
// and below 20 % for -.
std::optional<int> zoomKeyPercent(int sourceZoom, bool plus);

// Status fields of the JPEG preview window.
std::string previewQualityText(int quality);       // "Qualität: 70"
std::string previewFileSizeText(long long bytes);  // "Dateigröße: 12345 Bytes"
std::string previewZoomText(double zoomPercent);   // "Zoom: 150"

class ImageBrowserSession {
 public:
  explicit ImageBrowserSession(BrowserVariant variant);

  BrowserVariant variant() const { return variant_; }
  int sharpenFactor() const;

  // Showing the window: settings and stored qualities from the settings file, then each
  // slot from its folder and current name (article: medium, big; single: one).
  void open(const IniFile& settingsFile, const std::vector<std::pair<std::string, std::string>>& foldersAndNames);
  // After "Einstellungen...": boxes and options again; qualities stay as they are.
  void rereadSettings(const IniFile& settingsFile);
  const PictureSettings& settings() const { return settings_; }

  // Single click on a picture file: empty on success, else the text of the error box
  // ("Fehler beim Laden der Bilddatei: " + the loader's message); the previous source
  // picture stays then, and the path is remembered all the same.
  std::string selectSource(const std::string& path);
  bool hasSource() const { return sourceLoaded_; }
  const RgbImage& source() const { return source_; }
  const std::string& sourcePath() const { return sourcePath_; }
  bool sourceIsGif() const;
  long long sourceFileSize() const { return pictureFileSize(sourcePath_); }
  std::string sourceStatusText() const;  // "Quelldatei: " + path

  // Take over the source picture into a slot ("Als &mittleres Bild übernehmen" ...).
  // False when no source is loaded. Throws PictureError.
  bool takeOver(std::size_t slot);
  bool takeOverAll();  // medium, then big
  // Double click: select, then take over into the ticked slots (the single slot always).
  std::string activate(const std::string& path, bool intoMedium = true, bool intoBig = true);

  bool correct(std::size_t slot, Correction correction);
  // The quality slider; the caller recompresses when its timer fires.
  void setQuality(std::size_t slot, int quality);
  void recompressSlot(std::size_t slot);

  std::size_t slotCount() const { return slots_.size(); }
  const PictureSlot& slot(std::size_t index) const { return slots_.at(index); }

  // OK: writes the changed slots (big first, then medium), then stores the qualities.
  // Throws PictureError when a write fails; the qualities are not stored then.
  void accept(IniFile& settingsFile);
  // What the caller stores: each slot's name (the given one when it was not changed).
  std::vector<std::string> names() const;

 private:
  BrowserVariant variant_;
  PictureSettings settings_;
  JpegQualities qualities_;
  std::vector<PictureSlot> slots_;
  RgbImage source_;
  std::string sourcePath_;
  bool sourceLoaded_ = false;
};

}  // namespace quarvel::pictures
