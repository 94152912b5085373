// quarvel-cli demo: fills a program folder with the example catalogue of a small shop, so
// that a newcomer can build a complete shop at once. The catalogue, the shop settings, the
// content texts and the attribute lists come from the data folder "demo" (resources/demo
// in the source tree; Windows-1252 files); the article pictures are drawn here, from the
// motif named in each article, and go through the same sizes and JPEG qualities as pictures
// attached by hand.
//
// The demo only writes into an empty catalogue: a folder that already holds groups or
// articles is refused, so a real catalogue can never be mixed with example data.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/valid_name.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_settings.h"
#include "pictures/resample.h"
#include "pictures/rgb_image.h"

namespace quarvel::cli {

namespace {

// Shared by the help list and by the message for unknown arguments.
constexpr const char* kDemoUsage = "demo [--source ORDNER] [--template NAME]";
// Used when --template is not given. The folder must exist in the templates folder with an
// index.html, or the command stops.
constexpr const char* kDefaultTemplate = "Fjord";

// ==== Pictures ================================================================================
//
// A small painter for flat product illustrations: shapes are inside-tests in a 1000 x 1000
// drawing space, painted with a colour function. Coverage is exact enough for photos of
// this size: a pixel whose four corners agree is taken as fully in or out, any other pixel
// is sampled 4 x 4.

struct Colour {
  // Channels run from 0 to 1. Values outside that range are only clamped when the picture is
  // turned into bytes.
  float r = 0, g = 0, b = 0;
};

// Turns "#RRGGBB" into 0..1 channels: "#FF8000" gives r 1, g 128/255 ≈ .502 and b 0. Text that is
// not exactly seven characters starting with '#' gives the fallback, as does a pair that stoi
// throws on.
Colour hexColour(std::string_view text, Colour fallback) {
  if (text.size() != 7 || text[0] != '#') return fallback;
  auto part = [&](size_t at) { return static_cast<float>(std::stoi(std::string(text.substr(at, 2)), nullptr, 16)) / 255.f; };
  try {
    return {part(1), part(3), part(5)};
  } catch (...) {
    return fallback;
  }
}

// Linear blend: t 0 gives a and t 1 gives b. Mixing black toward white at .25 gives grey .25. t is
// not clamped here.
Colour mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Colour lighter(Colour c, float t) { return mix(c, {1, 1, 1}, t); }
Colour darker(Colour c, float t) { return mix(c, {0, 0, 0}, t); }

using Inside = std::function<bool(float, float)>;
using Paint = std::function<Colour(float, float)>;

// Bounding box in the 1000 x 1000 drawing space; only the pixels under it are tested.
struct Box {
  float x0, y0, x1, y1;
};

class Painter {
 public:
  // Row-major storage, size x size entries. Every pixel starts black until background paints it.
  explicit Painter(int size) : size_(size), pixels_(static_cast<size_t>(size) * size) {}

  int size() const { return size_; }

  void background(Colour top, Colour bottom) {
    for (int y = 0; y < size_; ++y) {
      // Blend weight is t squared, so the top colour dominates longer. With size 960, row 480 has
      // t ≈ .5 and takes only 25% of the bottom colour.
      const float t = static_cast<float>(y) / static_cast<float>(size_ - 1);
      for (int x = 0; x < size_; ++x) at(x, y) = mix(top, bottom, t * t);
    }
  }

  // Darkens softly around an ellipse (a shadow on the table).
  void shadow(float cx, float cy, float rx, float ry, float strength) {
    // Only pixels within 1.6 radii are touched. At that distance along an axis d = 2.56 and the
    // weight is e^-4.6 ≈ 1% of strength, so the cut-off does not show.
    const Box box{cx - rx * 1.6f, cy - ry * 1.6f, cx + rx * 1.6f, cy + ry * 1.6f};
    forPixels(box, [&](int x, int y) {
      const float dx = (unit(x) - cx) / rx, dy = (unit(y) - cy) / ry;
      const float d = dx * dx + dy * dy;
      // Gaussian falloff. Strength .22 darkens the centre by 22%; on the ellipse outline (d = 1)
      // it darkens by .22 · e^-1.8 ≈ 3.6%.
      const float a = strength * std::exp(-d * 1.8f);
      at(x, y) = darker(at(x, y), a);
    });
  }

  void fill(Box box, const Inside& inside, const Paint& paint, float opacity = 1.f) {
    // Drawing units per pixel: size 960 gives about 1.04, so the drawing space always spans the
    // whole picture, whatever its size.
    const float step = 1000.f / static_cast<float>(size_);
    forPixels(box, [&](int x, int y) {
      const float ux = static_cast<float>(x) * step, uy = static_cast<float>(y) * step;
      // The four corners of the pixel square decide the easy cases. Pixels fully inside or fully
      // outside cost four tests; only edge pixels are sampled further.
      const bool c0 = inside(ux, uy), c1 = inside(ux + step, uy), c2 = inside(ux, uy + step), c3 = inside(ux + step, uy + step);
      float coverage;
      if (c0 == c1 && c1 == c2 && c2 == c3) {
        if (!c0) return;
        coverage = 1.f;
      } else {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(ux + (static_cast<float>(sx) + .5f) * step / 4, uy + (static_cast<float>(sy) + .5f) * step / 4)) ++hits;
        if (hits == 0) return;
        coverage = static_cast<float>(hits) / 16.f;
      }
      // The paint colour is taken once, at the pixel centre, for the whole pixel.
      const Colour c = paint(ux + step / 2, uy + step / 2);
      // Blends over what is already there, so later put calls lie on top of earlier ones; opacity
      // scales the coverage.
      at(x, y) = mix(at(x, y), c, coverage * opacity);
    });
  }

  pictures::RgbImage image() const {
    pictures::RgbImage out(size_, size_);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const Colour& c = pixels_[static_cast<size_t>(y) * size_ + x];
        // Clamps each channel and rounds to the nearest byte: .5 gives 128 and 1.2 gives 255.
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + .5f); };
        out.setPixel(x, y, {byte(c.r), byte(c.g), byte(c.b)});
      }
    return out;
  }

 private:
  // Pixel centre in drawing units: with size 1000, pixel 0 maps to .5.
  float unit(int pixel) const { return (static_cast<float>(pixel) + .5f) * 1000.f / static_cast<float>(size_); }
  Colour& at(int x, int y) { return pixels_[static_cast<size_t>(y) * size_ + x]; }
  template <class F>
  void forPixels(Box box, F f) {
    const float scale = static_cast<float>(size_) / 1000.f;
    // Converts the box to a pixel range with one pixel of margin on each side, clamped to the
    // image. Shapes reaching past the canvas are cut at its border.
    const int x0 = std::max(0, static_cast<int>(box.x0 * scale) - 1), x1 = std::min(size_ - 1, static_cast<int>(box.x1 * scale) + 1);
    const int y0 = std::max(0, static_cast<int>(box.y0 * scale) - 1), y1 = std::min(size_ - 1, static_cast<int>(box.y1 * scale) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) f(x, y);
  }

  int size_;
  std::vector<Colour> pixels_;
};

