// Loading a large mapfile: what a resume, existing_copy or the analysis does with the mapfile of
// a badly failing disk. `generate PATH BLOCKS` writes a mapfile of BLOCKS alternating finished and
// bad blocks (3,584 and 512 bytes); `parse PATH SIZE` reads and parses it as the imaging job does
// and prints the blocks and the time taken. bench/mapfile_parse.sh runs both against
// `ddrescuelog -t` with their peak memory.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/imaging/mapfile.hpp"
#include "engine/os/job_files.hpp"

using namespace dm;
using namespace dm::imaging;

namespace {

int generate(const char* path, uint64_t blocks) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return 1;
  std::fprintf(f, "# Mapfile. Created by bench_mapfile_parse\n# current_pos  current_status  current_pass\n");
  std::fprintf(f, "0x%08" PRIX64 "     +               1\n#      pos        size  status\n", uint64_t{0});
  uint64_t pos = 0;
  for (uint64_t i = 0; i < blocks; ++i) {
    const bool bad = i % 2 == 1;
    const uint64_t size = bad ? 512 : 3584;
    std::fprintf(f, "0x%08" PRIX64 "  0x%08" PRIX64 "  %c\n", pos, size, bad ? '-' : '+');
    pos += size;
  }
  if (std::fclose(f) != 0) return 1;
  std::printf("%" PRIu64 "\n", pos);
  return 0;
}

int parse(const char* path, uint64_t size) {
  const auto start = std::chrono::steady_clock::now();
  auto text = os::read_whole_file(path, kMaxMapfileBytes);
  if (!text) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, text.error().text().c_str());
    return 1;
  }
  auto map = load_mapfile(*text, size);
  if (!map) {
    std::fprintf(stderr, "%s is not a valid mapfile\n", path);
    return 1;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const MapTotals t = map->totals();
  std::printf("%zu blocks, %" PRIu64 " bytes finished, %" PRIu64 " bad, read and parsed in %.3f s\n",
              map->block_count(), t.finished, t.bad, secs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "generate") return generate(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::string(argv[1]) == "parse") return parse(argv[2], std::strtoull(argv[3], nullptr, 10));
  std::fprintf(stderr, "usage: bench_mapfile_parse generate PATH BLOCKS | parse PATH SIZE\n");
  return 2;
}
