// Scales a set of 3000 x 2000 photos (made here, each different) into the medium
// (180 x 180) and big (400 x 400) JPEGs at quality 70, as attaching an article picture
// does, and in the same run lets vipsthumbnail and ImageMagick's convert -filter Lanczos
// make the same two sizes of the same photos, all on one core. Prints pictures per second
// and the ratios, and how close our pixels are to ImageMagick's Lanczos and to a full
// decode (PSNR).
//
//   bench_pictures [PHOTOS]        (default 50)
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
#include <vector>

#include "core/file_util.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_scaler.h"
#include "pictures/resample.h"

using namespace quarvel;
using namespace quarvel::pictures;

namespace {

// Gradients, waves, hard edges and sensor-like noise: a photo's mix of smooth and fine.
RgbImage syntheticPhoto(int width, int height, unsigned seed) {
  // The pixels are stored as interleaved RGB rows, three bytes per pixel, as the row[3 * x]
  // indexing below shows. A given seed always yields the same photo, and main passes 42 + i, so
  // every photo differs.
  RgbImage p(width, height);
  std::mt19937 random(seed);
  // The phase shifts the wave for each seed, so no two photos share the same pattern, not only the
  // same noise.
  const double phase = seed * 0.7;
  std::normal_distribution<double> noise(0.0, 4.0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = p.row(y);
    for (int x = 0; x < width; ++x) {
      const double fx = double(x) / width, fy = double(y) / height;
      // This horizontal sine runs about 9.5 periods across the width, since 60 / 2π ≈ 9.5. A
      // slower vertical sine bends its phase, giving curved fine detail of amplitude 30.
      const double wave = 30.0 * std::sin(fx * 60.0 + phase + 10.0 * std::sin(fy * 9.0));
      // The image is split into 90 x 70 px blocks, and a block is a stripe where the sum of its
      // block column and block row is a multiple of 7. For example, blocks (0,0) and (3,4) are
      // stripes; this gives hard diagonal edges.
      const bool stripe = ((x / 90) + (y / 70)) % 7 == 0;
      const double dx = fx - 0.6, dy = fy - 0.4;
      // The disc is radius √0.02 ≈ 0.141 in normalised coordinates around (0.6, 0.4). On 3000 x
      // 2000 that is about 424 by 283 px, an ellipse.
      const double disc = dx * dx + dy * dy < 0.02 ? 70.0 : 0.0;
      // The clamp keeps the offsets and noise from wrapping around when they are cast to uint8.
      auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
      // Noise is drawn separately for each channel, three draws per pixel in a fixed order, so a
      // given seed repeats exactly.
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
  // This clock counts the CPU time of all threads of this process.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double childrenCpu() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  // User and system time are added, with the microsecond parts summed before scaling.
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int run(const std::string& command) {
  // std::system returns a wait status. A child killed by a signal gives -1; a shell that cannot
  // find the command exits 127, which callers also see as failure.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double psnr(const RgbImage& a, const RgbImage& b) {
  // Mismatched sizes, including an empty image from readPpm, give 0 dB instead of a comparison.
  if (a.width() != b.width() || a.height() != b.height()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    const double d = double(a.data()[i]) - double(b.data()[i]);
    sum += d * d;
  }
  // Identical images give 99 dB instead of infinity. Otherwise the mean squared error is taken
  // over every channel byte; an MSE of 1 gives 10·log10(65025) ≈ 48.1 dB.
  return sum == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.byteCount())));
}

// Binary PPM as ImageMagick writes it (P6, maxval 255).
RgbImage readPpm(const std::string& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return {};
  int width = 0, height = 0, maximum = 0, consumed = 0;
  // %n stores how many bytes were consumed up to the end of maxval. The header must be plain
  // whitespace-separated fields.
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3) return {};
  RgbImage p(width, height);
  // The +1 skips the single whitespace byte that P6 puts between maxval and the pixel data.
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  // A file too short for width × height × 3 bytes gives an empty image.
  if (bytes.size() < start + p.byteCount()) return {};
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), p.data());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is at least one photo, so the divisions by photos cannot divide by zero; an argument
  // atoi reads as 0 or less becomes 1.
  const int photos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  constexpr int kWidth = 3000, kHeight = 2000;
  // The process id in the folder name keeps concurrent runs apart.
  const std::string dir = (std::filesystem::temp_directory_path() / ("quarvel-picture-bench-" + std::to_string(getpid()))).string() + "/";
  makeFolders(dir + "medium/");
  makeFolders(dir + "big/");
  std::vector<std::string> files;
  long long totalBytes = 0;
  for (int i = 0; i < photos; ++i) {
    files.push_back(dir + "Foto " + std::to_string(i + 1) + ".jpg");
    const std::string bytes = compressJpeg(syntheticPhoto(kWidth, kHeight, 42 + i), 90);
    totalBytes += static_cast<long long>(bytes.size());
    writeFileBytes(files.back(), bytes);
  }

  PictureSettings settings;  // 180 x 180 and 400 x 400, resize on
  JpegQualities qualities;   // 70 and 70
  std::printf("%d photos %d x %d (JPEG q90, %lld KB on average) -> medium 180 x 180 and big 400 x 400 at q70, CPU time on one core\n",
              photos, kWidth, kHeight, totalBytes / photos / 1024);
  // The ratio is the other tool's time over ours, so above 1 means quarvel's reduced decode is
  // faster. Passing 0 for ours leaves the ratio out.
  auto report = [](const char* name, double secondsPerPair, double ours) {
    std::printf("  %-28s %7.1f ms/pair %6.2f pairs/s %6.2f pictures/s", name, secondsPerPair * 1e3, 1.0 / secondsPerPair,
                2.0 / secondsPerPair);
    if (ours > 0) std::printf("   quarvel (reduced) %.2fx as fast", secondsPerPair / ours);
    std::printf("\n");
  };

  // Each call scales every photo and overwrites the previous outputs, returning CPU seconds per
  // photo, which is one medium and big pair.
  auto timeOurs = [&](DecodeMode mode) {
    const double start = ownCpu();
    for (const std::string& file : files)
      writeScaledPair(scalePictureFile(file, settings, qualities, mode), dir + "medium/", dir + "big/");
    return (ownCpu() - start) / photos;
  };
  const double oursReduced = timeOurs(DecodeMode::Reduced);
  const double oursFull = timeOurs(DecodeMode::Full);
  report("quarvel, reduced decode", oursReduced, 0);
  report("quarvel, full decode", oursFull, oursReduced);

  if (run("command -v vipsthumbnail > /dev/null") == 0) {
    auto vips = [&](const std::string& file, int size, const char* name) {
      return "VIPS_CONCURRENCY=1 vipsthumbnail '" + file + "' -s " + std::to_string(size) + "x" + std::to_string(size) +
             " -o '" + dir + name + "[Q=70]'";
    };
    // perSize[0] is the 400 px run and perSize[1] the 180 px run. vipsthumbnail makes one size per
    // process, so a pair costs the sum of both.
    double perSize[2];
    const int sizes[2] = {400, 180};
    for (int k = 0; k < 2; ++k) {
      const double start = childrenCpu();
      for (const std::string& file : files) run(vips(file, sizes[k], k == 0 ? "vips_big.jpg" : "vips_medium.jpg"));
      perSize[k] = (childrenCpu() - start) / photos;
      std::printf("  vipsthumbnail %3d px         %7.1f ms/picture    %6.2f pictures/s\n", sizes[k], perSize[k] * 1e3,
                  1.0 / perSize[k]);
    }
    report("vipsthumbnail, both sizes", perSize[0] + perSize[1], oursReduced);
  } else {
    std::printf("  vipsthumbnail not installed (Debian libvips-tools), no ratio\n");
  }

  // ImageMagick, both sizes from one decode in one process, one thread like us.
  double imageMagick = 0;
  if (access("/usr/bin/convert", X_OK) == 0) {
    auto im = [&](const std::string& file) {
      // In one process, +clone resizes a copy to 400 and writes it, +delete drops that copy, and
      // the original is then resized to 180. The parentheses are escaped for the shell.
      return "MAGICK_THREAD_LIMIT=1 /usr/bin/convert '" + file + "' -filter Lanczos \\( +clone -resize 400x400 -quality 70 -write '" +
             dir + "im_big.jpg' +delete \\) -resize 180x180 -quality 70 '" + dir + "im_medium.jpg'";
    };
    const double start = childrenCpu();
    bool ok = true;
    // Every photo is converted even after a failure, since run comes before && ok. One failure
    // still leaves ok false.
    for (const std::string& file : files) ok = run(im(file)) == 0 && ok;
    if (ok) {
      // imageMagick stays 0 when any conversion failed; the message at 304 and the PSNR comparison
      // below both test for that.
      imageMagick = (childrenCpu() - start) / photos;
      report("ImageMagick -filter Lanczos", imageMagick, oursReduced);
    }
  }
  if (imageMagick == 0) std::printf("  ImageMagick convert: /usr/bin/convert not usable, no ratio\n");

  // Agreement of the resampled pixels, before JPEG compression.
  const std::string bytes = readPictureFileBytes(files.front());
  // Only the first photo is used for the pixel comparison.
  const RgbImage full = decodePicture(bytes);
  // These are 3000 x 2000 fitted into the 400 and 180 boxes at 3:2. 400 × 2/3 = 266.7, which
  // becomes 267, and 180 × 2/3 = 120.
  for (const auto& [w, h] : {std::pair{400, 267}, std::pair{180, 120}}) {
    const RgbImage ours = resampleLanczos3(full, w, h);
    // The callback ignores the two ints it is given. It returns the target size enlarged by
    // kReducedDecodeMargin and rounded up.
    const ReducedPicture reduced = decodePictureReduced(bytes, [&](int, int) {
      return std::pair<int, int>(int(std::ceil(w * kReducedDecodeMargin)), int(std::ceil(h * kReducedDecodeMargin)));
    });
    const RgbImage fast = resampleLanczos3(reduced.image, w, h);
    std::printf("  %d x %d: reduced decode (%d x %d) vs full decode PSNR %.1f dB", w, h, reduced.image.width(),
                reduced.image.height(), psnr(fast, ours));
    const std::string ppm = dir + "im.ppm";
    // The trailing ! forces exactly w x h so the sizes match ours. filter:support=3 gives the
    // Lanczos support of 3 that resampleLanczos3 uses.
    if (imageMagick > 0 && run("/usr/bin/convert '" + files.front() + "' -filter Lanczos -define filter:support=3 -resize " +
                               std::to_string(w) + "x" + std::to_string(h) + "! '" + ppm + "'") == 0) {
      const RgbImage reference = readPpm(ppm);
      std::printf(", full vs ImageMagick %.1f dB, reduced vs ImageMagick %.1f dB", psnr(ours, reference),
                  psnr(fast, reference));
    }
    std::printf("\n");
  }
  std::error_code ec;
  // The error_code overload lets a failed cleanup pass without throwing.
  std::filesystem::remove_all(dir, ec);
  return 0;
}