// ---- shapes (centre, size, rotation in degrees) ----------------------------------------------

struct Frame {
  float cx, cy, angle;
  // Point in the shape's own, unrotated coordinates.
  void local(float x, float y, float& lx, float& ly) const {
    // Turns the point back by -angle around the centre, so the inside tests can work on the
    // unrotated shape. The y axis grows downward, so a positive angle turns shapes clockwise on
    // screen.
    const float a = -angle * 3.14159265f / 180.f, s = std::sin(a), c = std::cos(a);
    const float dx = x - cx, dy = y - cy;
    lx = dx * c - dy * s;
    ly = dx * s + dy * c;
  }
  Box box(float halfW, float halfH) const {
    // A square box with the half-diagonal as radius holds the shape at any angle. Halves of 30 and
    // 40 give r 50.
    const float r = std::sqrt(halfW * halfW + halfH * halfH);
    return {cx - r, cy - r, cx + r, cy + r};
  }
};

struct Shape {
  Box box;
  Inside inside;
};

Shape roundRect(float cx, float cy, float w, float h, float radius, float angle = 0) {
  const Frame f{cx, cy, angle};
  // The corner radius is capped at half the shorter side, so a radius of half the height or more
  // gives fully round ends.
  const float hw = w / 2, hh = h / 2, r = std::min({radius, hw, hh});
  return {f.box(hw, hh), [=](float x, float y) {
            float lx, ly;
            f.local(x, y, lx, ly);
            // qx and qy measure how far the point lies beyond the straight stretch of each side.
            // Points past both stretches fall in a corner and are tested against the corner
            // circle.
            const float qx = std::abs(lx) - (hw - r), qy = std::abs(ly) - (hh - r);
            if (qx > r || qy > r) return false;
            // Within the straight stretch of at least one axis, the plain rectangle test applies.
            if (qx <= 0 || qy <= 0) return std::abs(lx) <= hw && std::abs(ly) <= hh;
            return qx * qx + qy * qy <= r * r;
          }};
}

Shape ellipse(float cx, float cy, float rx, float ry, float angle = 0) {
  const Frame f{cx, cy, angle};
  return {f.box(rx, ry), [=](float x, float y) {
            float lx, ly;
            f.local(x, y, lx, ly);
            // Ellipse equation in the shape's own coordinates, so the axes turn with angle.
            return (lx * lx) / (rx * rx) + (ly * ly) / (ry * ry) <= 1.f;
          }};
}

Shape polygon(std::vector<std::pair<float, float>> points) {
  // The box starts inverted, so the first point sets all four edges.
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (auto [x, y] : points) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  return {b, [points = std::move(points)](float x, float y) {
            bool in = false;
            // Even-odd rule: each polygon edge crossed by a ray going right from the point flips
            // the result. Horizontal edges never pass the side test, so the division never meets
            // yi == yj.
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
              const auto [xi, yi] = points[i];
              const auto [xj, yj] = points[j];
              if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
          }};
}

// The box is axis-aligned around both end points, widened by the radius.
Shape capsule(float x1, float y1, float x2, float y2, float radius) {
  return {{std::min(x1, x2) - radius, std::min(y1, y2) - radius, std::max(x1, x2) + radius, std::max(y1, y2) + radius},
          [=](float x, float y) {
            const float dx = x2 - x1, dy = y2 - y1;
            // Projects the point onto the segment, clamped to its ends. The point is inside when
            // its distance to that nearest point is at most the radius.
            const float t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
            const float px = x1 + t * dx - x, py = y1 + t * dy - y;
            return px * px + py * py <= radius * radius;
          }};
}

// Difference: b only cuts away, so the result keeps a's box.
Shape without(const Shape& a, const Shape& b) {
  return {a.box, [ia = a.inside, ib = b.inside](float x, float y) { return ia(x, y) && !ib(x, y); }};
}

// Intersection, tested with a's box; clip only narrows it.
Shape within(const Shape& a, const Shape& clip) {
  return {a.box, [ia = a.inside, ic = clip.inside](float x, float y) { return ia(x, y) && ic(x, y); }};
}

Paint flat(Colour c) {
  return [c](float, float) { return c; };
}

// Gradient from y0 to y1; above y0 it stays top, below y1 it stays bottom.
Paint vertical(Colour top, Colour bottom, float y0, float y1) {
  return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f)); };
}

// Round bodies lit from the upper left: brighter left of the middle, darker at the edges.
Paint cylinder(Colour c, float x0, float x1) {
  return [=](float x, float) {
    // t is the position across the body from x0 to x1, clamped to 0..1.
    const float t = std::clamp((x - x0) / (x1 - x0), 0.f, 1.f);
    // Highlight centred at 30% of the width. Light is .28 there and about .02 at 55%.
    const float light = std::exp(-std::pow((t - .3f) / .16f, 2.f)) * .28f;
    // Shade grows with distance from 38%: about .13 at the left edge and .38 at the right. The
    // right side comes out darker, as lit from the left.
    const float dark = std::pow(std::abs(t - .38f) / .62f, 2.2f) * .38f;
    return lighter(darker(c, dark), light);
  };
}

// Binds a Painter to the two article colours (c main, c2 second) and offers composite objects.
// Each object is painted back to front through put.
class Drawing {
 public:
  Drawing(Painter& p, Colour main, Colour second) : p(p), c(main), c2(second) {}

  // Fills the shape's box with its inside test and the given paint.
  void put(const Shape& s, const Paint& paint, float opacity = 1.f) { p.fill(s.box, s.inside, paint, opacity); }
  void put(const Shape& s, Colour colour, float opacity = 1.f) { put(s, flat(colour), opacity); }
  void shadow(float cx, float cy, float rx, float ry, float strength = .22f) { p.shadow(cx, cy, rx, ry, strength); }

