/*
 * Holds the state of one picture browser from opening to accept: settings, JPEG qualities, the
 * source picture and one slot per target. The Article variant has two slots, the other one. open
 * must come first; it rereads settings and qualities, forgets the source and opens each slot with
 * its folder and name. selectSource loads a source, after which takeOver, correct, setQuality and
 * recompressSlot work on slots. accept writes the changed slots and stores the qualities in the
 * section of its variant.
 */
#include "pictures/image_browser_session.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "pictures/picture_loader.h"

namespace quarvel::pictures {

namespace {

std::string lowerExtensionOf(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  const std::size_t dot = fileName.find_last_of('.');
  // A dot before the last slash belongs to a folder, so there is no extension: "a.b/c" gives an
  // empty string.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return lowerCase(fileName.substr(dot));
}

}  // namespace

bool countsAsPictureFile(const std::string& fileName) {
  // The lower-cased extension, dot included, is searched for in this string, so ".PNG" and ".png"
  // both match.
  static const std::string extensions = ".jpg.jpeg.tiff.gif.jpeg.tif.bmp.png";
  return extensions.find(lowerExtensionOf(fileName)) != std::string::npos;
}

std::optional<int> zoomKeyPercent(int sourceZoom, bool plus) {
  // Steps of 10 kept within 10 to 400: 395 plus gives nullopt, 20 minus gives 10, 15 minus gives
  // nullopt.
  if (plus) return sourceZoom > 390 ? std::nullopt : std::optional<int>(sourceZoom + 10);
  return sourceZoom < 20 ? std::nullopt : std::optional<int>(sourceZoom - 10);
}

std::string previewQualityText(int quality) { return "Qualit\xE4t: " + formatInt(quality); }

std::string previewFileSizeText(long long bytes) { return "Dateigr\xF6\xDF" "e: " + formatInt(bytes) + " Bytes"; }

std::string previewZoomText(double zoomPercent) { return "Zoom: " + formatFloat(zoomPercent, "0"); }

ImageBrowserSession::ImageBrowserSession(BrowserVariant variant)
    : variant_(variant), slots_(variant == BrowserVariant::Article ? 2 : 1) {}

int ImageBrowserSession::sharpenFactor() const {
  return variant_ == BrowserVariant::Article ? kArticleSharpenFactor : kSingleSharpenFactor;
}

void ImageBrowserSession::rereadSettings(const IniFile& settingsFile) {
  settings_ = readPictureSettings(settingsFile);
  slots_[0].box = settings_.medium;
  if (variant_ == BrowserVariant::Article) slots_[kBigSlot].box = settings_.big;
}

void ImageBrowserSession::open(const IniFile& settingsFile,
                               const std::vector<std::pair<std::string, std::string>>& foldersAndNames) {
  rereadSettings(settingsFile);
  qualities_ = readJpegQualities(settingsFile);
  source_ = {};
  sourcePath_.clear();
  sourceLoaded_ = false;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // Slots beyond the given pairs open with an empty folder and name.
    const auto& [folder, name] = i < foldersAndNames.size() ? foldersAndNames[i] : std::pair<std::string, std::string>();
    openSlot(slots_[i], folder, name);
  }
  // The qualities are set after the slots are opened.
  slots_[0].quality = qualities_.medium;
  if (variant_ == BrowserVariant::Article) slots_[kBigSlot].quality = qualities_.big;
}

std::string ImageBrowserSession::selectSource(const std::string& path) {
  // The path is kept even when loading fails; source_ and sourceLoaded_ then keep their earlier
  // values.
  sourcePath_ = path;
  try {
    source_ = loadPictureFile(path);
    sourceLoaded_ = true;
    return {};
  } catch (const PictureError& e) {
    // Errors come back as prefixed text; an empty string means the load worked.
    return std::string(kLoadErrorPrefix) + e.what();
  }
}

bool ImageBrowserSession::sourceIsGif() const {
  return lowerExtensionOf(sourcePath_) == ".gif";
}

std::string ImageBrowserSession::sourceStatusText() const {
  return "Quelldatei: " + pictureNameFromFileName(sourcePath_);
}

bool ImageBrowserSession::takeOver(std::size_t slot) {
  // Without a loaded source nothing happens and false is returned.
  if (!sourceLoaded_) return false;
  pictures::takeOver(slots_.at(slot), source_, sourcePath_, settings_);
  return true;
}

bool ImageBrowserSession::takeOverAll() {
  if (!sourceLoaded_) return false;
  for (std::size_t i = 0; i < slots_.size(); ++i) takeOver(i);
  return true;
}

std::string ImageBrowserSession::activate(const std::string& path, bool intoMedium, bool intoBig) {
  std::string error = selectSource(path);
  if (!error.empty()) return error;
  try {
    if (variant_ == BrowserVariant::Single) {
      // The Single variant always fills its one slot; the two flags matter only for the article
      // browser.
      takeOver(0);
    } else {
      if (intoMedium) takeOver(kMediumSlot);
      if (intoBig) takeOver(kBigSlot);
    }
  } catch (const PictureError& e) {
    // Errors while taking over come back as text, like load errors.
    return e.what();
  }
  return {};
}

bool ImageBrowserSession::correct(std::size_t slot, Correction correction) {
  return correctSlot(slots_.at(slot), correction, sharpenFactor());
}

void ImageBrowserSession::setQuality(std::size_t slot, int quality) {
  // Clamped to 0 to 100: 120 becomes 100, -5 becomes 0.
  slots_.at(slot).quality = std::clamp(quality, 0, 100);
}

void ImageBrowserSession::recompressSlot(std::size_t slot) {
  PictureSlot& s = slots_.at(slot);
  // Kept GIFs and empty slots are left alone and not marked changed.
  if (s.holdsKeptGif() || s.buffer.isEmpty()) return;
  recompress(s);
  s.changed = true;
}

void ImageBrowserSession::accept(IniFile& settingsFile) {
  // Slots are written from last to first, so the big slot comes before the medium one.
  for (std::size_t i = slots_.size(); i-- > 0;)
    if (slots_[i].changed) writeSlot(slots_[i]);
  // Starting from qualities_ keeps the other stored qualities; only medium, and for Article big,
  // take the slot values.
  JpegQualities stored = qualities_;
  stored.medium = slots_[0].quality;
  if (variant_ == BrowserVariant::Article) {
    stored.big = slots_[kBigSlot].quality;
    writeJpegQualities(settingsFile, kArticleBrowserSection, stored);
  } else {
    writeJpegQualities(settingsFile, kQualitySection, stored);
  }
}

std::vector<std::string> ImageBrowserSession::names() const {
  std::vector<std::string> result;
  for (const auto& s : slots_) result.push_back(s.name);
  return result;
}

}  // namespace quarvel::pictures
