#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/imaging/source_identity.hpp"

// The text is a mapfile. Whatever its comment lines hold, reading them never fails; an identity
// read whole comes back the same from the lines written for it, and a mapfile is never judged a
// copy of another disk than the one it names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto id = dm::imaging::parse_identity_comments(text);
  if (id.damaged) {
    if (dm::imaging::identity_mismatch(id, id).empty()) std::abort();
    return 0;
  }
  const std::string lines = dm::imaging::identity_comment_lines(id);
  if (dm::imaging::parse_identity_comments(lines) != id) std::abort();
  if (!dm::imaging::identity_mismatch(id, id).empty()) std::abort();
  // The lines stand before the data lines and never end them early.
  const std::string mapfile = "# Mapfile\n" + lines + "0x0 ? 1\n# source size: 1x\n";
  if (dm::imaging::parse_identity_comments(mapfile) != id) std::abort();
  return 0;
}