  // A closed book or notebook, seen from above, slightly turned.
  void book(float cx, float cy, float w, float h, float angle, Colour cover, Colour accent, bool band = true) {
    // Paint order gives the depth: shadow, then the darker page block offset down-right, then the
    // cover over it, then spine, label, label line and band.
    shadow(cx + 14, cy + 22, w * .55f, h * .5f, .2f);
    put(roundRect(cx + 6, cy + 4, w, h, 14, angle), darker(cover, .35f));
    put(roundRect(cx, cy, w, h, 14, angle), vertical(lighter(cover, .08f), darker(cover, .1f), cy - h / 2, cy + h / 2));
    const Frame f{cx, cy, angle};
    // Maps a point from the cover's own coordinates into drawing space by turning it by +angle,
    // the inverse of Frame::local. The spine, label and band therefore follow the turned cover.
    auto at = [&](float lx, float ly, float& x, float& y) {
      const float a = angle * 3.14159265f / 180.f;
      x = f.cx + lx * std::cos(a) - ly * std::sin(a);
      y = f.cy + lx * std::sin(a) + ly * std::cos(a);
    };
    float x, y;
    at(-w / 2 + w * .07f, 0, x, y);
    put(roundRect(x, y, w * .06f, h, 6, angle), darker(cover, .18f));
    at(0, -h * .18f, x, y);
    put(roundRect(x, y, w * .5f, h * .14f, 8, angle), lighter(accent, .1f));
    put(roundRect(x, y, w * .36f, h * .018f, 2, angle), darker(cover, .25f), .6f);
    if (band) {
      at(w * .36f, 0, x, y);
      put(roundRect(x, y, w * .035f, h * 1.01f, 3, angle), darker(cover, .5f));
    }
  }

  void pencil(float x1, float y1, float x2, float y2, float r, Colour body) {
    // Unit direction along the pencil and its normal. The tip is 3.2 radii long, and the body quad
    // ends where the tip begins.
    const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    const float tip = r * 3.2f;
    const float bx = x2 - ux * tip, by = y2 - uy * tip;
    put(polygon({{x1 + nx * r, y1 + ny * r}, {bx + nx * r, by + ny * r}, {bx - nx * r, by - ny * r}, {x1 - nx * r, y1 - ny * r}}),
        vertical(lighter(body, .15f), darker(body, .15f), std::min(y1, y2) - r, std::max(y1, y2) + r));
    // A thin light stripe along one side of the body, painted at 70% opacity.
    put(polygon({{x1 + nx * r * .35f, y1 + ny * r * .35f}, {bx + nx * r * .35f, by + ny * r * .35f},
                 {bx + nx * r * .1f, by + ny * r * .1f}, {x1 + nx * r * .1f, y1 + ny * r * .1f}}),
        lighter(body, .35f), .7f);
    // The wooden cone covers the whole tip. The graphite point then covers its last 35%.
    put(polygon({{bx + nx * r, by + ny * r}, {x2, y2}, {bx - nx * r, by - ny * r}}), Colour{.87f, .72f, .52f});
    put(polygon({{x2 - ux * tip * .35f + nx * r * .35f, y2 - uy * tip * .35f + ny * r * .35f}, {x2, y2},
                 {x2 - ux * tip * .35f - nx * r * .35f, y2 - uy * tip * .35f - ny * r * .35f}}),
        Colour{.18f, .18f, .2f});
  }

  // Upright round vessel: body from top to bottom, optional handle on the right.
  void vessel(float cx, float top, float bottom, float w, Colour glaze, bool handle, bool foot = true) {
    // Paint order: shadow, then the handle behind the body, the straight body, its round bottom,
    // the optional foot, the rim, and the darker opening inside the rim.
    shadow(cx + 10, bottom + 6, w * .62f, w * .12f, .28f);
    const float rx = w / 2, ry = w * .11f;
    if (handle) {
      // The handle is a ring: an outer ellipse minus an inner one, centred just right of the body.
      const Shape ring = without(ellipse(cx + rx + w * .05f, (top + bottom) / 2, w * .2f, (bottom - top) * .28f),
                                 ellipse(cx + rx + w * .05f, (top + bottom) / 2, w * .11f, (bottom - top) * .18f));
      put(ring, cylinder(glaze, cx + rx - w * .15f, cx + rx + w * .25f));
    }
    const Shape body = polygon({{cx - rx, top}, {cx + rx, top}, {cx + rx, bottom - ry}, {cx - rx, bottom - ry}});
    put(body, cylinder(glaze, cx - rx, cx + rx));
    put(ellipse(cx, bottom - ry, rx, ry), cylinder(glaze, cx - rx, cx + rx));
    // The foot is the part of the bottom ellipse below bottom - 1.2 ry, painted in a fixed clay
    // tone.
    if (foot) put(within(ellipse(cx, bottom - ry, rx, ry), polygon({{cx - rx, bottom - ry * 1.2f}, {cx + rx, bottom - ry * 1.2f}, {cx + rx, bottom + 5}, {cx - rx, bottom + 5}})),
                  cylinder(Colour{.78f, .68f, .55f}, cx - rx, cx + rx));
    put(ellipse(cx, top, rx, ry), lighter(glaze, .18f));
    put(ellipse(cx, top + ry * .12f, rx * .9f, ry * .78f), darker(glaze, .42f));
  }

  void flame(float cx, float baseY, float h) {
    // A faint halo at 18% opacity, two cores over it, then the wick at the base.
    put(ellipse(cx, baseY - h * .45f, h * .55f, h * .9f), Colour{1.f, .86f, .55f}, .18f);
    put(ellipse(cx, baseY - h * .35f, h * .2f, h * .42f), Colour{1.f, .72f, .25f});
    put(ellipse(cx, baseY - h * .28f, h * .1f, h * .24f), Colour{1.f, .95f, .78f});
    put(roundRect(cx, baseY - 4, 5, 16, 2), Colour{.2f, .18f, .16f});
  }

  void candle(float cx, float top, float bottom, float w, Colour wax, bool lit = true) {
    // A candle is a vessel without handle or foot. A lighter top and an optional flame sit on it.
    vessel(cx, top, bottom, w, wax, false, false);
    put(ellipse(cx, top, w / 2, w * .11f), lighter(wax, .25f));
    if (lit) flame(cx, top, w * .55f);
  }

  void leaves(float cx, float cy, float size, Colour green) {
    // Seven leaves fan out at these angles; every odd-indexed leaf is 80% as long.
    const float angles[] = {-60, -30, 0, 25, 55, -80, 80};
    for (size_t i = 0; i < std::size(angles); ++i) {
      const float a = angles[i] * 3.14159265f / 180.f;
      const float len = size * (i % 2 ? .8f : 1.f);
      // Each leaf's centre lies half its length from (cx, cy) along its own direction, so all
      // leaves start from a common point.
      const float ex = cx + std::sin(a) * len * .5f, ey = cy - std::cos(a) * len * .5f;
      put(ellipse(ex, ey, len * .16f, len * .5f, angles[i]), vertical(lighter(green, .15f), darker(green, .2f), ey - len / 2, ey + len / 2));
      put(roundRect(ex, ey, 3, len * .8f, 1, angles[i]), darker(green, .3f), .6f);
    }
  }

  Painter& p;
  Colour c, c2;
};

