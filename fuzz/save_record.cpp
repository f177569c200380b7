#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/scan/save_record.hpp"

// A save's record as read from a folder anyone may have written in. Whatever it holds, reading
// it ends; a line that names another source is never believed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string source(32, '0');
  auto mine = dm::SaveRecord::from_text(text, source);
  auto other = dm::SaveRecord::from_text(text, std::string(32, 'f'));
  const dm::SavedLine line{0x0123456789abcdefull, 42, "DCIM/IMG_0001.JPG"};
  if (other->holds(line) && text.find(std::string(32, 'f') + " + 0123456789abcdef 42 DCIM/IMG_0001.JPG") ==
                                std::string_view::npos)
    std::abort();
  (void)mine->holds(line);
  return 0;
}
