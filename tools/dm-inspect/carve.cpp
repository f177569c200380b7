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

CancelFlag g_cancel;

IoResult<CarveScanResult> run_deep_search(const std::shared_ptr<const Source>& img, const InspectOptions& o) {
  auto parts = detect_partitions(*img, DetectDepth::Copy);
  if (!parts) return std::unexpected(parts.error());
  std::vector<InspectVolume> opened;
  std::vector<ListedVolume> listed;
  opened.reserve(parts->size());
  for (const Partition& p : *parts) {
    auto v = open_partition(img, p, o);
    if (!v) return std::unexpected(v.error());
    if (!v->opened) continue;
    opened.push_back(std::move(*v));
    listed.push_back({p.start, opened.back().cluster_size, &opened.back().listing});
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
  v.fs = "carved";
  if (!r->finds.empty()) v.listing = build_carved_listing(r->finds, o.carved_dir);
  v.reader = std::make_shared<CarvedVolumeReader>(WindowSource(img, 0, img->length()));
  return v;
}

}  // namespace

const Command carve_command("carve", cmd_carve);
const VolumeOpener carved_opener({"carved"}, open_carved);

}  // namespace dm::inspect
