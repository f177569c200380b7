// dm-inspect dump IMAGE VOLUME DIR: every listed entry's bytes of one volume, each written to
// DIR/ID, so that tests compare a whole volume with one run instead of one `cat` per file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.hpp"
#include "volumes.hpp"

namespace dm::inspect {
namespace {

class FileSink final : public DataSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  IoStatus write(Bytes piece) override {
    if (std::fwrite(piece.data(), 1, piece.size(), f_) != piece.size()) return os_fail(EIO);
    return {};
  }

 private:
  std::FILE* f_;
};

int cmd_dump(const Args& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: dm-inspect dump IMAGE VOLUME DIR\n");
    return 2;
  }
  auto src = FileSource::open(args[0]);
  if (!src) return fail(args[0], src.error());
  std::shared_ptr<const Source> img = *src;
  auto parts = detect_partitions(*img);
  if (!parts) return fail(args[0], parts.error());
  InspectOptions o;
  o.catalogue.deleted_dir = "DELETED";
  o.catalogue.orphans_dir = "ORPHANS";
  uint32_t number = static_cast<uint32_t>(std::strtoul(args[1].c_str(), nullptr, 10));
  for (const Partition& p : *parts) {
    if (p.number != number) continue;
    auto it = volume_openers().find(std::string(fs_kind_name(p.fs_kind)));
    if (it == volume_openers().end()) break;
    auto v = it->second(img, p, o);
    if (!v) return fail(args[0], v.error());
    if (!v->opened || !v->reader) break;
    for (const ListingEntry& e : v->listing.entries) {
      std::string path = args[2] + "/" + std::to_string(e.id);
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) return fail(path, IoError::from_errno(errno));
      FileSink sink(f);
      auto r = v->reader->read_entry_data(e.data, sink);
      bool closed = std::fclose(f) == 0;
      if (!r) return fail(path, r.error());
      if (!closed) return fail(path, IoError::from_errno(EIO));
    }
    return 0;
  }
  std::fprintf(stderr, "dm-inspect: volume %s cannot be read\n", args[1].c_str());
  return 1;
}

}  // namespace

const Command dump_command("dump", cmd_dump);

}  // namespace dm::inspect
