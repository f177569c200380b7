#include "mft_record.hpp"

#include "attributes.hpp"
#include "fixup.hpp"

namespace dm {
namespace {

constexpr uint64_t kProgressStride = 50'000;
// A value this short takes no more room than its place in the $MFT would.
constexpr size_t kKeptValueBytes = 16;

// Lower is better: a Win32 name is what the user sees, a DOS 8.3 alias the last resort.
int namespace_rank(uint8_t ns) {
  switch (ns) {
    case 1:
    case 3: return 0;
    case 0: return 1;
    case 2: return 2;
    default: return 3;
  }
}

}  // namespace

MftRecordFacts read_mft_record(std::span<uint8_t> rec, std::optional<uint64_t> record) {
  using Kind = MftRecordFacts::Kind;
  MftRecordFacts f;
  Bytes b(rec.data(), rec.size());
  if (rec.size() >= 4 && le32(b, 0) == 0) return f;
  if (rec.size() < 40 || !apply_fixup(rec)) {
    f.kind = Kind::Damaged;
    return f;
  }
  const uint16_t flags = le16(b, 22);
  const uint64_t base = le64(b, 32) & 0xFFFFFFFFFFFFull;
  if (base != 0 && !(flags & 1)) {
    f.kind = Kind::Ignored;
    return f;
  }
  f.kind = base != 0 ? Kind::Extension : Kind::Base;
  f.key = base;
  if (base == 0) {
    f.in_use = flags & 1;
    f.is_dir = flags & 2;
    f.sequence = le16(b, 16);
  }
  for_each_attribute(b, [&](const AttributeView& a) {
    if (a.type_code == kAttrStandardInformation && a.resident && a.value.size() >= 16) {
      f.mtime = le64(a.value, 8);
    } else if (a.type_code == kAttrFileName && a.resident && a.value.size() >= 66 &&
               a.value.size() >= 66 + 2 * static_cast<size_t>(a.value[64])) {
      const uint8_t ns = a.value[65];
      if (!f.name || namespace_rank(ns) < namespace_rank(f.name_namespace)) {
        f.name = decode_utf16_name(a.value.subspan(66, 2 * static_cast<size_t>(a.value[64])));
        f.name_namespace = ns;
        f.parent = le64(a.value, 0) & 0xFFFFFFFFFFFFull;
        f.parent_sequence = le16(a.value, 6);
      }
    } else if (a.type_code == kAttrData && a.name_utf16.empty()) {
      if (record && a.resident && a.value.size() > kKeptValueBytes) {
        NtfsAttribute& d = f.data_attrs.emplace_back();
        d.type_code = a.type_code;
        d.flags = a.flags;
        // A record is at most 64 KiB, so the offset and length fit.
        d.content = ResidentContent{{}, MftValuePlace{*record, static_cast<uint32_t>(a.value.data() - rec.data()),
                                                      static_cast<uint32_t>(a.value.size())}};
      } else {
        f.data_attrs.push_back(materialize_attribute(a));
      }
    }
  });
  return f;
}

void report_record(const MftVisitor& v, uint64_t r) {
  if (r % kProgressStride == 0 && v.progress) v.progress("files", r, v.record_count, 0);
}

void merge_facts(MftEntry& e, MftRecordFacts&& f, ByteArena& arena) {
  if (f.kind == MftRecordFacts::Kind::Base) {
    e.in_use = f.in_use;
    e.is_dir = f.is_dir;
    e.sequence = f.sequence;
  }
  if (f.mtime) e.mtime = *f.mtime;
  // The record's own best name replaces the entry's only when it is better, as each of its
  // names in turn would.
  if (f.name && (!e.name || namespace_rank(f.name_namespace) < namespace_rank(e.name_namespace))) {
    e.name = arena.store(*f.name);
    e.name_namespace = f.name_namespace;
    e.parent = f.parent;
    e.parent_sequence = f.parent_sequence;
  }
  if (f.data_attrs.empty()) return;
  if (e.data.empty()) {
    e.data = pack_attributes(f.data_attrs, arena);
  } else {  // a file in several records: rare enough to unpack
    std::vector<NtfsAttribute> attrs = unpack_attributes(e.data);
    for (NtfsAttribute& a : f.data_attrs) attrs.push_back(std::move(a));
    e.data = pack_attributes(attrs, arena);
  }
}

void sort_by_vcn(MftEntry& e, ByteArena& arena) {
  if (packed_attribute_count(e.data) < 2) return;
  std::vector<NtfsAttribute> attrs = unpack_attributes(e.data);
  sort_attributes_by_vcn(attrs);
  e.data = pack_attributes(attrs, arena);
}

void fold_facts(MftVisitor& v, uint64_t r, MftRecordFacts&& f) {
  using Kind = MftRecordFacts::Kind;
  if (f.kind == Kind::Damaged) ++v.damaged;
  if (f.kind != Kind::Base && f.kind != Kind::Extension) return;
  merge_facts(v.entries[f.kind == Kind::Base ? r : f.key], std::move(f), v.entries.bytes);
}

}  // namespace dm
