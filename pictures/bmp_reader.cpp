// Windows bitmaps, read by ourselves: 1, 4, 8 bits with palette (also RLE4/RLE8),
// 16 and 32 bits with or without bit fields, 24 bits; bottom-up and top-down. Every
// offset is checked against the file size before it is read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "pictures/format_readers.h"

namespace quarvel::pictures::detail {

namespace {

// Values of the compression field at file offset 30 of an info header.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Little-endian reader over the file bytes. Every typed read checks its whole range first and
// throws PictureError when it reaches past the end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  bool has(std::uint64_t offset, std::uint64_t length) const {
    // Written as `length <= size - offset` after checking `offset <= size`, so a huge offset or
    // length cannot overflow the sum.
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::uint8_t u8(std::uint64_t offset) const {
    need(offset, 1);
    return static_cast<std::uint8_t>(data_[offset]);
  }
  std::uint16_t u16(std::uint64_t offset) const {
    need(offset, 2);
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(u8(offset) | u8(offset + 1) << 8);
  }
  std::uint32_t u32(std::uint64_t offset) const {
    need(offset, 4);
    return std::uint32_t(u16(offset)) | std::uint32_t(u16(offset + 2)) << 16;
  }
  std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
  const std::uint8_t* at(std::uint64_t offset) const { return reinterpret_cast<const std::uint8_t*>(data_.data()) + offset; }
  void need(std::uint64_t offset, std::uint64_t length) const {
    if (!has(offset, length)) throw PictureError("Die BMP-Datei ist unvollst\xE4ndig.");
  }

