/*
 * Turns file bytes into an RgbImage by choosing a decoder from the signature at the start of the
 * data. decodePictureReduced is the core; decodePicture and loadPictureFile ask it for full size.
 */
#include "pictures/picture_loader.h"

#include <cstring>

#include "core/file_util.h"
#include "pictures/format_readers.h"
#include "pictures/jpeg_codec.h"

namespace quarvel::pictures {

PictureFormat detectPictureFormat(std::string_view bytes) {
  auto startsWith = [&](std::string_view signature) { return bytes.substr(0, signature.size()) == signature; };
  if (startsWith("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (startsWith("\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
  if (startsWith("GIF87a") || startsWith("GIF89a")) return PictureFormat::Gif;
  if (startsWith("BM")) return PictureFormat::Bmp;
  // Classic TIFF (42) and BigTIFF (43), in both byte orders.
  if (startsWith(std::string_view("II*\0", 4)) || startsWith(std::string_view("MM\0*", 4)) ||
      startsWith(std::string_view("II+\0", 4)) || startsWith(std::string_view("MM\0+", 4)))
    return PictureFormat::Tiff;
  return PictureFormat::Unknown;
}

std::string readPictureFileBytes(const std::string& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) throw PictureError("Die Datei kann nicht gelesen werden.");
  if (bytes.empty()) throw PictureError("Die Datei ist leer.");
  return bytes;
}

ReducedPicture decodePictureReduced(std::string_view bytes, const NeededSize& needed) {
  // Checked here as well, because this entry point receives bytes that did not go through
  // readPictureFileBytes.
  if (bytes.empty()) throw PictureError("Die Datei ist leer.");
  ReducedPicture result;
  switch (detectPictureFormat(bytes)) {
    // The JPEG decoder fills in the upright full size itself and may reduce the picture; the other
    // formats ignore needed and always decode at full size.
    case PictureFormat::Jpeg: return detail::decodeJpegReduced(bytes, needed);
    case PictureFormat::Png: result.image = detail::decodePng(bytes); break;
    case PictureFormat::Gif: result.image = detail::decodeGif(bytes); break;
    case PictureFormat::Bmp: result.image = detail::decodeBmp(bytes); break;
    case PictureFormat::Tiff: result.image = detail::decodeTiff(bytes); break;
    case PictureFormat::Unknown:
      throw PictureError("Das Dateiformat wird nicht erkannt (lesbar sind JPEG, GIF, BMP, PNG und TIFF).");
  }
  // Without a reduction, the decoded size is the full size.
  result.fullWidth = result.image.width();
  result.fullHeight = result.image.height();
  return result;
}

RgbImage decodePicture(std::string_view bytes) { return decodePictureReduced(bytes, nullptr).image; }

RgbImage loadPictureFile(const std::string& path) { return decodePicture(readPictureFileBytes(path)); }

}  // namespace quarvel::pictures
