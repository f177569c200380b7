#include <cstdint>
#include <span>

#include "engine/helper/helper_protocol.hpp"

// One input is read as a request (what the disk helper takes from the program) and as an
// answer (what the program takes from the helper). A request that parses must encode back to
// exactly its bytes: nothing in it may be ignored, since the helper acts on all of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dm::Bytes in(data, size);
  if (auto request = dm::helper::parse_request(in)) {
    auto again = dm::helper::encode_request(*request);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  }
  if (auto answer = dm::helper::parse_answer(in)) {
    auto bytes = dm::helper::encode_answer(*answer);
    if (!dm::helper::parse_answer(bytes)) __builtin_trap();
  }
  return 0;
}