 private:
  std::string_view data_;
};

[[noreturn]] void unsupported(const char* what) {
  throw PictureError(std::string("Diese BMP-Datei wird nicht unterst\xFCtzt (") + what + ").");
}

// A bit field of a 16- or 32-bit pixel, scaled to 0 ... 255.
struct Field {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t maximum = 0;
  // The shift is the number of trailing zero bits and the maximum is the mask shifted down; for
  // example, 0x03E0 gives shift 5 and maximum 31.
  explicit Field(std::uint32_t m = 0) : mask(m) {
    if (!mask) return;
    shift = std::countr_zero(mask);
    maximum = mask >> shift;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (!mask) return 0;
    // Scales to 0 ... 255 with rounding. With maximum 31, the value 31 gives (7905 + 15) / 31 =
    // 255, and 16 gives (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((std::uint64_t((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
  }
};

// Run-length data into palette indexes, rows bottom-up as in the file. A run that
// reaches beyond the picture is clipped; data that ends before the last row is an error.
std::vector<std::uint8_t> decodeRle(const Bytes& bytes, std::uint64_t offset, int width, int height, bool fourBit) {
  // Zero-initialised, so pixels skipped by a move or an early end of line get palette index 0.
  std::vector<std::uint8_t> indexes(std::size_t(width) * height, 0);
  long long x = 0, y = 0;
  auto put = [&](std::uint8_t index) {
    // Writes outside the picture are dropped, but x still advances, so a run longer than the row
    // is clipped.
    if (x < width && y < height) indexes[std::size_t(y) * width + std::size_t(x)] = index;
    ++x;
  };
  std::uint64_t p = offset;
  bool ended = false;
  // Stops at the end-of-picture marker or once all rows are done; trailing data is ignored.
  while (!ended && y < height) {
    bytes.need(p, 2);
    const std::uint8_t count = bytes.u8(p), value = bytes.u8(p + 1);
    p += 2;
    if (count > 0) {
      // In 4-bit data, even positions take the high nibble: count 5 with value 0xAB gives A B A B
      // A.
      for (int i = 0; i < count; ++i) put(fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      ended = true;
    } else if (value == 2) {  // move
      bytes.need(p, 2);
      // A move only shifts the position; pixels placed past the picture are later clipped by put.
      x += bytes.u8(p);
      y += bytes.u8(p + 1);
      p += 2;
    } else {  // literal run, padded to 16 bits
      // Bytes occupied by the literal run: 4-bit with value 5 needs 3 bytes.
      const std::uint64_t length = fourBit ? (value + 1) / 2 : value;
      bytes.need(p, length);
      for (int i = 0; i < value; ++i) {
        const std::uint8_t b = bytes.u8(p + (fourBit ? std::uint64_t(i / 2) : std::uint64_t(i)));
        put(fourBit ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
      }
      // Runs are padded to an even byte count, so 3 bytes advance p by 4.
      p += length + (length & 1);
    }
  }
  return indexes;
}

}  // namespace

RgbImage decodeBmp(std::string_view data) {
  const Bytes bytes(data);
  if (bytes.size() < 2 || data[0] != 'B' || data[1] != 'M') throw PictureError("Die Datei ist keine BMP-Datei.");
  // The pixel data offset and the header size are read from the fixed file header, before the
  // header type is known.
  const std::uint32_t pixelOffset = bytes.u32(10);
  const std::uint32_t headerSize = bytes.u32(14);
  long long width = 0, height = 0;
  int bits = 0;
  std::uint32_t compression = kRgb, paletteCount = 0;
  std::array<std::uint32_t, 4> masks{};
  // A 12-byte core header has unsigned 16-bit dimensions; headers of 40 bytes or more have signed
  // 32-bit ones.
  if (headerSize == 12) {
    width = bytes.u16(18);
    height = bytes.u16(20);
    bits = bytes.u16(24);
  } else if (headerSize >= 40) {
    width = bytes.i32(18);
    height = bytes.i32(22);
    bits = bytes.u16(28);
    compression = bytes.u32(30);
    paletteCount = bytes.u32(46);
    if (compression == kBitFields || compression == kAlphaBitFields) {
      // The masks at offsets 54 to 62 follow a 40-byte header; in larger headers the same offsets
      // lie inside the header.
      for (int i = 0; i < 3; ++i) masks[i] = bytes.u32(54 + 4 * i);
    }
  } else {
    unsupported("unbekannter Dateikopf");
  }
  // A negative height marks rows stored top to bottom.
  const bool topDown = height < 0;
  height = std::abs(height);
  checkPictureSize(width, height);
  const int w = static_cast<int>(width), h = static_cast<int>(height);

  // Palette.
  std::vector<Rgb> palette;
  if (bits <= 8) {
    if (bits != 1 && bits != 4 && bits != 8) unsupported("Farbtiefe");
    const std::uint32_t maxCount = 1u << bits;
    // A count of 0 or one above 2^bits means the full 2^bits entries.
    const std::uint32_t count = paletteCount == 0 || paletteCount > maxCount ? maxCount : paletteCount;
    // Core headers use 3-byte BGR entries; info headers use 4 bytes with a reserved byte.
    const int entrySize = headerSize == 12 ? 3 : 4;
    std::uint64_t p = 14 + std::uint64_t(headerSize);
    // With a 40-byte header and bit fields, the three masks precede the palette.
    if (headerSize == 40 && compression == kBitFields) p += 12;
    // Reading stops at the end of the file, so a short palette is accepted; indexes beyond it map
    // to Rgb{} in colour.
    for (std::uint32_t i = 0; i < count && bytes.has(p, 3); ++i, p += entrySize)
      palette.push_back({bytes.u8(p + 2), bytes.u8(p + 1), bytes.u8(p)});
    if (palette.empty()) throw PictureError("Die BMP-Datei ist unvollst\xE4ndig.");
  }
  auto colour = [&](std::uint32_t index) { return index < palette.size() ? palette[index] : Rgb{}; };

  RgbImage image(w, h);
  // Maps file row to image row. In a bottom-up file, row 0 is the last image row.
  auto target = [&](int fileRow) { return image.row(topDown ? fileRow : h - 1 - fileRow); };

  if (compression == kRle8 || compression == kRle4) {
    // RLE is accepted only bottom-up and with the matching depth: 8 bits for RLE8, 4 bits for
    // RLE4.
    if (topDown || (compression == kRle8 && bits != 8) || (compression == kRle4 && bits != 4))
      unsupported("Kompression");
    // A zero-length check only ensures the offset itself lies within the file.
    bytes.need(pixelOffset, 0);
    const auto indexes = decodeRle(bytes, pixelOffset, w, h, compression == kRle4);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* out = target(y);
      for (int x = 0; x < w; ++x, out += 3) {
        const Rgb c = colour(indexes[std::size_t(y) * w + std::size_t(x)]);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
    }
    return image;
  }
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) unsupported("Kompression");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) unsupported("Farbtiefe");
  if (compression != kRgb && bits != 16 && bits != 32) unsupported("Bitfelder");
  // 16-bit pixels without bit fields are 5-5-5.
  if (compression == kRgb && bits == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (compression == kRgb && bits == 32) masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  const Field red(masks[0]), green(masks[1]), blue(masks[2]);

  // Rows are padded to 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12.
  const std::uint64_t stride = (std::uint64_t(w) * bits + 31) / 32 * 4;
  const std::uint64_t lastRow = (std::uint64_t(w) * bits + 7) / 8;
  // The last row needs only its own bytes, not the padding: width 3 at 24 bits and height 2 need
  // 12 + 9 = 21 bytes.
  bytes.need(pixelOffset, stride * std::uint64_t(h - 1) + lastRow);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = bytes.at(pixelOffset + stride * std::uint64_t(y));
    std::uint8_t* out = target(y);
    for (int x = 0; x < w; ++x, out += 3) {
      Rgb c;
      switch (bits) {
        // The leftmost pixel is the highest bit of each byte.
        case 1: c = colour((in[x / 8] >> (7 - x % 8)) & 1); break;
        // The high nibble holds the left pixel.
        case 4: c = colour((in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F); break;
        case 8: c = colour(in[x]); break;
        // The file stores blue, green, red.
        case 24: c = {in[3 * x + 2], in[3 * x + 1], in[3 * x]}; break;
        case 16: {
          const std::uint32_t v = std::uint32_t(in[2 * x]) | std::uint32_t(in[2 * x + 1]) << 8;
          c = {red(v), green(v), blue(v)};
          break;
        }
        // The default case handles 32 bits, which is the only depth left after the checks above.
        default: {
          const std::uint8_t* q = in + 4 * x;
          const std::uint32_t v = std::uint32_t(q[0]) | std::uint32_t(q[1]) << 8 | std::uint32_t(q[2]) << 16 |
                                  std::uint32_t(q[3]) << 24;
          c = {red(v), green(v), blue(v)};
        }
      }
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
    }
  }
  return image;
}

}  // namespace quarvel::pictures::detail
