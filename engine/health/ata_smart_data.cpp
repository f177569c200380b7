/*
 * Turns a 512-byte ATA S.M.A.R.T. data page, and optionally its thresholds page, into attribute
 * records and findings. Each of the 30 twelve-byte slots from byte 2 with a nonzero id becomes an
 * attribute, and its threshold comes from the thresholds slot with the same id. Fixed rules over
 * those attributes then produce the findings, the temperature and the hours. finish_smart_report
 * orders the findings and sets the verdict.
 */
#include "ata_smart_data.hpp"

#include <algorithm>

#include "smart_attribute_name.hpp"

namespace dm {
namespace {

constexpr size_t kEntries = 30;
constexpr size_t kEntrySize = 12;
constexpr size_t kFirstEntry = 2;

// Slot k starts at 2 + 12k, so slot 0 starts at byte 2 and slot 29 at byte 350, ending well before
// the checksum byte.
size_t entry_at(size_t k) { return kFirstEntry + kEntrySize * k; }

uint64_t raw48(Bytes page, size_t entry) {
  uint64_t v = 0;
  // Bytes 5 to 10 of the slot, little-endian: byte entry+5 is the lowest byte and entry+10 the
  // highest.
  for (size_t i = 0; i < 6; ++i) v |= static_cast<uint64_t>(u8_at(page, entry + 5 + i)) << (8 * i);
  return v;
}

// Only the first match counts, so a table that repeats an id is judged by its earliest slot.
const SmartAttribute* first_with_id(const std::vector<SmartAttribute>& attrs, uint8_t id) {
  auto it = std::find_if(attrs.begin(), attrs.end(), [id](const SmartAttribute& a) { return a.id == id; });
  return it == attrs.end() ? nullptr : &*it;
}

uint32_t low32(uint64_t v) { return static_cast<uint32_t>(v); }

}  // namespace

bool smart_page_valid(Bytes page) {
  if (page.size() < kSmartPageSize) return false;
  uint8_t sum = 0;
  bool any = false;
  for (size_t i = 0; i < kSmartPageSize; ++i) {
    sum = static_cast<uint8_t>(sum + page[i]);
    any = any || page[i] != 0;
  }
  // An all-zero page also sums to 0, which is why at least one nonzero byte is required.
  return sum == 0 && any;
}

SmartResult parse_ata_smart(Bytes data, std::optional<Bytes> thresholds) {
  if (!smart_page_valid(data)) return std::unexpected(SmartUnavailable::Invalid);
  // A bad thresholds page drops every threshold, so no attribute can be past-threshold, while the
  // data page is still used.
  if (thresholds && !smart_page_valid(*thresholds)) thresholds.reset();

  std::vector<SmartAttribute> attrs;
  for (size_t k = 0; k < kEntries; ++k) {
    size_t e = entry_at(k);
    uint8_t id = u8_at(data, e);
    if (id == 0) continue;
    SmartAttribute a;
    a.id = id;
    a.name = std::string(smart_attribute_name(id));
    a.prefail = (le16(data, e + 1) & 1) != 0;
    a.current = u8_at(data, e + 3);
    a.worst = u8_at(data, e + 4);
    a.raw = raw48(data, e);
    if (thresholds) {
      for (size_t t = 0; t < kEntries; ++t) {
        // The first thresholds slot with a matching id wins, and its byte 1 is the threshold.
        if (u8_at(*thresholds, entry_at(t)) == id) {
          a.threshold = u8_at(*thresholds, entry_at(t) + 1);
          break;
        }
      }
    }
    attrs.push_back(std::move(a));
  }
  // A page with a good checksum whose slots all have id 0 is still rejected.
  if (attrs.empty()) return std::unexpected(SmartUnavailable::Invalid);

  std::vector<SmartFinding> findings;
  // 254 and 255 are "always passing" markers, 0 means no threshold; a current value of 0 is a
  // drive that has not filled the attribute in, not one that has failed it.
  for (const SmartAttribute& a : attrs) {
    // Example: with threshold 36 and prefail set, a current value of 30 or 36 is past-threshold
    // but 37 is not. An attribute with prefail clear never is.
    if (a.threshold && *a.threshold >= 1 && *a.threshold <= 253 && a.prefail && a.current >= 1 &&
        a.current <= *a.threshold)
      findings.push_back({FindingKind::PastThreshold, 0, a.name});
  }
  // A count uses only the low 32 bits of the raw value; an absent attribute counts 0 and adds no
  // finding.
  auto count = [&](uint8_t id) -> uint32_t {
    const SmartAttribute* a = first_with_id(attrs, id);
    return a ? low32(a->raw) : 0;
  };
  if (uint32_t n = count(197); n != 0) findings.push_back({FindingKind::Pending, n, {}});
  // Reported_Uncorrect and Offline_Uncorrectable give one finding with the larger count; for
  // example, 4 and 9 give 9.
  if (uint32_t n = std::max(count(187), count(198)); n != 0) findings.push_back({FindingKind::Uncorrectable, n, {}});
  if (uint32_t n = count(5); n != 0) findings.push_back({FindingKind::Reallocated, n, {}});
  if (uint32_t n = count(199); n != 0) findings.push_back({FindingKind::Cable, n, {}});

  // Media_Wearout_Indicator is preferred over SSD_Life_Left. A current value of 1 to 10 gives Worn
  // with n = 100 - current, so 7 gives 93.
  const SmartAttribute* wear = first_with_id(attrs, 233);
  if (!wear) wear = first_with_id(attrs, 231);
  if (wear && wear->current >= 1 && wear->current <= 10)
    findings.push_back({FindingKind::Worn, static_cast<uint64_t>(100 - wear->current), {}});

  std::optional<int32_t> temperature;
  const SmartAttribute* temp = first_with_id(attrs, 194);
  if (!temp) temp = first_with_id(attrs, 190);
  if (temp) {
    // Only the lowest raw byte is read. Values outside 1 to 119 give no temperature, and 60 to 119
    // also add Hot.
    uint8_t t = static_cast<uint8_t>(temp->raw & 0xFF);
    if (t >= 1 && t <= 119) temperature = t;
    if (t >= 60 && t <= 119) findings.push_back({FindingKind::Hot, t, {}});
  }

  std::optional<uint64_t> hours;
  // Hours are the low 32 bits of Power_On_Hours.
  if (const SmartAttribute* poh = first_with_id(attrs, 9)) hours = low32(poh->raw);

  return finish_smart_report(kSmartKindAta, std::move(findings), hours, temperature, std::move(attrs));
}

}  // namespace dm
