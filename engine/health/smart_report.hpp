// A disk's own health records, judged: the ATA attribute table or the NVMe health log turned
// into findings with severities and one verdict, or the reason no records could be had.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

struct SmartAttribute {
  uint8_t id = 0;
  std::string name;
  uint8_t current = 0;  // normalised value
  uint8_t worst = 0;
  std::optional<uint8_t> threshold;  // absent when the thresholds table has no entry for the id
  uint64_t raw = 0;                  // the whole 48-bit raw value
  bool prefail = false;              // flags bit 0; decides the past-threshold rule only
  bool operator==(const SmartAttribute&) const = default;
};

enum class FindingKind : uint8_t {
  PastThreshold = 0,
  Reallocated = 1,
  Pending = 2,
  Uncorrectable = 3,
  Cable = 4,
  MediaErrors = 5,
  NvmeCritical = 6,
  SpareLow = 7,
  Worn = 8,
  Hot = 9,
};

enum class Severity : uint8_t { Good = 0, Attention = 1, Bad = 2 };

struct SmartFinding {
  FindingKind kind = FindingKind::PastThreshold;
  uint64_t n = 0;
  std::string name;  // the attribute's name for past-threshold, empty otherwise
  bool operator==(const SmartFinding&) const = default;
};

struct SmartReport {
  std::string_view kind;  // "ata" or "nvme"
  Severity verdict = Severity::Good;
  std::optional<uint64_t> power_on_hours;
  std::optional<int32_t> temperature_c;
  std::vector<SmartFinding> findings;  // worst first
  std::vector<SmartAttribute> attributes;  // table order; empty for NVMe
};

enum class SmartUnavailable : uint8_t {
  NotSupported = 0,
  Bridge = 1,
  Disabled = 2,
  Invalid = 3,
  AccessDenied = 4,
  Io = 5,
};

using SmartResult = std::expected<SmartReport, SmartUnavailable>;

inline constexpr std::string_view kSmartKindAta = "ata";
inline constexpr std::string_view kSmartKindNvme = "nvme";

std::string_view finding_word(FindingKind k);
std::string_view severity_word(Severity s);
std::string_view unavailable_word(SmartUnavailable u);

Severity finding_severity(const SmartFinding& f);

// Orders the findings worst first (stable) and sets the verdict to the worst severity.
SmartReport finish_smart_report(std::string_view kind, std::vector<SmartFinding> findings,
                                std::optional<uint64_t> power_on_hours, std::optional<int32_t> temperature_c,
                                std::vector<SmartAttribute> attributes);

}  // namespace dm