// One motif per product kind; unknown motifs get a plain parcel.
void drawMotif(Drawing& d, const std::string& motif) {
  // Main and second colours come from the picture spec; paper, brass and steel are fixed tones.
  // Each branch paints back to front.
  const Colour c = d.c, c2 = d.c2;
  const Colour paper{.96f, .94f, .89f}, brass{.78f, .62f, .3f}, steel{.72f, .75f, .78f};
  if (motif == "notizbuch") {
    d.book(500, 500, 420, 560, -8, c, c2);
  } else if (motif == "heftset") {
    d.book(390, 520, 300, 430, -14, c2, paper, false);
    d.book(610, 520, 300, 430, 12, mix(c, c2, .5f), paper, false);
    d.book(500, 480, 300, 430, -1, c, paper, false);
  } else if (motif == "planer") {
    d.book(500, 500, 420, 560, 6, c, c2, false);
    // Twelve small cells in three rows of four, laid over the cover at the same angle.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        d.put(roundRect(420 + col * 58.f, 560 + row * 48.f, 44, 34, 5, 6), lighter(c2, .75f), .85f);
  } else if (motif == "block") {
    d.shadow(515, 720, 240, 50, .3f);
    d.put(roundRect(505, 505, 420, 540, 10, 4), c);
    d.put(roundRect(500, 500, 400, 520, 6, 4), paper);
    for (int i = 0; i < 9; ++i) d.put(roundRect(500 + i * 3.f, 340 + i * 40.f, 340, 3, 1, 4), Colour{.6f, .75f, .85f}, .7f);
    d.put(roundRect(486, 248, 410, 40, 6, 4), darker(c, .2f));
  } else if (motif == "bleistifte") {
    for (int i = 0; i < 6; ++i) {
      const float off = static_cast<float>(i) * 62.f - 155.f;
      d.shadow(500 + off + 20, 520 + off * .2f + 30, 300, 24, .12f);
      // Six pencils, each shifted 62 units diagonally. Their colour alternates with the index
      // parity.
      d.pencil(240 + off, 740 + off * .2f - 200, 760 + off, 300 + off * .2f - 20, 24, i % 2 ? c : lighter(c, .12f));
    }
  } else if (motif == "fueller") {
    d.shadow(520, 560, 330, 40, .25f);
    d.put(capsule(250, 650, 640, 360, 42), cylinder(darker(c2, .1f), 200, 700));
    d.put(capsule(560, 420, 690, 330, 44), cylinder(c, 500, 760));
    d.put(polygon({{690, 330}, {790, 250}, {715, 350}}), brass);
    d.put(roundRect(610, 372, 14, 150, 5, -36), lighter(c, .3f));
    d.put(roundRect(530, 450, 120, 12, 4, -36), brass);
  } else if (motif == "finelinerset") {
    for (int i = 0; i < 7; ++i) {
      const float x = 290 + i * 70.f;
      const Colour col = mix(c, c2, static_cast<float>(i) / 6.f);
      d.shadow(x + 8, 800, 40, 12, .2f);
      d.put(roundRect(x, 520, 46, 560, 20), cylinder(Colour{.93f, .92f, .9f}, x - 23, x + 23));
      d.put(roundRect(x, 310, 50, 150, 20), cylinder(col, x - 25, x + 25));
      d.put(roundRect(x + 14, 330, 8, 120, 3), darker(col, .2f));
    }
  } else if (motif == "buntstifte") {
    const Colour colours[] = {{.75f, .25f, .22f}, {.9f, .6f, .2f}, {.95f, .8f, .3f}, {.4f, .62f, .3f}, {.2f, .45f, .55f}, {.25f, .3f, .55f}, {.5f, .3f, .5f}, {.35f, .25f, .2f}};
    for (int i = 0; i < 8; ++i) {
      const float x = 330 + i * 48.f;
      // The pencils are painted before the case, so the case hides their lower ends.
      d.pencil(x, 620, x + (i - 3.5f) * 6, 210 + (i % 3) * 30.f, 21, colours[i]);
    }
    d.shadow(510, 820, 250, 40, .3f);
    d.put(roundRect(500, 690, 420, 280, 18), cylinder(c2, 290, 710));
    d.put(roundRect(500, 690, 300, 90, 10), lighter(c, .1f));
  } else if (motif == "etui") {
    d.shadow(520, 640, 340, 60, .28f);
    d.pencil(560, 520, 820, 300, 20, c2);
    d.put(roundRect(480, 580, 560, 190, 70, -12), cylinder(c, 200, 760));
    d.put(roundRect(465, 520, 520, 70, 35, -12), darker(c, .15f));
    d.put(ellipse(700, 480, 16, 16), brass);
  } else if (motif == "karten" || motif == "postkarten" || motif == "briefpapier") {
    d.shadow(520, 700, 300, 60, .25f);
    if (motif == "briefpapier") {
      // The sheets are painted from the back one (i = 4, lightest) to the front one.
      for (int i = 4; i >= 0; --i) d.put(roundRect(490 + i * 6.f, 470 - i * 6.f, 420, 520, 4, -4), lighter(c, .2f * static_cast<float>(i)));
      d.put(roundRect(560, 640, 420, 260, 6, 8), lighter(c2, .55f));
      d.put(polygon({{350, 540}, {560, 660}, {770, 600}, {770, 570}, {560, 630}, {360, 515}}), lighter(c2, .3f), .8f);
    } else {
      // "karten" draws three cards, "postkarten" four; both fan out 10 degrees apart from -12.
      const int n = motif == "karten" ? 3 : 4;
      for (int i = 0; i < n; ++i) {
        const float a = -12.f + static_cast<float>(i) * 10.f;
        const float cx = 420 + i * 60.f, cy = 500 - i * 10.f;
        d.put(roundRect(cx, cy, 360, 500, 8, a), paper);
        d.put(roundRect(cx, cy - 60, 300, 300, 6, a), mix(c, c2, static_cast<float>(i) / static_cast<float>(n)));
        if (motif == "karten") {
          d.put(ellipse(cx, cy - 60, 40, 110, a + 25), lighter(c2, .6f), .9f);
          d.put(ellipse(cx + 30, cy - 40, 30, 90, a - 30), lighter(c2, .45f), .9f);
        } else {
          d.put(roundRect(cx, cy + 10, 300, 90, 0, a), darker(c, .2f), .8f);
          d.put(roundRect(cx + 60, cy - 80, 30, 150, 4, a), paper);
          d.put(roundRect(cx + 60, cy - 150, 34, 26, 4, a), Colour{.8f, .3f, .25f});
        }
      }
    }
  } else if (motif == "siegel") {
    d.shadow(420, 760, 170, 30, .3f);
    d.put(capsule(420, 420, 420, 640, 55), cylinder(Colour{.52f, .36f, .24f}, 360, 480));
    d.put(ellipse(420, 330, 80, 80), cylinder(Colour{.55f, .38f, .25f}, 340, 500));
    d.put(roundRect(420, 700, 150, 90, 20), cylinder(c2, 345, 495));
    d.shadow(680, 700, 120, 30, .25f);
    d.put(ellipse(680, 660, 110, 100), cylinder(c, 570, 790));
    d.put(ellipse(680, 655, 60, 55), darker(c, .25f));
    for (int i = 0; i < 3; ++i) d.put(roundRect(760 + i * 40.f, 420, 26, 260, 8, 10), cylinder(c, 747 + i * 40.f, 773 + i * 40.f));
  } else if (motif == "becher" || motif == "thermo" || motif == "teetasse") {
    if (motif == "teetasse") {
      d.shadow(500, 760, 300, 50, .25f);
      d.put(ellipse(500, 730, 300, 70), cylinder(c, 200, 800));
      d.put(ellipse(500, 722, 240, 52), lighter(c, .2f));
      d.vessel(490, 470, 740, 340, c, true);
    } else if (motif == "thermo") {
      d.vessel(500, 280, 800, 280, c, false);
      d.put(roundRect(500, 270, 290, 70, 16), cylinder(c2, 355, 645));
      d.put(ellipse(500, 236, 145, 30), lighter(c2, .2f));
    } else {
      d.vessel(480, 380, 770, 340, c, true);
    }
  } else if (motif == "espresso") {
    d.vessel(370, 520, 730, 220, c, false);
    d.vessel(630, 560, 770, 220, c2, false);
  } else if (motif == "schale" || motif == "dipschalen") {
    auto bowl = [&](float cx, float cy, float w, Colour glaze) {
      d.shadow(cx + 10, cy + w * .42f, w * .55f, w * .1f, .3f);
      const Shape lower = within(ellipse(cx, cy, w / 2, w * .45f), polygon({{cx - w, cy}, {cx + w, cy}, {cx + w, cy + w}, {cx - w, cy + w}}));
      d.put(lower, cylinder(glaze, cx - w / 2, cx + w / 2));
      d.put(ellipse(cx, cy, w / 2, w * .13f), lighter(glaze, .12f));
      d.put(ellipse(cx, cy + w * .015f, w * .46f, w * .11f), darker(glaze, .3f));
    };
    if (motif == "schale") {
      bowl(500, 470, 560, c);
    } else {
      bowl(360, 420, 260, c);
      bowl(640, 420, 260, c2);
      bowl(360, 650, 260, mix(c, c2, .5f));
      bowl(640, 650, 260, lighter(c, .3f));
    }
  } else if (motif == "teller") {
    d.shadow(510, 640, 360, 90, .25f);
    d.put(ellipse(500, 540, 360, 250), cylinder(c, 140, 860));
    d.put(ellipse(500, 545, 300, 205), lighter(c, .15f));
    d.put(ellipse(500, 548, 290, 198), vertical(lighter(c, .22f), c, 350, 750));
    d.put(without(ellipse(500, 545, 300, 205), ellipse(500, 545, 292, 199)), c2, .5f);
  } else if (motif == "teedose") {
    d.vessel(500, 330, 790, 320, c, false);
    d.put(roundRect(500, 330, 336, 60, 12), cylinder(darker(c, .1f), 332, 668));
    d.put(ellipse(500, 300, 168, 34), lighter(c, .25f));
    d.put(roundRect(500, 560, 322, 200, 0), cylinder(c2, 339, 661));
    d.put(ellipse(500, 545, 50, 50), c, .8f);
    d.put(roundRect(500, 620, 160, 10, 4), darker(c2, .45f));
  } else if (motif == "kaffeetuete") {
    d.shadow(510, 800, 250, 40, .3f);
    d.put(polygon({{300, 300}, {700, 300}, {730, 790}, {270, 790}}), vertical(lighter(c, .1f), darker(c, .1f), 300, 790));
    d.put(polygon({{300, 250}, {700, 250}, {700, 320}, {300, 320}}), darker(c, .2f));
    d.put(roundRect(500, 540, 300, 240, 10), c2);
    d.put(ellipse(500, 510, 36, 52, 20), darker(c, .1f));
    d.put(roundRect(500, 510, 4, 80, 2, 20), c2);
    d.put(roundRect(500, 600, 180, 10, 4), darker(c, .1f));
  } else if (motif == "teesieb") {
    d.shadow(520, 720, 220, 40, .25f);
    d.put(ellipse(480, 560, 170, 170), cylinder(steel, 310, 650));
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) {
        const float x = 390 + i * 30.f, y = 470 + j * 30.f;
        // Holes only within radius 140 of the sieve centre, so the square grid appears round.
        if ((x - 480) * (x - 480) + (y - 560) * (y - 560) < 140 * 140) d.put(ellipse(x, y, 6, 6), darker(steel, .4f), .7f);
      }
    d.put(capsule(620, 430, 800, 260, 14), steel);
    d.put(ellipse(700, 700, 90, 30), c2);
  } else if (motif == "teekanne") {
    d.shadow(500, 790, 300, 50, .3f);
    d.put(polygon({{640, 560}, {820, 400}, {840, 420}, {690, 620}}), cylinder(c, 640, 840));
    d.put(without(ellipse(260, 560, 90, 120), ellipse(260, 560, 45, 75)), cylinder(c, 170, 350));
    d.put(ellipse(480, 600, 250, 200), cylinder(c, 230, 730));
    d.put(ellipse(480, 420, 130, 34), lighter(c, .2f));
    d.put(ellipse(480, 385, 36, 30), cylinder(c2, 444, 516));
  } else if (motif == "kerzeglas") {
    d.vessel(500, 350, 790, 360, lighter(c2, .55f), false);
    d.put(roundRect(500, 620, 330, 300, 10), cylinder(c, 335, 665), .95f);
    d.put(ellipse(500, 470, 165, 34), lighter(c, .3f));
    d.flame(500, 470, 150);
    d.put(roundRect(500, 640, 200, 90, 6), lighter(c2, .2f));
  } else if (motif == "stabkerzen") {
    for (int i = 0; i < 4; ++i) {
      const float x = 350 + i * 100.f;
      d.candle(x, 260 + (i % 2) * 40.f, 800, 54, i % 2 ? c : lighter(c, .15f));
    }
  } else if (motif == "stumpen") {
    d.candle(500, 330, 800, 300, c);
    d.put(roundRect(500, 560, 180, 12, 5), c2, .85f);
    d.put(roundRect(500, 600, 120, 10, 5), c2, .85f);
  } else if (motif == "teelichter") {
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 3; ++i) {
        const float x = 300 + i * 200.f + row * 100.f, y = 480 + row * 200.f;
        d.shadow(x + 6, y + 70, 90, 20, .25f);
        d.put(roundRect(x, y + 30, 170, 80, 8), cylinder(c2, x - 85, x + 85));
        d.put(ellipse(x, y, 85, 24), lighter(c, .3f));
        d.flame(x, y, 70);
      }
  } else if (motif == "halter") {
    d.shadow(500, 790, 230, 40, .3f);
    d.put(ellipse(500, 760, 210, 46), cylinder(c, 290, 710));
    d.put(roundRect(500, 720, 120, 90, 10), cylinder(c, 440, 560));
    d.candle(500, 260, 690, 60, c2);
  } else if (motif == "streichhoelzer") {
    d.shadow(500, 800, 200, 40, .3f);
    for (int i = 0; i < 9; ++i) {
      const float x = 440 + i * 14.f, top = 230 + (i % 3) * 25.f;
      d.put(roundRect(x, top + 160, 9, 320, 3), Colour{.86f, .74f, .55f});
      d.put(ellipse(x, top, 9, 14), c2);
    }
    d.put(roundRect(500, 610, 300, 380, 40), lighter(Colour{.75f, .85f, .85f}, .2f), .45f);
    d.put(roundRect(500, 400, 170, 50, 10), cylinder(c, 415, 585));
    d.put(roundRect(500, 640, 200, 110, 8), c);
  } else if (motif == "vase" || motif == "vasenset") {
    auto vase = [&](float cx, float top, float bottom, float w, Colour glaze) {
      d.shadow(cx + 8, bottom, w * .6f, w * .12f, .3f);
      const float h = bottom - top;
      d.put(roundRect(cx, top + h * .12f, w * .3f, h * .3f, 6), cylinder(glaze, cx - w * .15f, cx + w * .15f));
      d.put(ellipse(cx, top + h * .62f, w / 2, h * .38f), cylinder(glaze, cx - w / 2, cx + w / 2));
      d.put(ellipse(cx, top, w * .17f, w * .04f), darker(glaze, .35f));
    };
    if (motif == "vase") {
      vase(500, 200, 820, 340, c);
      d.put(capsule(500, 200, 440, 120, 5), Colour{.45f, .5f, .3f});
      d.put(ellipse(440, 120, 24, 40, -30), Colour{.85f, .7f, .5f});
    } else {
      vase(320, 470, 800, 200, c);
      vase(520, 400, 800, 230, c2);
      vase(720, 520, 800, 180, mix(c, c2, .5f));
    }
  } else if (motif == "topf" || motif == "haengetopf") {
    const bool hanging = motif == "haengetopf";
    const float top = hanging ? 470.f : 520.f, bottom = hanging ? 720.f : 820.f, w = hanging ? 300.f : 380.f;
    if (hanging) {
      // Three cords run from the pot rim to the hook drawn below.
      for (float x : {360.f, 500.f, 640.f}) d.put(capsule(x, top, 500, 110, 3), Colour{.85f, .8f, .7f});
      d.put(without(ellipse(500, 100, 22, 22), ellipse(500, 100, 12, 12)), brass);
    } else {
      d.shadow(505, bottom, w * .55f, 40, .3f);
    }
    d.leaves(500, top - 20, hanging ? 280.f : 360.f, c2);
    d.put(polygon({{500 - w / 2, top}, {500 + w / 2, top}, {500 + w * .38f, bottom}, {500 - w * .38f, bottom}}),
          cylinder(c, 500 - w / 2, 500 + w / 2));
    d.put(roundRect(500, top + 10, w * 1.06f, 56, 10), cylinder(lighter(c, .08f), 500 - w * .53f, 500 + w * .53f));
  } else {
    // Any other motif, including an empty one, is drawn as a plain parcel.
    d.shadow(510, 760, 260, 50);
    d.put(roundRect(500, 540, 440, 380, 16), cylinder(c, 280, 720));
    d.put(roundRect(500, 540, 60, 380, 4), c2);
  }
}

