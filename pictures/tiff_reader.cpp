// TIFF through libtiff's RGBA interface, which already handles 16-bit, palette, grey,
// CMYK and YCbCr pictures. Errors are caught per file by an error handler of our own
// (libtiff's default one only prints). Of a multi-page file the first page is read.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pictures/format_readers.h"

namespace quarvel::pictures::detail {

namespace {

// The state behind the client callbacks: the whole file in memory, the read position, and the
// first error that libtiff reported.
struct TiffSource {
  std::string_view data;
  toff_t position = 0;
  std::string message;
};

extern "C" tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t size) {
  auto* source = static_cast<TiffSource*>(handle);
  // A read that reaches the end returns fewer bytes, and a read at or past the end returns 0.
  if (size <= 0 || source->position >= source->data.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), source->data.size() - source->position);
  std::memcpy(out, source->data.data() + source->position, n);
  source->position += n;
  return static_cast<tmsize_t>(n);
}

// Writing is refused, since the file is only ever opened for reading.
extern "C" tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }

extern "C" toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffSource*>(handle);
  const toff_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->data.size() : 0;
  source->position = base + offset;  // reads past the end just return nothing
  return source->position;
}

extern "C" int tiffClose(thandle_t) { return 0; }
extern "C" toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->data.size(); }
// Offers no mapping, so libtiff reads everything through tiffRead.
extern "C" int tiffMap(thandle_t, void**, toff_t*) { return 0; }
extern "C" void tiffUnmap(thandle_t, void*, toff_t) {}

extern "C" int tiffError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* source = static_cast<TiffSource*>(user);
  // Only the first message is kept, so later errors cannot replace it.
  if (source->message.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    source->message = text;
  }
  return 1;
}

extern "C" int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffGuard {
  TIFF* tiff;
  ~TiffGuard() {
    if (tiff) TIFFClose(tiff);
  }
};

[[noreturn]] void throwTiffError(const TiffSource& source) {
  throw PictureError(std::string("Die TIFF-Datei ist fehlerhaft oder unvollst\xE4ndig (") +
                     (source.message.empty() ? "unbekannter Fehler" : source.message) + ").");
}

}  // namespace

RgbImage decodeTiff(std::string_view bytes) {
  TiffSource source{bytes, 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The handler gets &source as its user pointer, so each call collects its own error text.
  TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
  // Caps any single libtiff allocation at the size of the largest allowed RGBA raster, which is 4
  // bytes per pixel.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxPicturePixels * 4);
  // Mode "rm" means read only, without memory mapping.
  TiffGuard guard{TIFFClientOpenExt("TIFF", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                    tiffSize, tiffMap, tiffUnmap, options)};
  TIFFOpenOptionsFree(options);
  if (!guard.tiff) throwTiffError(source);

  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(guard.tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(guard.tiff, TIFFTAG_IMAGELENGTH, &height))
    throw PictureError("Die TIFF-Datei gibt keine Bildgr\xF6\xDF" "e an.");
  checkPictureSize(width, height);
  char reason[1024] = {};
  if (!TIFFRGBAImageOK(guard.tiff, reason))
    throw PictureError(std::string("Diese Art von TIFF-Datei wird nicht unterst\xFCtzt (") + reason + ").");

  // Holds one packed RGBA word per pixel and is allocated only after checkPictureSize has passed.
  std::vector<std::uint32_t> raster(std::size_t(width) * height);
  // Even a success result counts as a failure when the error handler recorded a message; the final
  // 1 asks the reader to stop at the first error.
  if (!TIFFReadRGBAImageOriented(guard.tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1) ||
      !source.message.empty())
    throwTiffError(source);

  // The RGBA interface gives colours premultiplied by alpha: laying them on white
  // only adds the uncovered part.
  RgbImage image(static_cast<int>(width), static_cast<int>(height));
  const std::uint32_t* in = raster.data();
  unsigned char* out = image.data();
  for (std::size_t i = 0, n = raster.size(); i < n; ++i, ++in, out += 3) {
    // For example, premultiplied red 128 at alpha 128 gives white 127, so red becomes 255 and
    // green and blue become 127; alpha 255 leaves the colour unchanged.
    const unsigned white = 255 - TIFFGetA(*in);
    out[0] = static_cast<unsigned char>(std::min<unsigned>(255, TIFFGetR(*in) + white));
    out[1] = static_cast<unsigned char>(std::min<unsigned>(255, TIFFGetG(*in) + white));
    out[2] = static_cast<unsigned char>(std::min<unsigned>(255, TIFFGetB(*in) + white));
  }
  return image;
}

}  // namespace quarvel::pictures::detail
