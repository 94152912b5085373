// GIF through giflib: the first frame, laid on white where it is transparent or does
// not cover the logical screen. giflib reports errors by return codes, not jumps.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/format_readers.h"

namespace quarvel::pictures::detail {

namespace {

// Reading state for giflib: the whole file in memory and the offset of the next unread byte.
struct GifSource {
  std::string_view data;
  std::size_t position = 0;
};

extern "C" int gifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  // Copies at most what is left, with negative lengths taken as 0; 10 bytes left and 256 asked
  // gives 10, and the short count is how the end of the data reaches giflib.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                              source->data.size() - source->position);
  std::memcpy(out, source->data.data() + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

// Closes the file on every exit, throws included, so throwGifError may leave from any point of
// decodeGif.
struct GifGuard {
  GifFileType* gif;
  ~GifGuard() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void throwGifError(int code) {
  const char* text = GifErrorString(code);
  // A fixed text stands in when giflib has no string for the code.
  throw PictureError(std::string("Die GIF-Datei ist fehlerhaft oder unvollst\xE4ndig (") +
                     (text ? text : "Bilddaten unvollst\xE4ndig") + ").");
}

}  // namespace

RgbImage decodeGif(std::string_view bytes) {
  GifSource source{bytes};
  int error = 0;
  GifGuard guard{DGifOpen(&source, gifRead, &error)};
  GifFileType* gif = guard.gif;
  if (!gif) throwGifError(error);

  // Kept across records, so a graphics control extension applies to the image record after it.
  int transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) throwGifError(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw PictureError("Die GIF-Datei enth\xE4lt kein Bild.");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throwGifError(gif->Error);
      // block[0] is the sub-block length; only a 4-byte block is decoded as graphics control.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparentIndex = control.TransparentColor;
      }
      // The remaining sub-blocks of the extension must be read before the next record type.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throwGifError(gif->Error);
      }
      continue;
    }
    // Other record types are skipped.
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif) == GIF_ERROR) throwGifError(gif->Error);
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour table wins over the global one.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || colors->ColorCount <= 0) throw PictureError("Die GIF-Datei hat keine Farbtabelle.");
    checkPictureSize(frame.Width, frame.Height);
    // A frame may reach beyond the logical screen (or the screen size be 0): the
    // picture then grows to hold the whole frame.
    const long long canvasWidth = std::max<long long>(gif->SWidth, (long long)frame.Left + frame.Width);
    const long long canvasHeight = std::max<long long>(gif->SHeight, (long long)frame.Top + frame.Height);
    checkPictureSize(canvasWidth, canvasHeight);
    // Starts all white, so transparent pixels and areas the frame does not cover stay white.
    RgbImage image(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight), {255, 255, 255});

    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    auto readRow = [&](int row) {
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) throwGifError(gif->Error);
      // The frame sits at its Left and Top offset in the canvas, 3 bytes per pixel.
      unsigned char* out = image.row(frame.Top + row) + std::size_t(frame.Left) * 3;
      for (int x = 0; x < frame.Width; ++x, out += 3) {
        const int index = line[static_cast<std::size_t>(x)];
        if (index == transparentIndex) continue;
        // Indexes past the colour table become black.
        if (index >= colors->ColorCount) {
          out[0] = out[1] = out[2] = 0;
          continue;
        }
        const GifColorType& c = colors->Colors[index];
        out[0] = c.Red;
        out[1] = c.Green;
        out[2] = c.Blue;
      }
    };
    if (frame.Interlace) {
      // Four passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2; a 10-row frame is read as rows
      // 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < frame.Height; row += step[pass]) readRow(row);
    } else {
      for (int row = 0; row < frame.Height; ++row) readRow(row);
    }
    // Only the first image record is decoded; later frames are never read.
    return image;
  }
}

}  // namespace quarvel::pictures::detail
