// libjpeg's default error handler ends the process; ours jumps back with setjmp/longjmp
// and turns the library's message into a PictureError. Between setjmp and the jump only
// C frames of the library run, and the objects of the jumping frame are either set up
// before setjmp or live on the heap, so nothing is skipped that needs destroying.
#include "pictures/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace quarvel::pictures {

namespace {

// libjpeg's pub comes first, so the err pointer the library hands to the callbacks can be cast
// back to the whole struct. jump is the setjmp target of the running decode or compress, and
// message holds the formatted library text for the PictureError.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Stands in for libjpeg's error_exit, which must not return: it formats the library's message into
// the manager, then jumps back to the setjmp of the running call, which throws.
extern "C" void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are passed over, except the end of the data in mid-picture: a truncated
// file would otherwise come out with a grey lower part and look like a good one.
extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level) {
  // libjpeg passes level -1 for warnings and 0 or more for trace messages. Only the warning that
  // the data ended before the last scanline becomes an error; every other message returns and
  // decoding goes on.
  if (level >= 0 || cinfo->err->msg_code != JWRN_JPEG_EOF) return;
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Runs before jpeg_create_*, so errors raised while the object is being created already go through
// the jump.
void installErrorManager(j_common_ptr cinfo, JpegErrorManager& err) {
  cinfo->err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegErrorExit;
  err.pub.emit_message = jpegEmitMessage;
  err.message[0] = '\0';
}

[[noreturn]] void throwDecodeError(const char* libraryMessage) {
  throw PictureError(std::string("Die JPEG-Datei ist fehlerhaft oder unvollst\xE4ndig (") + libraryMessage + ").");
}

struct DecompressGuard {
  jpeg_decompress_struct* cinfo;
  ~DecompressGuard() { jpeg_destroy_decompress(cinfo); }
};

// Also frees the output buffer that jpeg_mem_dest allocates; it holds the caller's pointer,
// because the library replaces the buffer while writing.
struct CompressGuard {
  jpeg_compress_struct* cinfo;
  unsigned char** buffer;
  ~CompressGuard() {
    jpeg_destroy_compress(cinfo);
    std::free(*buffer);
  }
};

// Byte order as the TIFF header gives it ("MM" big-endian, "II" little-endian): the bytes 00 2A
// read as 42 big-endian and 10752 little-endian.
std::uint16_t readU16(const unsigned char* p, bool bigEndian) {
  return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t readU32(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                   : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
}

bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Rounds up: ceilDiv(1001, 8) is 126, so a partial last block still counts.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// One row of CMYK to RGB. Adobe's files (the usual CMYK JPEGs) store the inks inverted.
void cmykToRgb(const unsigned char* in, unsigned char* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4, out += 3) {
    int c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // With inks stored inverted (255 means no ink), R is c·k/255 of the stored values, and plain
    // files are inverted first. Stored c 255 and k 128 give (32640+127)/255 = 128; the +127 rounds
    // to nearest.
    out[0] = static_cast<unsigned char>((c * k + 127) / 255);
    out[1] = static_cast<unsigned char>((m * k + 127) / 255);
    out[2] = static_cast<unsigned char>((y * k + 127) / 255);
  }
}

}  // namespace

namespace detail {

int exifOrientation(const unsigned char* data, std::size_t size) {
  // The segment starts with "Exif" and two zero bytes, followed by the 8-byte TIFF header; fewer
  // than 14 bytes cannot hold both. Every unreadable case yields 1, upright.
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const unsigned char* tiff = data + 6;
  const std::size_t tiffSize = size - 6;
  bool bigEndian;
  if (tiff[0] == 'M' && tiff[1] == 'M') bigEndian = true;
  else if (tiff[0] == 'I' && tiff[1] == 'I') bigEndian = false;
  else return 1;
  // The header holds the magic number 42, then the offset of the first IFD, counted from the start
  // of the header.
  if (readU16(tiff + 2, bigEndian) != 42) return 1;
  const std::uint32_t ifd = readU32(tiff + 4, bigEndian);
  // ifd > tiffSize is tested first, so the subtraction cannot wrap; the IFD's 2-byte entry count
  // must lie inside the data.
  if (ifd > tiffSize || tiffSize - ifd < 2) return 1;
  const unsigned count = readU16(tiff + ifd, bigEndian);
  for (unsigned i = 0; i < count; ++i) {
    // Each entry has 12 bytes: tag, type, count, value. A SHORT value sits in the first two bytes
    // of the value field, at offset 8.
    const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
    if (entry + 12 > tiffSize) return 1;
    if (readU16(tiff + entry, bigEndian) != 0x0112) continue;
    if (readU16(tiff + entry + 2, bigEndian) != 3) return 1;  // SHORT
    const int value = readU16(tiff + entry + 8, bigEndian);
    // Values outside 1 to 8 count as upright.
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

RgbImage applyOrientation(RgbImage image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const int w = image.width(), h = image.height();
  RgbImage out = swapsSides(orientation) ? RgbImage(h, w) : RgbImage(w, h);
  // For each output pixel, the switch picks its source pixel. Orientation 6 on a 4x2 source gives
  // a 2x4 output whose pixel (0,0) comes from source (0,1), the bottom-left corner: a quarter turn
  // clockwise.
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        case 8: sx = w - 1 - y; sy = x; break;
      }
      out.setPixel(x, y, image.pixel(sx, sy));
    }
  }
  return out;
}

