// dm-inspect carve IMAGE [--carved-dir NAME]: the deep search over a whole image, after the
// file systems found in it have been listed so their files are not found twice. Prints one
// line per find {"offset", "len", "ext", "complete"} and a last line {"scanned", "found",
// "cancelled"}.
//
// The finds also form the volume "carved": `dm-inspect cat IMAGE carved ID` reads one back,
// where ID is the find's start sector (offset / 512, the number in its file name).
#include <csignal>

#include "commands.hpp"
#include "engine/carve/carve_scan.hpp"
#include "engine/carve/carved_listing.hpp"
#include "volumes.hpp"

namespace dm::inspect {
namespace {

// An NTFS volume's cluster size from its boot sector or the backup at its end; 0 when neither
// reads as one (its entries' runs then place nothing usefully, which only costs a re-find).
uint64_t ntfs_cluster_size(const Source& img, const Partition& p) {
  for (uint64_t at : {p.start, p.start + (p.len >= 512 ? p.len - 512 : 0)}) {
    auto boot = img.read_to_vec(at, 512);
    if (!boot || !bytes_equal(*boot, 3, "NTFS    ")) continue;
    const uint64_t bps = le16(*boot, 11);
    const uint8_t spc = u8_at(*boot, 13);
    if (bps < 512 || bps > 4096 || (bps & (bps - 1)) != 0 || spc == 0) continue;
    const uint64_t clusters = spc > 128 ? (256 - spc < 32 ? 1ull << (256 - spc) : 0) : spc;
    if (clusters == 0 || (clusters & (clusters - 1)) != 0) continue;
    return bps * clusters;
  }
  return 0;
}


CancelFlag g_cancel;

IoResult<CarveScanResult> run_deep_search(const std::shared_ptr<const Source>& img, const InspectOptions& o) {
  auto parts = detect_partitions(*img);
  if (!parts) return std::unexpected(parts.error());
  std::vector<InspectVolume> opened;
  std::vector<ListedVolume> listed;
  opened.reserve(parts->size());
  for (const Partition& p : *parts) {
    auto it = volume_openers().find(std::string(fs_kind_name(p.fs_kind)));
    // A kind without a reader in this build lists nothing, as an unsupported volume would.
    if (it == volume_openers().end()) continue;
    auto v = it->second(img, p, o);
    if (!v) return std::unexpected(v.error());
    if (!v->opened) continue;
    opened.push_back(std::move(*v));
    const uint64_t cluster = p.fs_kind == FsKind::Ntfs ? ntfs_cluster_size(*img, p) : 0;
    listed.push_back({p.start, cluster, &opened.back().listing});
  }
  auto starts = known_starts(listed);
  WindowSource whole(img, 0, img->length());
  return carve_scan(whole, starts, g_cancel, nullptr);
}

int cmd_carve(const Args& args) {
  std::string image;
  InspectOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--carved-dir" && i + 1 < args.size()) {
      o.carved_dir = args[++i];
    } else if (image.empty()) {
      image = args[i];
    } else {
      std::fprintf(stderr, "usage: dm-inspect carve IMAGE [--carved-dir NAME]\n");
      return 2;
    }
  }
  if (image.empty()) {
    std::fprintf(stderr, "usage: dm-inspect carve IMAGE [--carved-dir NAME]\n");
    return 2;
  }
  auto src = FileSource::open(image);
  if (!src) return fail(image, src.error());
  // Ctrl-C stops the scan the way the page's stop does: the finds so far are kept.
  std::signal(SIGINT, [](int) { g_cancel.cancel(); });
  auto r = run_deep_search(*src, o);
  if (!r) return fail(image, r.error());
  for (const CarveHit& h : r->finds) {
    Json j;
    j["offset"] = h.offset;
    j["len"] = h.len;
    j["ext"] = h.ext;
    j["complete"] = h.complete != 0;
    print_line(j);
  }
  Json last;
  last["scanned"] = r->scanned;
  last["found"] = r->finds.size();
  last["cancelled"] = r->cancelled;
  print_line(last);
  return 0;
}

IoResult<InspectVolume> open_carved(const std::shared_ptr<const Source>& img, const Partition&,
                                    const InspectOptions& o) {
  auto r = run_deep_search(img, o);
  if (!r) return std::unexpected(r.error());
  InspectVolume v;
  v.opened = true;
  if (!r->finds.empty()) v.listing = build_carved_listing(r->finds, o.carved_dir);
  v.reader = std::make_shared<CarvedVolumeReader>(WindowSource(img, 0, img->length()));
  return v;
}

}  // namespace

const Command carve_command("carve", cmd_carve);
const VolumeOpener carved_opener({"carved"}, open_carved);

}  // namespace dm::inspect
