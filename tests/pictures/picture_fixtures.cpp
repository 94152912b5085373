/*
 * Builds test pictures and encoded picture files in memory: two synthetic RGB generators, encoders
 * for JPEG, PNG, GIF, TIFF and BMP (through libjpeg, libpng, giflib and libtiff, or by hand for
 * BMP), and two measures for comparing decoded images. The generators produce RgbImage values that
 * feed the encoders, and tests decode the resulting bytes and compare them with the source using
 * psnr or maxDifference. Every encoder returns the file bytes as a std::string, so a test can
 * write them anywhere or cut them short. tiffFile is the exception in how it works: it writes to
 * the given path and then reads that file back.
 */
#include "pictures/picture_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "support/temp_dir.h"

namespace quarvel::pictures::test {

RgbImage quarters(int width, int height) {
  // top left red, top right green, bottom left blue, bottom right white
  RgbImage p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The split is at width / 2 and height / 2, so with an odd size the right or bottom part is
      // one larger: width 5 puts columns 0 to 1 left and 2 to 4 right.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      p.setPixel(x, y, !bottom ? (right ? Rgb{0, 255, 0} : Rgb{255, 0, 0}) : (right ? Rgb{255, 255, 255} : Rgb{0, 0, 255}));
    }
  return p;
}

// The same size and seed always give the same pixels: a colour gradient plus a sine wave, noise of
// up to 12 per channel, and brighter blocks, all clamped to 0..255.
RgbImage photoLike(int width, int height, unsigned seed) {
  RgbImage p(width, height);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double fx = double(x) / width, fy = double(y) / height;
      const double wave = std::sin(fx * 40.0 + fy * 7.0) * 40.0;
      // Blocks are 37 x 23 pixels, and a block whose column and row indices sum to a multiple of 5
      // gets more red and less blue; block (0, 0) is one of them.
      const bool edge = ((x / 37) + (y / 23)) % 5 == 0;
      auto clampByte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
      p.setPixel(x, y, {clampByte(60 + 150 * fx + wave + noise(random) + (edge ? 60 : 0)),
                        clampByte(40 + 170 * fy - wave / 2 + noise(random)),
                        clampByte(200 - 120 * fx * fy + noise(random) - (edge ? 50 : 0))});
    }
  return p;
}

