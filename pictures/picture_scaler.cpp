/*
 * Decodes a picture once, then fits it into the medium and the big box and compresses each at its
 * own quality. A GIF that the settings keep is returned byte for byte for both sizes.
 * writeScaledPair then stores the pair through writePicture.
 */
#include "pictures/picture_scaler.h"

#include <algorithm>
#include <cmath>

#include "core/file_util.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_slot.h"
#include "pictures/resample.h"

namespace quarvel::pictures {

namespace {

void writePicture(const ScaledPicture& picture, const std::string& folder) {
  // The folder is checked first, so that a missing folder gives its own message instead of a write
  // error.
  if (!folderExists(folder))
    throw PictureError("Der Ordner " + pictureNameFromFileName(folder) + " existiert nicht.");
  const std::string path = pictureFilePath(folder, picture.name);
  if (!writeFileAtomically(path, picture.bytes))
    throw PictureError("Die Bilddatei " + pictureNameFromFileName(path) + " kann nicht geschrieben werden.");
}

}  // namespace

ScaledPair scalePictureFile(const std::string& path, const PictureSettings& settings, const JpegQualities& qualities,
                            DecodeMode mode) {
  const std::string bytes = readPictureFileBytes(path);
  // A kept GIF is decoded only to learn its size; both halves share the original bytes and a name
  // made with false instead of true.
  if (keepsGifUnchanged(path, settings)) {
    const RgbImage picture = decodePicture(bytes);
    const ScaledPicture kept{targetPictureName(path, false), bytes, picture.width(), picture.height(), true};
    return {kept, kept};
  }
  const FitOptions options = settings.fitOptions();
  // Asked with the upright full size once the header is read; the answer sets how far a JPEG may
  // be reduced.
  const auto needed = [&](int fullWidth, int fullHeight) -> std::pair<int, int> {
    if (mode == DecodeMode::Full) return {0, 0};
    int width = 0, height = 0;
    for (const PictureBox& box : {settings.medium, settings.big}) {
      const FitResult fit = fitToBox(fullWidth, fullHeight, box.width, box.height, options);
      // If either box takes the picture without resampling, that box compresses the decoded image
      // as it is, so the whole picture is needed at full size.
      if (!fit.resample) return {0, 0};
      // The larger of the two fits, times the margin: fits of 400x300 and 800x600 need at least
      // 1600x1200.
      width = std::max(width, static_cast<int>(std::ceil(fit.width * kReducedDecodeMargin)));
      height = std::max(height, static_cast<int>(std::ceil(fit.height * kReducedDecodeMargin)));
    }
    return {width, height};
  };
  const ReducedPicture decoded = decodePictureReduced(bytes, needed);

  auto make = [&](const PictureBox& box, int quality) {
    // The fit is computed from the full size, not the reduced one, so the target size does not
    // depend on the decode scale.
    const FitResult fit = fitToBox(decoded.fullWidth, decoded.fullHeight, box.width, box.height, options);
    ScaledPicture result;
    result.name = targetPictureName(path, true);
    if (fit.resample) {
      const RgbImage scaled = resampleLanczos3(decoded.image, fit.width, fit.height);
      result.bytes = compressJpeg(scaled, quality);
    } else {
      // Here decoded.image is at full size, because needed answered 0, 0 for this case.
      result.bytes = compressJpeg(decoded.image, quality);
    }
    result.width = fit.width;
    result.height = fit.height;
    return result;
  };
  return {make(settings.medium, qualities.medium), make(settings.big, qualities.big)};
}

void writeScaledPair(const ScaledPair& pair, const std::string& mediumFolder, const std::string& bigFolder) {
  // If the big picture cannot be written, the exception stops here and the medium picture is not
  // written.
  writePicture(pair.big, bigFolder);
  writePicture(pair.medium, mediumFolder);
}

}  // namespace quarvel::pictures
