// Writes the benchmark's screenshot-like picture (with --busy the busier one) to a file
// (format by extension), so that other programs can be timed on the very same pixels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "ScreenImage.h"
#include "core/imagefiles/ImageFiles.h"

int main(int argc, char** argv) {
  const bool busy = argc > 1 && std::strcmp(argv[1], "--busy") == 0;
  argc -= busy, argv += busy;
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: quorv_bench_image [--busy] OUT [WIDTH HEIGHT]\n");
    return 2;
  }
  try {
    const int w = argc == 4 ? std::atoi(argv[2]) : 3840, h = argc == 4 ? std::atoi(argv[3]) : 2160;
    quorv::SaveImageFile(
        busy ? quorv::bench::BusyScreenImage(w, h) : quorv::bench::ScreenImage(w, h), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorv_bench_image: %s\n", e.what());
    return 1;
  }
  return 0;
}
