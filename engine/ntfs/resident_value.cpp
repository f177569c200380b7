/*
 * Rereads a record from a volume's $MFT to hand back a resident value that a listing left there.
 * mft_record_source works out the clamped $MFT size and its plain layout. read_mft_value uses both
 * to read the record, applies its fixup and cuts the value out by its offset and length.
 */
#include "resident_value.hpp"

#include "fixup.hpp"

namespace dm {

MftRecordSource mft_record_source(const Source& window, uint64_t cluster_size,
                                  const std::vector<NtfsAttribute>& mft_attrs) {
  MftRecordSource out;
  const std::vector<NtfsAttribute> attrs = clamped_mft_attrs(mft_attrs, cluster_size, window.length(), out.size);
  out.layout = plain_mft_layout(attrs, cluster_size, window.length());
  return out;
}

IoResult<std::vector<uint8_t>> read_mft_value(const Source& window, const NtfsBoot& boot, const MftRecordSource& mft,
                                              const MftValuePlace& place) {
  auto gone = [&] {
    return io_fail(IoKind::InvalidData,
                   "MFT record " + std::to_string(place.record) + " no longer holds the file's data");
  };
  const uint64_t rs = boot.record_size;
  const std::optional<PlainMftLayout>& layout = mft.layout;
  const uint64_t size = mft.size;
  const std::optional<uint64_t> from = checked_mul(place.record, rs);
  // The checks keep the record inside the clamped $MFT and the value inside the record; because rs
  // > size is tested first, size - rs cannot wrap.
  if (!layout || !from || rs > size || *from > size - rs || uint64_t{place.at} + place.length > rs) return gone();
  std::vector<uint8_t> rec(static_cast<size_t>(rs));
  if (auto st = read_mft_bytes(window, *layout, *from, rec); !st) return std::unexpected(st.error());
  if (!apply_fixup(rec)) return gone();
  // The tail is erased first, so place.at still marks the value's start for the second erase.
  rec.erase(rec.begin() + place.at + place.length, rec.end());
  rec.erase(rec.begin(), rec.begin() + place.at);
  return rec;
}

}  // namespace dm