// Draws the square article picture for a spec such as "becher;#336699". Parts are split at ';' and
// trimmed; missing or unparseable colours fall back to fixed tones. The motif then goes through
// drawMotif. With that example, the main colour is set and the second colour uses its fallback.
pictures::RgbImage drawPicture(const std::string& spec, int size) {
  // spec: motif;#main;#second
  std::vector<std::string> parts;
  size_t begin = 0;
  while (true) {
    const size_t semi = spec.find(';', begin);
    // The last part runs to the end of the text, so a spec without ';' yields one part, the motif.
    parts.push_back(trim(spec.substr(begin, semi == std::string::npos ? std::string::npos : semi - begin)));
    if (semi == std::string::npos) break;
    begin = semi + 1;
  }
  const Colour main = hexColour(parts.size() > 1 ? parts[1] : "", {.42f, .56f, .5f});
  const Colour second = hexColour(parts.size() > 2 ? parts[2] : "", {.92f, .88f, .8f});
  Painter painter(size);
  // The background is tinted 12% toward the second colour at the top and 10% toward the main
  // colour at the bottom.
  painter.background(mix(Colour{.985f, .975f, .955f}, second, .12f), mix(Colour{.93f, .91f, .87f}, main, .1f));
  Drawing drawing(painter, main, second);
  drawMotif(drawing, parts.empty() ? std::string() : parts[0]);
  return painter.image();
}

