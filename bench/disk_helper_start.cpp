// Benchmark: what the disk helper costs the program: starting it (as root, directly, as a
// root login or CI does; behind pkexec the user's own time at the prompt comes on top) up to
// its hello, and then one open of a disk whose descriptor comes back over the socket.
//
//   bench_disk_helper_start HELPER DISK [RUNS]
//
// Prints the median and the slowest of each over RUNS fresh helpers (default 20); the target
// is a start and one open under 50 ms together.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/helper/helper_client.hpp"

namespace {

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-22s median %7.2f ms, slowest %7.2f ms\n", what, v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HELPER DISK [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string helper = argv[1];
  const std::string disk = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  std::vector<double> start, open, both, again;
  for (int i = 0; i < runs; ++i) {
    dm::helper::DiskHelperClient client([&] { return std::optional(dm::helper::HelperLaunch{helper, ""}); });
    auto t0 = std::chrono::steady_clock::now();
    if (!client.ready()) {
      std::fprintf(stderr, "the helper did not start: %s\n", client.problem().c_str());
      return 1;
    }
    auto t1 = std::chrono::steady_clock::now();
    auto file = client.open(disk, true);
    auto t2 = std::chrono::steady_clock::now();
    if (!file) {
      std::fprintf(stderr, "%s did not open: %s\n", disk.c_str(), file.error().text().c_str());
      return 1;
    }
    auto second = client.open(disk, true);
    auto t3 = std::chrono::steady_clock::now();
    start.push_back(ms(t1 - t0));
    open.push_back(ms(t2 - t1));
    both.push_back(ms(t2 - t0));
    again.push_back(ms(t3 - t2));
  }
  report("start up to the hello", start);
  report("first open", open);
  report("start and first open", both);
  report("a later open", again);
  std::sort(both.begin(), both.end());
  std::printf("target: start and first open under 50 ms: median %.2f ms (%s)\n", both[both.size() / 2],
              both[both.size() / 2] < 50 ? "met" : "NOT met");
  return 0;
}
