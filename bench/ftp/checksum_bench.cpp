// Speed of the upload log's file checksum from the page cache.
//   quarvel_bench_checksum FILE [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "publish/upload_log.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  auto stamp = quarvel::FileChecksumAndSize(argv[1]);  // warms the page cache
  if (!stamp) return 1;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) stamp = quarvel::FileChecksumAndSize(argv[1]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f\n", static_cast<double>(stamp->size) * rounds / seconds / 1e9);
  return 0;
}