// ==== Demo data =================================================================================

std::vector<std::string> splitAt(std::string_view text, char separator) {
  // Always returns at least one part. Empty text gives one empty string, and "a||b" gives "a", ""
  // and "b".
  std::vector<std::string> parts;
  size_t begin = 0;
  while (true) {
    const size_t at = text.find(separator, begin);
    parts.emplace_back(text.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin));
    if (at == std::string_view::npos) break;
    begin = at + 1;
  }
  return parts;
}

// An empty result makes the search paths below relative to the current working folder.
std::string executableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return folderOf(std::string(buf, static_cast<size_t>(n)));
}

// The demo data: beside the program (shipped with it), or in the source tree the program
// was built from (build/program/ lies two folders below it).
std::optional<std::string> findDemoSource(const std::string& given) {
  // A folder given with --source is used only if it holds katalog.ini; no other place is tried
  // then.
  if (!given.empty()) {
    const std::string folder = withTrailingSeparator(given);
    if (fileExists(folder + "katalog.ini")) return folder;
    return std::nullopt;
  }
  const std::string exe = executableFolder();
  // Candidates are tried in this order: beside the program, two folders up, one folder up.
  for (const std::string& candidate : {exe + "demo/", exe + "../../resources/demo/", exe + "../resources/demo/"})
    if (fileExists(candidate + "katalog.ini")) return candidate;
  return std::nullopt;
}

// Messages carry Windows-1252 text, such as names from katalog.ini, so they are converted before
// output.
void printError(const std::string& cp1252) { std::fprintf(stderr, "%s\n", cp1252ToUtf8(cp1252).c_str()); }

// Applies "control=value" lines (lists joined with "|") to the settings.
void applyDemoSettings(const IniFile& file, ShopSettings& settings) {
  // Only keys of [Einstellungen] that name a known setting are applied; the rest are skipped.
  for (const std::string& key : file.keys("Einstellungen")) {
    const ShopSettingField* field = findShopSettingField(key);
    if (!field) continue;
    const std::string value = file.readString("Einstellungen", key, "");
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          // The member pointer's type chooses the conversion. Strings are taken as they are;
          // booleans compare with "True" through sameText. An unparseable number keeps the loaded
          // value; every other member type is a list split at '|'.
          if constexpr (std::is_same_v<M, std::string ShopSettings::*>) settings.*member = value;
          else if constexpr (std::is_same_v<M, bool ShopSettings::*>) settings.*member = sameText(value, "True");
          else if constexpr (std::is_same_v<M, int ShopSettings::*>) settings.*member = parseInt(value).value_or(settings.*member);
          else settings.*member = splitAt(value, '|');
        },
        field->member);
  }
}

