#include <unistd.h>

#include <charconv>

#include "commands.hpp"
#include "engine/source.hpp"

namespace dm::inspect {

// dm-inspect source PATH: how open_source sees a device or image.
static int cmd_source(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: dm-inspect source PATH\n");
    return 2;
  }
  auto src = open_source(args[0]);
  if (!src) return fail(args[0], src.error());
  Json j;
  j["len"] = src->length();
  j["sector_size"] = src->sector_size();
  j["block_device"] = src->is_block_device();
  print_line(j);
  return 0;
}

// dm-inspect read PATH OFFSET LEN: the bytes of one read_at call, raw, on standard output.
static int cmd_read(const Args& args) {
  uint64_t off = 0, len = 0;
  auto num = [](const std::string& s, uint64_t& v) {
    return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc{};
  };
  if (args.size() != 3 || !num(args[1], off) || !num(args[2], len) || len > (64u << 20)) {
    std::fprintf(stderr, "usage: dm-inspect read PATH OFFSET LEN (LEN up to 64 MiB)\n");
    return 2;
  }
  auto src = open_source(args[0]);
  if (!src) return fail(args[0], src.error());
  std::vector<uint8_t> buf(len);
  auto n = src->read_at(off, buf);
  if (!n) return fail(args[0], n.error());
  return std::fwrite(buf.data(), 1, *n, stdout) == *n ? 0 : 1;
}

const Command source_command("source", cmd_source);
const Command read_command("read", cmd_read);

}  // namespace dm::inspect
