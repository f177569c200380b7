/*
 * Finds where an ISO base media file (MP4, MOV, HEIC and kin) ends. The ftyp box's major brand
 * picks the extension and which boxes must be present. Top-level boxes are then walked by their
 * sizes until an unknown box type or a failed read. The position reached becomes the end if the
 * required boxes were seen.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "end_finders.hpp"

namespace dm::carve {
namespace {

enum class Needs { MoovAndMdat, MetaAndMdat };

struct Brand {
  std::string ext;
  Needs needs = Needs::MoovAndMdat;
};

// Order matters here: "3g2" is tested before the wider "3g" prefix. Any other valid fourcc falls
// back to mp4.
std::optional<Brand> brand_of(Bytes b) {
  const std::string_view s(reinterpret_cast<const char*>(b.data()), 4);
  if (s.starts_with("3g2")) return Brand{"3g2"};
  if (s.starts_with("3g")) return Brand{"3gp"};
  if (s == "M4A ") return Brand{"m4a"};
  if (s == "M4V " || s == "M4VH" || s == "M4VP") return Brand{"m4v"};
  if (s == "qt  ") return Brand{"mov"};
  if (s == "crx ") return Brand{"cr3"};
  if (s == "avif" || s == "avis") return Brand{"avif", Needs::MetaAndMdat};
  for (std::string_view h : {"heic", "heim", "heis", "heix", "hevc", "hevx", "mif1", "msf1"})
    if (s == h) return Brand{"heic", Needs::MetaAndMdat};
  if (is_fourcc(b)) return Brand{"mp4"};
  return std::nullopt;
}

// Only these box types are followed at top level. Anything else is taken as the first byte after
// the file.
constexpr std::array<std::string_view, 18> kTopLevel = {
    "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "meta", "pdin",
    "moof", "mfra", "styp", "sidx", "ssix", "prft", "emsg", "udta", "pnot"};

}  // namespace

std::optional<CarveHit> find_iso_media_end(CarveReader& r, uint64_t offset) {
  auto head = r.carve_read(offset, 12);
  if (!head) return std::nullopt;
  const uint32_t ftyp_size = be32(*head, 0);
  // The ftyp size must be at least 16, which covers the header, major brand and minor version, and
  // at most 4096.
  if (ftyp_size < 16 || ftyp_size > 4096 || !bytes_equal(*head, 4, "ftyp")) return std::nullopt;
  auto brand = brand_of(head->subspan(8, 4));
  if (!brand) return std::nullopt;
  const uint64_t limit = std::min(saturating_add(offset, 64 * kGiB), r.source_len());
  bool moov = false, mdat = false, meta = false;
  uint64_t pos = offset + ftyp_size;
  while (pos < r.source_len()) {
    auto box = r.carve_read(pos, 8);
    if (!box) break;
    const std::string_view type(reinterpret_cast<const char*>(box->data()) + 4, 4);
    if (std::find(kTopLevel.begin(), kTopLevel.end(), type) == kTopLevel.end()) break;
    uint64_t size = be32(*box, 0);
    moov = moov || type == "moov";
    mdat = mdat || type == "mdat";
    meta = meta || type == "meta";
    // A size of 1 means a 64-bit size follows the type field.
    if (size == 1) {
      auto big = r.read_u64_be(pos + 8);
      if (!big) return std::nullopt;
      size = *big;
    }
    // Sizes below the 8-byte box header, including 0, are rejected. This also keeps pos always
    // moving forward.
    if (size < 8) return std::nullopt;
    auto next = checked_add(pos, size);
    if (!next || *next > limit) return std::nullopt;
    pos = *next;
  }
  // Image brands (avif, heic) need meta and mdat. All others need moov and mdat.
  const bool ok = brand->needs == Needs::MoovAndMdat ? (moov && mdat) : (meta && mdat);
  if (!ok) return std::nullopt;
  return make_hit(r, brand->ext, offset, pos);
}

}  // namespace dm::carve
