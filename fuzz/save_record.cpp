#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/scan/save_record.hpp"

// A save's record as read from a folder anyone may have written in. Whatever it holds, reading
// it ends; a line that names another source is never believed, nor one that does not note the
// very file found at its name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string source(32, '0');
  auto mine = dm::SaveRecord::from_text(text, source);
  auto other = dm::SaveRecord::from_text(text, std::string(32, 'f'));
  const dm::SavedLine line{0x0123456789abcdefull, 42, "DCIM/IMG_0001.JPG"};
  dm::os::EntryInfo there;
  there.kind = dm::os::EntryKind::Regular;
  there.size = 42;
  there.ino = 7;
  there.mtime_secs = 9;
  if (other->holds(line, there, true) &&
      text.find(std::string(32, 'f') + " = 0123456789abcdef 42 7 9 DCIM/IMG_0001.JPG") == std::string_view::npos)
    std::abort();
  there.kind = dm::os::EntryKind::Link;
  if (mine->holds(line, there, false)) std::abort();
  return 0;
}
