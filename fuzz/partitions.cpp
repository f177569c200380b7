#include <cstdint>
#include <vector>

#include "engine/partition.hpp"
#include "engine/source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dm::MemorySource src(std::vector<uint8_t>(data, data + size));
  auto parts = dm::detect_partitions(src);
  (void)parts;
  return 0;
}
