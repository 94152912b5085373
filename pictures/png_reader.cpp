// PNG through libpng. libpng reports errors by longjmp to png_jmpbuf; our error
// function keeps the message first. Palette, grey, 16-bit and transparent pictures all
// come out as 8-bit RGB, transparency laid on white.
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "pictures/format_readers.h"

namespace quarvel::pictures::detail {

namespace {

// Holds the read position and the last error text, and is reached from the callbacks through
// libpng's io and error pointers.
struct PngSource {
  std::string_view data;
  std::size_t position = 0;
  char message[256] = {};
};

extern "C" void pngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // The subtraction cannot wrap, because position never passes the data's size. A short file ends
  // in png_error, which calls pngError and therefore never returns here.
  if (length > source->data.size() - source->position) png_error(png, "unexpected end of file");
  std::memcpy(out, source->data.data() + source->position, length);
  source->position += length;
}

extern "C" void pngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  // Jumps back to the setjmp in decodePng, because a libpng error function must not return.
  png_longjmp(png, 1);
}

extern "C" void pngWarning(png_structp, png_const_charp) {}

struct PngGuard {
  png_structp png;
  png_infop info;
  // Runs both during the throw after a longjmp and on a normal return. A null info is passed as
  // null, so a failed png_create_info_struct is still cleaned up.
  ~PngGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Alpha already scaled to 0 ... 255; the colour laid on white.
inline unsigned char overWhite(unsigned c, unsigned alpha) {
  // This is a rounded division of the blend c x alpha + 255 x (255 - alpha). For example, c = 0 at
  // alpha 128 gives 32512 / 255 = 127, while an opaque pixel keeps its colour.
  return static_cast<unsigned char>((c * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

RgbImage decodePng(std::string_view bytes) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    throw PictureError("Die Datei ist keine PNG-Datei.");
  // Every object with a destructor is made before setjmp and reached through pointers that never
  // change afterwards. As a result, the longjmp skips no destructor, and the throw below can
  // release them all.
  auto source = std::make_unique<PngSource>();
  source->data = bytes;
  auto image = std::make_unique<RgbImage>();
  auto rows = std::make_unique<std::vector<png_bytep>>();
  auto rgba = std::make_unique<std::vector<unsigned char>>();

  PngGuard guard{png_create_read_struct(PNG_LIBPNG_VER_STRING, source.get(), pngError, pngWarning), nullptr};
  if (!guard.png) throw PictureError("Die PNG-Bibliothek kann nicht gestartet werden.");
  guard.info = png_create_info_struct(guard.png);
  if (!guard.info) throw PictureError("Die PNG-Bibliothek kann nicht gestartet werden.");
  png_structp png = guard.png;
  png_infop info = guard.info;
  // Every libpng error returns here with a nonzero value and becomes a PictureError that carries
  // the saved message.
  if (setjmp(png_jmpbuf(png)))
    throw PictureError(std::string("Die PNG-Datei ist fehlerhaft oder unvollst\xE4ndig (") + source->message + ").");

  png_set_read_fn(png, source.get(), pngRead);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  checkPictureSize(width, height);

  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  // Taken before the transforms: a tRNS chunk is turned into an alpha channel below, so both cases
  // end up with four channels.
  const bool transparent = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t channels = transparent ? 4 : 3;
  // The copy below assumes exactly width x channels bytes of 8-bit samples per row, so any other
  // result of the transforms is refused.
  if (png_get_rowbytes(png, info) != width * channels || png_get_bit_depth(png, info) != 8)
    throw PictureError("Diese Art von PNG-Datei wird nicht unterst\xFCtzt.");

  *image = RgbImage(static_cast<int>(width), static_cast<int>(height));
  if (!transparent) {
    rows->resize(height);
    // Opaque pictures are decoded straight into the image, whose rows are packed 8-bit RGB like
    // libpng's output; png_read_image also runs all interlace passes.
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image->row(static_cast<int>(y));
    png_read_image(png, rows->data());
    return std::move(*image);
  }
  // Interlaced pictures need all rows at once; the others go row by row.
  const png_uint_32 bufferedRows = passes > 1 ? height : 1;
  rgba->resize(std::size_t(width) * 4 * bufferedRows);
  rows->resize(bufferedRows);
  for (png_uint_32 y = 0; y < bufferedRows; ++y) (*rows)[y] = rgba->data() + std::size_t(y) * width * 4;
  if (passes > 1) png_read_image(png, rows->data());
  for (png_uint_32 y = 0; y < height; ++y) {
    const unsigned char* in = (*rows)[passes > 1 ? y : 0];
    // Non-interlaced rows share one buffer: each row is read into it and blended before the next
    // row overwrites it.
    if (passes == 1) png_read_row(png, (*rows)[0], nullptr);
    unsigned char* out = image->row(static_cast<int>(y));
    for (png_uint_32 x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = overWhite(in[0], in[3]);
      out[1] = overWhite(in[1], in[3]);
      out[2] = overWhite(in[2], in[3]);
    }
  }
  return std::move(*image);
}

}  // namespace quarvel::pictures::detail
