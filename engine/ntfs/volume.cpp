/*
 * Finds a volume's $MFT and reads entries' data through it. locate_mft reads the boot sector, or
 * else its backup at the window's end. It then reads the $MFT's own record at its cluster, or else
 * the copy in $MFTMirr. Finally it collects the record's unnamed $DATA parts, adding the parts
 * held in the extension records its attribute list names. Each fallback taken is recorded.
 * open_ntfs_volume wraps the result in an NtfsVolume. read_entry_data delivers extents through
 * copy_runs, rereads resident values left in the $MFT, and streams everything else.
 */
#include "volume.hpp"

#include "attribute_list.hpp"
#include "attributes.hpp"
#include "fixup.hpp"
#include "resident_value.hpp"
#include "run_list.hpp"
#include "stream.hpp"

namespace dm {
namespace {

std::optional<NtfsBoot> read_boot(const Source& window, std::vector<Fallback>& fallbacks) {
  auto first = window.read_to_vec(0, 512);
  // If the first sector cannot be read at all, no boot is returned and the backup is not tried.
  if (!first) return std::nullopt;
  // A boot sector the copy never read holds zeros, not the volume's geometry.
  if (!window.touches_unread(0, 512))
    if (auto b = parse_ntfs_boot(*first)) return b;
  const uint64_t len = window.length();
  // The backup is the window's last 512 bytes; a window shorter than that is read from offset 0.
  const uint64_t at = len >= 512 ? len - 512 : 0;
  if (window.touches_unread(at, 512)) return std::nullopt;
  auto backup = window.read_to_vec(at, 512);
  if (!backup) return std::nullopt;
  auto b = parse_ntfs_boot(*backup);
  // A backup is recorded as a fallback only when it parses.
  if (b) fallbacks.push_back(Fallback::BackupBootSector);
  return b;
}

// One record at a cluster; a position that overflows reads as zeros (and is then refused).
IoResult<std::vector<uint8_t>> read_record_at(const Source& window, uint64_t lcn, const NtfsBoot& boot) {
  auto pos = checked_mul(lcn, boot.cluster_size);
  if (!pos) return std::vector<uint8_t>(boot.record_size, 0);
  return window.read_to_vec(*pos, boot.record_size);
}

// Keeps only the unnamed $DATA attributes; named streams and every other type are dropped.
std::vector<NtfsAttribute> unnamed_data(std::vector<NtfsAttribute> attrs) {
  std::vector<NtfsAttribute> out;
  for (auto& a : attrs)
    if (a.type_code == kAttrData && a.name.empty()) out.push_back(std::move(a));
  return out;
}

// Adds the $DATA parts held in the extension records an attribute list names. False on a
// read error; records that cannot be located or are refused are skipped.
bool follow_attribute_list(const Source& window, const NtfsBoot& boot, const NtfsAttribute& list,
                           std::vector<NtfsAttribute>& mft_attrs) {
  const uint64_t size = attribute_stream_size({list});
  // A list larger than kMaxAttributeListSize is skipped but still counts as success, so locating
  // goes on with the parts already found.
  if (size > kMaxAttributeListSize) return true;
  std::vector<uint8_t> value;
  FunctionSink sink([&](Bytes piece) {
    value.insert(value.end(), piece.begin(), piece.end());
    return IoStatus{};
  });
  if (!stream_attribute_data(window, boot.cluster_size, {list}, sink)) return false;

  for (uint64_t r : attribute_list_records(value)) {
    // Record 0 is the $MFT's own record, which has already been read.
    if (r == 0) continue;
    auto offset = checked_mul(r, boot.record_size);
    if (!offset) continue;
    uint64_t run_start = 0;
    std::optional<uint64_t> pos;
    // Maps the record's byte offset in the $MFT through the runs found so far. E.g. with 1024-byte
    // records, record 20 lies at offset 20480, which falls inside a first run of 8 clusters of
    // 4096 bytes, 20480 bytes past that run's start.
    for (const DataRun& run : collect_nonresident_runs(mft_attrs)) {
      auto run_bytes = checked_mul(run.clusters, boot.cluster_size);
      if (!run_bytes) break;
      auto run_end = checked_add(run_start, *run_bytes);
      if (!run_end) break;
      if (*offset < *run_end) {
        auto rec_end = checked_add(*offset, boot.record_size);
        // The record must lie wholly inside one allocated run; a record split across runs, or in a
        // sparse run, is not read.
        if (run.kind == 1 && rec_end && *rec_end <= *run_end) {
          auto base = checked_mul(run.lcn, boot.cluster_size);
          if (base) pos = checked_add(*base, *offset - run_start);
        }
        break;
      }
      run_start = *run_end;
    }
    if (!pos) continue;
    auto rec = window.read_to_vec(*pos, boot.record_size);
    if (!rec) return false;
    if (!apply_fixup(*rec)) continue;
    for (auto& a : unnamed_data(parse_attributes(*rec))) mft_attrs.push_back(std::move(a));
    // Sorting after each record means the next record's offset is mapped through every part found
    // so far, in VCN order.
    sort_attributes_by_vcn(mft_attrs);
  }
  return true;
}

}  // namespace

std::optional<MftLocation> locate_mft(const Source& window) {
  MftLocation loc;
  auto boot = read_boot(window, loc.fallbacks);
  if (!boot) return std::nullopt;
  loc.boot = *boot;

  auto rec = read_record_at(window, boot->mft_lcn, *boot);
  if (!rec) return std::nullopt;
  // A record that fails its fixup is read again from $MFTMirr.
  if (!apply_fixup(*rec)) {
    rec = read_record_at(window, boot->mftmirr_lcn, *boot);
    if (!rec || !apply_fixup(*rec)) return std::nullopt;
    loc.fallbacks.push_back(Fallback::MftMirror);
  }
  const std::vector<NtfsAttribute> attrs = parse_attributes(*rec);
  loc.mft_attrs = unnamed_data(attrs);
  sort_attributes_by_vcn(loc.mft_attrs);
  for (const NtfsAttribute& a : attrs)
    if (a.type_code == kAttrAttributeList && !follow_attribute_list(window, *boot, a, loc.mft_attrs))
      return std::nullopt;

  // An $MFT with no $DATA part, or with a stream shorter than one record, is refused.
  if (loc.mft_attrs.empty() || attribute_stream_size(loc.mft_attrs) < boot->record_size) return std::nullopt;
  return loc;
}

std::optional<OpenedNtfsVolume> open_ntfs_volume(WindowSource window) {
  auto loc = locate_mft(window);
  if (!loc) return std::nullopt;
  return OpenedNtfsVolume{NtfsVolume(std::move(window), loc->boot, std::move(loc->mft_attrs)),
                          std::move(loc->fallbacks)};
}

IoStatus NtfsVolume::read_entry_data(const EntryData& data, DataSink& sink) const {
  if (const auto* ex = std::get_if<ExtentsData>(&data)) return copy_runs(window_, ex->extents, ex->len, sink);
  const std::vector<NtfsAttribute>& attrs = std::get<NtfsAttributesData>(data).attrs;
  // A resident value with a place was not kept in the attributes, so it is reread from its record
  // in the $MFT.
  if (const ResidentContent* r = attrs.empty() ? nullptr : attrs.front().resident(); r && r->place) {
    auto value = read_mft_value(window_, boot_, mft_records_, *r->place);
    if (!value) return std::unexpected(value.error());
    // An empty value writes nothing, as in stream_attribute_data.
    if (value->empty()) return {};
    return sink.write(*value);
  }
  return stream_attribute_data(window_, boot_.cluster_size, attrs, sink);
}

}  // namespace dm