// jpeg_mem_dest lets libjpeg allocate the output buffer and report its size; the bytes are copied
// into the result and the buffer is then released with free.
std::string jpegFile(const RgbImage& picture, JpegKind kind, int quality, int orientation) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = picture.width();
  cinfo.image_height = picture.height();
  const bool cmyk = kind == JpegKind::Cmyk || kind == JpegKind::AdobeCmyk;
  cinfo.input_components = kind == JpegKind::Grey ? 1 : cmyk ? 4 : 3;
  cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the input colour space has to be set before it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (cmyk) {
    // Storing CMYK directly keeps libjpeg from converting the inks; only the Adobe kind also gets
    // the Adobe marker.
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    cinfo.write_Adobe_marker = kind == JpegKind::AdobeCmyk;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg allows extra markers only after jpeg_start_compress and before the first scanline,
  // which is why the Exif block is written here.
  if (orientation) {
    // Exif header, big-endian TIFF, one IFD entry: orientation (SHORT, 1 value).
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                  0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<unsigned char>(orientation), 0, 0,
                                  0, 0, 0, 0};
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
  }
  // Room for four components per pixel, the widest of the three kinds.
  std::vector<unsigned char> row(static_cast<size_t>(picture.width()) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const unsigned char* in = picture.row(static_cast<int>(cinfo.next_scanline));
    for (int x = 0; x < picture.width(); ++x) {
      const int r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
      if (kind == JpegKind::Grey) {
        // Grey is the plain average of the channels: pure red (255, 0, 0) gives 85.
        row[x] = static_cast<unsigned char>((r + g + b) / 3);
      } else if (cmyk) {
        // Simple black generation; Adobe files store the inks inverted.
        const int k = 255 - std::max({r, g, b});
        int c = 255 - r - k, m = 255 - g - k, yy = 255 - b - k;
        int kk = k;
        if (kind == JpegKind::AdobeCmyk) {
          c = 255 - c;
          m = 255 - m;
          yy = 255 - yy;
          kk = 255 - kk;
        }
        row[4 * x] = static_cast<unsigned char>(c);
        row[4 * x + 1] = static_cast<unsigned char>(m);
        row[4 * x + 2] = static_cast<unsigned char>(yy);
        row[4 * x + 3] = static_cast<unsigned char>(kk);
      } else {
        row[3 * x] = static_cast<unsigned char>(r);
        row[3 * x + 1] = static_cast<unsigned char>(g);
        row[3 * x + 2] = static_cast<unsigned char>(b);
      }
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string result(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return result;
}

namespace {

// libpng output callback: appends each block to the std::string registered as the io pointer.
extern "C" void pngWriteToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Writing to a string needs no flush.
extern "C" void pngFlushNothing(png_structp) {}

// giflib output callback: appends to the string in UserData and reports the whole length as
// written.
extern "C" int gifWriteToString(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}

}  // namespace

std::string pngFile(const PngSpec& spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, and the jump becomes an exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png fixture");
  png_set_write_fn(png, &out, pngWriteToString, pngFlushNothing);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const Rgb& c : spec.palette) palette.push_back({c.r, c.g, c.b});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  // All rows are taken to be the same length: a 10 x 4 8-bit RGB image with 120 pixel bytes gives
  // 30 bytes per row.
  const size_t rowBytes = spec.pixels.size() / static_cast<size_t>(spec.height);
  std::vector<png_bytep> rows;
  // libpng takes non-const row pointers, but the rows are only read.
  for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<png_bytep>(spec.pixels.data() + rowBytes * y));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string gifFile(int screenWidth, int screenHeight, const std::vector<Rgb>& palette,
                    const std::vector<GifFrame>& frames) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gifWriteToString, &error);
  std::vector<GifColorType> colours;
  for (const Rgb& c : palette) colours.push_back({c.r, c.g, c.b});
  // GIF colour maps hold a power of two of at least two entries, so the palette is padded: 5
  // colours give 8 entries, 1 colour gives 2.
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  colours.resize(static_cast<size_t>(size));
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  // Selecting GIF89 allows the graphics control extension written before every frame.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
  for (const GifFrame& f : frames) {
    // Each frame gets a delay of 10 and its own transparent index through a graphics control
    // extension.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = 10;
    control.TransparentColor = f.transparentIndex;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    // Interlaced frames are written in pass order.
    std::vector<int> order;
    if (f.interlaced) {
      // The four interlace passes take rows 0, 8, 16... then 4, 12... then 2, 6... then 1, 3...;
      // height 5 gives 0, 4, 2, 1, 3.
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < f.height; row += step[pass]) order.push_back(row);
    } else {
      for (int row = 0; row < f.height; ++row) order.push_back(row);
    }
    // Frame indexes are stored row by row, width entries per row.
    for (int row : order)
      EGifPutLine(gif, const_cast<GifPixelType*>(f.indexes.data() + static_cast<size_t>(row) * f.width), f.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// Writes an LZW-compressed RGB TIFF with one directory per page; page tags are only set for more
// than one page.
std::string tiffFile(const std::string& path, const RgbImage& picture, int bitsPerSample, int pages) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    if (pages > 1) {
      TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    }
    std::vector<std::uint8_t> row8(static_cast<size_t>(picture.width()) * 3);
    std::vector<std::uint16_t> row16(row8.size());
    for (int y = 0; y < picture.height(); ++y) {
      for (size_t i = 0; i < row8.size(); ++i) {
        // Each later page is 50 darker per step, clamped at 0: on page 2 a value of 120 becomes 20
        // and 30 becomes 0.
        const int v = std::max(0, picture.row(y)[i] - page * 50);
        row8[i] = static_cast<std::uint8_t>(v);
        // Multiplying by 257 spreads 0..255 across 0..65535, so 255 becomes 65535.
        row16[i] = static_cast<std::uint16_t>(v * 257);
      }
      TIFFWriteScanline(tiff, bitsPerSample == 16 ? static_cast<void*>(row16.data()) : row8.data(),
                        static_cast<std::uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  return quarvel::test::readFile(path);
}

// Builds a BMP by hand: 8 bits uses a palette of the distinct colours in scan order, other depths
// store the colour bytes directly, and topDown stores a negative height.
std::string bmpFile(const RgbImage& picture, int bits, bool topDown) {
  auto put16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::vector<Rgb> palette;
  std::map<std::uint32_t, int> indexOf;
  if (bits == 8) {
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const Rgb c = picture.pixel(x, y);
        // Packs r, g and b into one key so that equal colours share a palette index.
        const std::uint32_t key = std::uint32_t(c.r) << 16 | c.g << 8 | c.b;
        if (!indexOf.count(key)) {
          indexOf[key] = static_cast<int>(palette.size());
          palette.push_back(c);
        }
      }
  }
  // Rows are padded to a multiple of four bytes: width 5 at 24 bits needs 15 bytes and gets 16,
  // and at 8 bits gets 8.
  const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width()) * bits + 31) / 32 * 4;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry.
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  std::string s = "BM";
  // Header fields in order: file size, reserved, data offset, info header size, width, height,
  // planes, bits, no compression, image size, pixels per metre horizontally and vertically,
  // colours used, important colours.
  put32(s, offset + stride * picture.height());
  put32(s, 0);
  put32(s, offset);
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(picture.width()));
  put32(s, static_cast<std::uint32_t>(topDown ? -picture.height() : picture.height()));
  put16(s, 1);
  put16(s, static_cast<unsigned>(bits));
  put32(s, 0);
  put32(s, stride * picture.height());
  put32(s, 2835);
  put32(s, 2835);
  put32(s, static_cast<std::uint32_t>(palette.size()));
  put32(s, 0);
  // Palette entries are stored as blue, green, red and a zero byte.
  for (const Rgb& c : palette) {
    s += static_cast<char>(c.b);
    s += static_cast<char>(c.g);
    s += static_cast<char>(c.r);
    s += '\0';
  }
  for (int i = 0; i < picture.height(); ++i) {
    // Without topDown the bottom row is written first.
    const int y = topDown ? i : picture.height() - 1 - i;
    std::string row;
    for (int x = 0; x < picture.width(); ++x) {
      const Rgb c = picture.pixel(x, y);
      if (bits == 8) {
        row += static_cast<char>(indexOf[std::uint32_t(c.r) << 16 | c.g << 8 | c.b]);
      } else {
        row += static_cast<char>(c.b);
        row += static_cast<char>(c.g);
        row += static_cast<char>(c.r);
      }
    }
    // Pads the row with zero bytes up to the stride.
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

// Returns 0 for different sizes and infinity for identical images; otherwise the result comes from
// the mean squared error over all bytes, and a difference of 1 in every byte gives about 48.13 dB.
double psnr(const RgbImage& a, const RgbImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.byteCount(); ++i) {
    const double d = double(a.data()[i]) - double(b.data()[i]);
    sum += d * d;
  }
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.byteCount())));
}

int maxDifference(const RgbImage& a, const RgbImage& b) {
  int most = 0;
  // Only bytes present in both images are compared, and the largest single channel difference is
  // returned.
  for (size_t i = 0; i < a.byteCount() && i < b.byteCount(); ++i)
    most = std::max(most, std::abs(int(a.data()[i]) - int(b.data()[i])));
  return most;
}

}  // namespace quarvel::pictures::test
