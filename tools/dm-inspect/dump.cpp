// dm-inspect dump IMAGE VOLUME DIR: every listed entry's bytes of one volume, each written to
// DIR/ID, so that tests compare a whole volume with one run instead of one `cat` per file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.hpp"
#include "volumes.hpp"

namespace dm::inspect {
namespace {

int cmd_dump(const Args& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: dm-inspect dump IMAGE VOLUME DIR\n");
    return 2;
  }
  auto src = FileSource::open(args[0]);
  if (!src) return fail(args[0], src.error());
  std::shared_ptr<const Source> img = *src;
  InspectOptions o;
  o.catalogue.deleted_dir = "DELETED";
  o.catalogue.orphans_dir = "ORPHANS";
  auto v = open_volume_number(img, static_cast<uint32_t>(std::strtoul(args[1].c_str(), nullptr, 10)), o);
  if (!v) return fail(args[0], v.error());
  if (!v->opened || !v->reader) {
    std::fprintf(stderr, "dm-inspect: volume %s cannot be read\n", args[1].c_str());
    return 1;
  }
  for (const ListingEntry& e : v->listing.entries) {
    std::string path = args[2] + "/" + std::to_string(e.id);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(path, IoError::from_errno(errno));
    FileSink sink(f);
    auto r = v->reader->read_entry_data(e.data(), sink);
    bool closed = std::fclose(f) == 0;
    if (!r) return fail(path, r.error());
    if (!closed) return fail(path, IoError::from_errno(EIO));
  }
  return 0;
}

}  // namespace

const Command dump_command("dump", cmd_dump);

}  // namespace dm::inspect
