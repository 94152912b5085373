// The picture type of the pipeline: 8-bit RGB, rows top to bottom, no padding.
// Every loader, the resampler, the corrections and the JPEG codec work on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::pictures {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture that cannot be loaded, decoded or written. The message is German
// (Windows-1252) and complete, ready for "Fehler beim Laden der Bilddatei: ".
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pictures beyond these are refused before any pixel memory is allocated, so a
// forged header cannot make the program ask for gigabytes.
inline constexpr int kMaxPictureSide = 30000;
inline constexpr long long kMaxPicturePixels = 120'000'000;  // 360 MB of RGB

// Throws PictureError when width x height is empty or beyond the limits.
void checkPictureSize(long long width, long long height);

class RgbImage {
 public:
  RgbImage() = default;
  // Filled with `fill`; throws PictureError beyond the limits.
  RgbImage(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }

  std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 3; }
  const std::uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 3; }
  std::uint8_t* data() { return pixels_.data(); }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::size_t byteCount() const { return pixels_.size(); }

  Rgb pixel(int x, int y) const {
    const std::uint8_t* p = row(y) + x * 3;
    return {p[0], p[1], p[2]};
  }
  void setPixel(int x, int y, Rgb c) {
    std::uint8_t* p = row(y) + x * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  friend bool operator==(const RgbImage&, const RgbImage&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace quarvel::pictures
