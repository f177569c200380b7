// The backend's cost of one thumbnail: each photo given is read into memory once, then made
// into its thumbnail several times; prints, per photo, the best time in ms, the bytes of the
// photo and of the thumbnail, and its kind ("camera" when the camera's own thumbnail was taken).
//
//     build/bench/bench_thumbnail_make [--side N] PHOTO...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/scan/jpeg_exif.hpp"
#include "app/scan/thumbnail.hpp"

int main(int argc, char** argv) {
  uint32_t side = dm::kThumbnailSide;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--side") == 0) {
    side = static_cast<uint32_t>(std::atoi(argv[2]));
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> photo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double best = 1e9;
    size_t out = 0;
    bool camera = false;
    for (int round = 0; round < 3; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      const auto t = dm::make_thumbnail(photo, side);
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      out = t ? t->bytes.size() : 0;
      if (t) {
        const dm::JpegExif e = dm::read_jpeg_exif(photo);
        camera = e.thumbnail_length == t->bytes.size() &&
                 std::equal(t->bytes.begin(), t->bytes.end(), photo.begin() + static_cast<std::ptrdiff_t>(e.thumbnail_offset));
      }
    }
    std::printf("%s\t%.2f\t%zu\t%zu\t%s\n", argv[i], best, photo.size(), out, camera ? "camera" : "scaled");
  }
}
