// Scales a 4000 x 3000 photo into the medium (180 x 180) and big (400 x 400) JPEGs at
// quality 70, as the article picture browser does, and compares in the same run with
// ImageMagick's convert -filter Lanczos -resize (and vipsthumbnail when installed).
// Also reports how close our pixels are to ImageMagick's Lanczos and how much the
// reduced JPEG decode changes them (PSNR).
//
//   bench_pictures [PAIRS]        (default 10)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/file_util.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_scaler.h"
#include "pictures/resample.h"

using namespace quarvel;
using namespace quarvel::pictures;

namespace {

// Gradients, waves, hard edges and sensor-like noise: a photo's mix of smooth and fine.
RgbImage syntheticPhoto(int width, int height) {
  RgbImage p(width, height);
  std::mt19937 random(42);
  std::normal_distribution<double> noise(0.0, 4.0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = p.row(y);
    for (int x = 0; x < width; ++x) {
      const double fx = double(x) / width, fy = double(y) / height;
      const double wave = 30.0 * std::sin(fx * 60.0 + 10.0 * std::sin(fy * 9.0));
      const bool stripe = ((x / 90) + (y / 70)) % 7 == 0;
      const double dx = fx - 0.6, dy = fy - 0.4;
      const double disc = dx * dx + dy * dy < 0.02 ? 70.0 : 0.0;
      auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
      row[3 * x] = byte(50 + 140 * fx + wave + disc + noise(random) + (stripe ? 50 : 0));
      row[3 * x + 1] = byte(70 + 120 * fy - wave * 0.5 + noise(random));
      row[3 * x + 2] = byte(180 - 110 * fx * fy + noise(random) - disc - (stripe ? 40 : 0));
    }
  }
  return p;
}

// CPU seconds, so that other work on the machine does not count: this process's own,
// and that of the child processes waited for (convert, vipsthumbnail).
double ownCpu() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double childrenCpu() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double psnr(const RgbImage& a, const RgbImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    const double d = double(a.data()[i]) - double(b.data()[i]);
    sum += d * d;
  }
  return sum == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.byteCount())));
}

// Binary PPM as ImageMagick writes it (P6, maxval 255).
RgbImage readPpm(const std::string& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return {};
  int width = 0, height = 0, maximum = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3) return {};
  RgbImage p(width, height);
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  if (bytes.size() < start + p.byteCount()) return {};
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), p.data());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string dir = (std::filesystem::temp_directory_path() / ("quarvel-picture-bench-" + std::to_string(getpid()))).string() + "/";
  makeFolders(dir + "medium/");
  makeFolders(dir + "big/");
  const std::string photo = dir + "Foto 4000x3000.jpg";
  writeFileBytes(photo, compressJpeg(syntheticPhoto(4000, 3000), 90));

  PictureSettings settings;  // 180 x 180 and 400 x 400, resize on
  JpegQualities qualities;   // 70 and 70
  std::printf("Photo 4000 x 3000 (JPEG q90, %lld bytes) -> medium 180 x 180 and big 400 x 400 at q70, %d pairs, CPU time\n",
              static_cast<long long>(std::filesystem::file_size(photo)), pairs);

  auto timeOurs = [&](DecodeMode mode) {
    const double start = ownCpu();
    for (int i = 0; i < pairs; ++i) writeScaledPair(scalePictureFile(photo, settings, qualities, mode), dir + "medium/", dir + "big/");
    return (ownCpu() - start) / pairs;
  };
  const double oursReduced = timeOurs(DecodeMode::Reduced);
  const double oursFull = timeOurs(DecodeMode::Full);
  std::printf("  quarvel, reduced decode   %7.1f ms CPU/pair  %6.2f pairs/s\n", oursReduced * 1e3, 1.0 / oursReduced);
  std::printf("  quarvel, full decode      %7.1f ms CPU/pair  %6.2f pairs/s\n", oursFull * 1e3, 1.0 / oursFull);

  // ImageMagick, both sizes from one decode in one process, one thread like us.
  const std::string im = "MAGICK_THREAD_LIMIT=1 /usr/bin/convert '" + photo +
                         "' -filter Lanczos \\( +clone -resize 400x400 -quality 70 -write '" + dir +
                         "im_big.jpg' +delete \\) -resize 180x180 -quality 70 '" + dir + "im_medium.jpg'";
  double imageMagick = 0;
  if (access("/usr/bin/convert", X_OK) == 0 && run(im) == 0) {
    const double start = childrenCpu();
    for (int i = 0; i < pairs; ++i) run(im);
    imageMagick = (childrenCpu() - start) / pairs;
    std::printf("  ImageMagick convert       %7.1f ms CPU/pair  %6.2f pairs/s   quarvel is %.1fx faster (full decode %.1fx)\n",
                imageMagick * 1e3, 1.0 / imageMagick, imageMagick / oursReduced, imageMagick / oursFull);
  } else {
    std::printf("  ImageMagick convert: /usr/bin/convert not usable, no ratio\n");
  }
  if (run("command -v vipsthumbnail > /dev/null") == 0) {
    const std::string vips = "VIPS_CONCURRENCY=1 vipsthumbnail '" + photo + "' -s 400x400 -o '" + dir +
                             "vips_big.jpg[Q=70]' && VIPS_CONCURRENCY=1 vipsthumbnail '" + photo + "' -s 180x180 -o '" +
                             dir + "vips_medium.jpg[Q=70]'";
    const double start = childrenCpu();
    for (int i = 0; i < pairs; ++i) run(vips);
    const double v = (childrenCpu() - start) / pairs;
    std::printf("  vipsthumbnail (2 calls)   %7.1f ms CPU/pair  %6.2f pairs/s   quarvel is %.1fx faster\n", v * 1e3, 1.0 / v,
                v / oursReduced);
  }

  // Agreement of the resampled pixels, before JPEG compression.
  const std::string bytes = readPictureFileBytes(photo);
  const RgbImage full = decodePicture(bytes);
  for (const auto& [w, h] : {std::pair{400, 300}, std::pair{180, 135}}) {
    const RgbImage ours = resampleLanczos3(full, w, h);
    const ReducedPicture reduced =
        decodePictureReduced(bytes, [&](int, int) { return std::pair<int, int>(int(std::ceil(400 * kReducedDecodeMargin)),
                                                                               int(std::ceil(300 * kReducedDecodeMargin))); });
    const RgbImage fast = resampleLanczos3(reduced.image, w, h);
    std::printf("  %d x %d: reduced decode (%d x %d) vs full decode PSNR %.1f dB", w, h, reduced.image.width(),
                reduced.image.height(), psnr(fast, ours));
    const std::string ppm = dir + "im.ppm";
    if (imageMagick > 0 && run("/usr/bin/convert '" + photo + "' -filter Lanczos -resize " + std::to_string(w) + "x" +
                               std::to_string(h) + "! '" + ppm + "'") == 0)
      std::printf(", full decode vs ImageMagick PSNR %.1f dB", psnr(ours, readPpm(ppm)));
    std::printf("\n");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