ReducedPicture decodeJpegReduced(std::string_view bytes, const NeededSize& needed) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrorManager err;
  // Everything changed after setjmp lives on the heap, safe from the jump.
  struct State {
    ReducedPicture result;
    std::vector<unsigned char> cmykRow;
    int orientation = 1;
  };
  auto state = std::make_unique<State>();
  ReducedPicture* const result = &state->result;
  int& orientation = state->orientation;
  installErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
  DecompressGuard guard{&cinfo};
  // setjmp returns nonzero only after a longjmp. Throwing from here unwinds guard and state
  // normally.
  if (setjmp(err.jump)) throwDecodeError(err.message);

  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  // Keeps APP1 segments up to the largest marker length, so the orientation can be read once the
  // header is in.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  // A file may carry several APP1 segments; the first that gives an orientation other than 1 wins.
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    orientation = exifOrientation(m->data, m->data_length);
    if (orientation != 1) break;
  }

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (cinfo.num_components == 4 && !cmyk)
    throw PictureError("Der Farbraum dieser JPEG-Datei wird nicht unterst\xFCtzt.");
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;

  const int storedWidth = static_cast<int>(cinfo.image_width), storedHeight = static_cast<int>(cinfo.image_height);
  result->fullWidth = swapsSides(orientation) ? storedHeight : storedWidth;
  result->fullHeight = swapsSides(orientation) ? storedWidth : storedHeight;
  // needed is asked with the upright size, but the scale applies to the stored picture, so for
  // orientations 5 to 8 the answer is swapped back.
  auto [needWidth, needHeight] = needed ? needed(result->fullWidth, result->fullHeight) : std::pair<int, int>(0, 0);
  if (swapsSides(orientation)) std::swap(needWidth, needHeight);
  unsigned denominator = 1;
  if (needWidth > 0 && needHeight > 0) {
    // Tries the strongest reduction first. Stored 4000x3000 with 800x600 needed: 1/8 gives
    // 500x375, too small; 1/4 gives 1000x750, so the denominator is 4. If no scale fits, or
    // nothing is needed, the picture is decoded at full size.
    for (int d : {8, 4, 2}) {
      if (ceilDiv(storedWidth, d) >= needWidth && ceilDiv(storedHeight, d) >= needHeight) {
        denominator = static_cast<unsigned>(d);
        break;
      }
    }
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = denominator;
  jpeg_calc_output_dimensions(&cinfo);
  checkPictureSize(cinfo.output_width, cinfo.output_height);

  result->image = RgbImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  jpeg_start_decompress(&cinfo);
  // CMYK scanlines go through a row of 4 bytes per pixel and are converted into the image row; RGB
  // scanlines are written straight into the image.
  if (cmyk) state->cmykRow.resize(std::size_t(cinfo.output_width) * 4);
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* target = result->image.row(static_cast<int>(cinfo.output_scanline));
    JSAMPROW row = cmyk ? state->cmykRow.data() : target;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (cmyk) cmykToRgb(state->cmykRow.data(), target, static_cast<int>(cinfo.output_width), inverted);
  }
  jpeg_finish_decompress(&cinfo);
  // The turn is applied to the possibly reduced picture after decoding, which makes the final size
  // match fullWidth and fullHeight scaled down.
  if (orientation != 1) result->image = applyOrientation(std::move(result->image), orientation);
  return std::move(*result);
}

}  // namespace detail

RgbImage decodeJpeg(std::string_view bytes) { return detail::decodeJpegReduced(bytes, nullptr).image; }

std::string compressJpeg(const RgbImage& image, int quality) {
  if (image.isEmpty()) throw PictureError("Ein leeres Bild kann nicht als JPEG gespeichert werden.");
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrorManager err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  installErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
  CompressGuard guard{&cinfo, &buffer};
  if (setjmp(err.jump))
    throw PictureError(std::string("Das Bild kann nicht als JPEG komprimiert werden (") + err.message + ").");

  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // jpeg_set_quality takes the clamped value; TRUE keeps the quantisation tables
  // baseline-compatible.
  jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(image.row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Copied while the guard still owns the buffer; the guard frees it on return.
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

CompressedPicture compressAndDecode(const RgbImage& image, int quality) {
  CompressedPicture result;
  result.bytes = compressJpeg(image, quality);
  // Decoded from the compressed bytes, so the picture shows the losses of this quality.
  result.decoded = decodeJpeg(result.bytes);
  return result;
}

}  // namespace quarvel::pictures