// skip_existing keeps files already present in the target, so templates edited there survive. Only
// the copy's error code decides the result.
bool copyFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, ec);
  return !ec;
}

// Tallies for the summary line printed at the end.
struct DemoCounts {
  int groups = 0, articles = 0, pictures = 0, contents = 0, lists = 0;
};

// After post, the current record's Count. The demo uses it as a group's key, in ProductGroup,
// Parent and KatCount.
long long postedCount(Table& t) { return t.field("Count").asInteger(); }

// Order of work: arguments, demo source, folders, style template, then tables, settings, groups,
// articles with pictures, contents, tags, and finally attribute lists. Each failure ends with
// status 1.
int demo(const std::vector<std::string>& args) {
  std::string sourceArg, templateName = kDefaultTemplate;
  // There is no --quiet here; any argument other than the two options, or an option without a
  // value, gives the usage text and status 2.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--source" && i + 1 < args.size()) sourceArg = args[++i];
    else if (args[i] == "--template" && i + 1 < args.size()) templateName = args[++i];
    else {
      std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", kDemoUsage);
      return 2;
    }
  }
  const auto source = findDemoSource(sourceArg);
  if (!source) {
    std::fprintf(stderr, "Die Demodaten (katalog.ini) wurden nicht gefunden%s.\n",
                 sourceArg.empty() ? " (Ordner demo beim Programm)" : (" in " + sourceArg).c_str());
    return 1;
  }
  const AppFolders& f = appFolders();
  // All folders, the three picture folders included, are created before the source data is read.
  for (const auto& folder : {f.ProgramFolder, f.DataFolder, f.AttributesFolder, f.TemplatesFolder, f.JavascriptFolder,
                             f.ShopFolder, f.MediumImagesFolder, f.BigImagesFolder, f.SmallImagesFolder})
    if (!makeFolders(folder)) {
      std::fprintf(stderr, "Der Ordner %s kann nicht angelegt werden.\n", folder.c_str());
      return 1;
    }

  // The shipped style templates, when the program folder is not the program's own.
  const std::string shippedTemplates = executableFolder() + "templates/";
  // The two paths are compared as written, without resolving links or relative parts.
  if (folderExists(shippedTemplates) && std::filesystem::path(shippedTemplates) != std::filesystem::path(f.TemplatesFolder) &&
      !copyFolder(shippedTemplates, f.TemplatesFolder)) {
    std::fprintf(stderr, "Die Stilvorlagen konnten nicht nach %s kopiert werden.\n", f.TemplatesFolder.c_str());
    return 1;
  }
  const std::string templatePath = f.TemplatesFolder + templateName + "/";
  // Checked before any table is opened, so a wrong template name leaves the catalogue untouched.
  if (!fileExists(templatePath + "index.html")) {
    std::fprintf(stderr, "Die Stilvorlage %s (mit index.html) gibt es in %s nicht.\n", templateName.c_str(),
                 f.TemplatesFolder.c_str());
    return 1;
  }

  const IniFile catalogue(*source + "katalog.ini");
  const IniFile demoSettings(*source + "einstellungen.ini");
  DemoCounts counts;
  try {
    // Creates missing table files first, so OpenAllTables finds every table.
    createMissingCatalogueTables(f.DataFolder);
    // Deferred opening makes an open failure throw into the catch below, instead of going through
    // the constructor's error display.
    Tdm tdm(f.DataFolder, Tdm::OpenMode::Deferred);
    tdm.OpenAllTables();
    // With the link off the article table holds every article. The emptiness test therefore covers
    // the whole catalogue, and appended articles are not filtered by the current group.
    tdm.setGroupLinkActive(false);
    if (!tdm.ProductGroups.isEmpty() || !tdm.Catalogue.isEmpty()) {
      std::fprintf(stderr, "Der Katalog in %s ist nicht leer. Die Demo wird nur in einen Programmordner ohne "
                   "Warengruppen und Artikel geschrieben.\n", f.DataFolder.c_str());
      return 1;
    }
    // One transaction per table for the whole demo instead of one per record.
    BulkScope bulk({&tdm.ProductGroups, &tdm.Catalogue, &tdm.ContentPool, &tdm.ContentTags, &tdm.KatTags});
    ShopSettings settings;
    IniFile settingsFile(f.SettingsFile);
    settings.load(settingsFile);
    applyDemoSettings(demoSettings, settings);
    // Stored with the password scrambled. The template choice is then written under the key that
    // the build command reads.
    settings.save(settingsFile, PasswordForm::Scrambled);
    settingsFile.writeString("TCatalogueForm", "TemplatePath", templatePath);

    // Groups: parents come before their children in the file.
    std::map<std::string, long long> groupCount;
    // Next Sequence per parent, starting at 0: three top-level groups get 0, 1 and 2.
    std::map<long long, int> childCount;
    // Articles start at 1 (pre-increment). A positive Sequence makes Tdm's after-post rule leave
    // it alone, so the order follows the file.
    std::map<long long, int> articleCount;
    Table& groups = tdm.ProductGroups;
    for (const std::string& section : catalogue.sectionNames()) {
      if (!startsWith(section, "Gruppe:")) continue;
      // Drops the seven characters of "Gruppe:".
      const std::string name = section.substr(7);
      const std::string parentName = catalogue.readString(section, "Obergruppe", "");
      long long parent = 0;
      // A parent must be defined earlier in the file; otherwise its Count is not known yet.
      if (!parentName.empty()) {
        const auto it = groupCount.find(upperCase(parentName));
        if (it == groupCount.end()) {
          printError("Die Obergruppe " + parentName + " von " + name + " steht nicht vor ihr in katalog.ini.");
          return 1;
        }
        parent = it->second;
      }
      groups.append();
      groups.field("ProductGroup").setString(name);
      groups.field("Parent").setInteger(parent);
      groups.field("Sequence").setInteger(childCount[parent]++);
      groups.post();
      groupCount[upperCase(name)] = postedCount(groups);
      ++counts.groups;
    }

    // Taken from the merged settings, so picture widths given in the demo settings apply.
    const pictures::PictureSettings pictureSizes = pictures::pictureSettingsFrom(settings);
    const pictures::JpegQualities qualities = pictures::readJpegQualities(settingsFile);
    Table& articles = tdm.Catalogue;
    for (const std::string& section : catalogue.sectionNames()) {
      if (!startsWith(section, "Artikel:")) continue;
      auto read = [&](std::string_view key) { return catalogue.readString(section, key, ""); };
      // Drops the eight characters of "Artikel:".
      const std::string number = section.substr(8);
      const auto group = groupCount.find(upperCase(read("Gruppe")));
      if (group == groupCount.end()) {
        printError("Der Artikel " + number + " nennt eine unbekannte Warengruppe.");
        return 1;
      }
      articles.append();
      articles.field("ProductGroup").setInteger(group->second);
      articles.field("Sequence").setInteger(++articleCount[group->second]);
      articles.field("ItemNumber").setString(number);
      articles.field("ItemDescription").setString(read("Name"));
      // Price is set only when given, and HasDetail below follows the same test.
      if (!read("Preis").empty()) articles.field("Price").setString(read("Preis"));
      for (int n = 1; n <= 2; ++n) {
        // A scale step is "quantity;price", e.g. "10;4,50". Anything that does not split into
        // exactly two parts is skipped.
        const auto step = splitAt(read("Staffel" + std::to_string(n)), ';');
        if (step.size() != 2) continue;
        articles.field("GraduateQty" + std::to_string(n)).setString(step[0]);
        articles.field("GraduatePriceScale" + std::to_string(n)).setString(step[1]);
      }
      for (int n = 1; n <= 3; ++n)
        if (!read("Attribut" + std::to_string(n)).empty())
          articles.field("Attribute" + std::to_string(n)).setString(read("Attribut" + std::to_string(n)));
      if (!read("Beschreibung").empty()) articles.field("ItemText").setLines(splitAt(read("Beschreibung"), '|'));
      if (!read("Kurztext").empty()) articles.field("DetailText1").setLines(splitAt(read("Kurztext"), '|'));
      if (!read("Langtext").empty()) articles.field("DetailText2").setLines(splitAt(read("Langtext"), '|'));
      articles.field("IsOnIndexPage").setBoolean(sameText(read("Startseite"), "ja"));
      articles.field("IsTextInput").setBoolean(sameText(read("Texteingabe"), "ja"));
      articles.field("HasDetail").setBoolean(!read("Preis").empty());
      if (!read("Bild").empty()) {
        // One file name, built from number and name through MakeValidName, serves both the big and
        // the medium picture.
        const std::string file = MakeValidName(number + " " + read("Name")) + ".jpg";
        // Drawn once at 960 pixels. Each size is resampled with its width used for both sides, so
        // the pictures stay square.
        const pictures::RgbImage drawn = drawPicture(read("Bild"), 960);
        const pictures::RgbImage big = pictures::resampleLanczos3(drawn, pictureSizes.big.width, pictureSizes.big.width);
        const pictures::RgbImage medium = pictures::resampleLanczos3(drawn, pictureSizes.medium.width, pictureSizes.medium.width);
        // Only the big and medium pictures are written; a failure on either ends the command.
        if (!writeFileBytes(f.BigImagesFolder + file, pictures::compressJpeg(big, qualities.big)) ||
            !writeFileBytes(f.MediumImagesFolder + file, pictures::compressJpeg(medium, qualities.medium))) {
          printError("Das Bild " + file + " kann nicht geschrieben werden.");
          return 1;
        }
        articles.field("MediumImageFile").setString(file);
        articles.field("BigImageFile").setString(file);
        ++counts.pictures;
      }
      articles.post();
      ++counts.articles;
    }

    // Content pool: one file per content, named after it.
    std::vector<std::string> contentNames;
    // This form throws when the folder is missing; that ends up in the std::exception handler
    // below.
    for (const auto& entry : std::filesystem::directory_iterator(*source + "inhalte")) {
      if (!entry.is_regular_file()) continue;
      contentNames.push_back(entry.path().stem().string());
    }
    // Sorted so contents and keywords go in in the same order on every system.
    std::sort(contentNames.begin(), contentNames.end());
    for (const std::string& name : contentNames) {
      std::vector<std::string> lines;
      // Only "<name>.htm" is read, whatever the extension of the file found. An unreadable file is
      // skipped without an error.
      if (!readTextLines(*source + "inhalte/" + name + ".htm", lines)) continue;
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
      tdm.ContentPool.append();
      tdm.ContentPool.field("Name").setString(name);
      tdm.ContentPool.field("Text").setLines(lines);
      tdm.ContentPool.post();
      ++counts.contents;
    }
    // Keywords: every content of the pool, and GRUPPENTEXT with its per-group assignments.
    std::vector<std::string> keywords = {"GRUPPENTEXT"};
    for (const auto& name : contentNames)
      if (upperCase(name) == name) keywords.push_back(name);
    for (const auto& keyword : keywords) {
      tdm.ContentTags.append();
      tdm.ContentTags.field("ContentTag").setString(keyword);
      tdm.ContentTags.post();
    }
    for (const std::string& section : catalogue.sectionNames()) {
      if (!startsWith(section, "Gruppe:")) continue;
      const std::string text = catalogue.readString(section, "Gruppentext", "");
      if (text.empty()) continue;
      tdm.KatTags.append();
      // The group name in the section is looked up the same upper-cased way as the article's
      // group.
      tdm.KatTags.field("KatCount").setInteger(groupCount[upperCase(section.substr(7))]);
      tdm.KatTags.field("Tag").setString("GRUPPENTEXT");
      tdm.KatTags.field("TextName").setString(text);
      tdm.KatTags.post();
    }
  } catch (const TableError& e) {
    printError(e.what());
    return 1;
  } catch (const pictures::PictureError& e) {
    printError(e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }

  // Attribute lists: copied as they are (Windows-1252, one value per line).
  std::error_code ec;
  // With the error-code form, a missing folder yields no lists and no failure.
  for (const auto& entry : std::filesystem::directory_iterator(*source + "attribute", ec)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes;
    if (!readFileBytes(entry.path().string(), bytes) ||
        !writeFileBytes(f.AttributesFolder + entry.path().filename().string(), bytes)) {
      std::fprintf(stderr, "Die Attributliste %s kann nicht kopiert werden.\n", entry.path().filename().c_str());
      return 1;
    }
    ++counts.lists;
  }

  // Printed only after every step succeeded.
  std::printf("Demo angelegt in %s: %d Warengruppen, %d Artikel, %d Bilder, %d Texte, %d Attributlisten.\n",
              f.ProgramFolder.c_str(), counts.groups, counts.articles, counts.pictures, counts.contents, counts.lists);
  std::printf("Stilvorlage: %s\n", templatePath.c_str());
  return 0;
}

}  // namespace

// Registers demo, which runs the function above with the arguments after the command name.
void registerCommands_demo() {
  registerCommand({"demo", kDemoUsage,
                   "füllt einen leeren Programmordner mit dem Beispielkatalog (Warengruppen, Artikel, Bilder, "
                   "Texte, Einstellungen)",
                   demo});
}

}  // namespace quarvel::cli
