/*
 * Names the enum values for output and judges findings. Each finding kind has a fixed severity
 * except Reallocated, whose severity depends on its count. finish_smart_report uses those
 * severities to order the findings and pick the verdict; both page parsers call it last.
 */
#include "smart_report.hpp"

#include <algorithm>

namespace dm {

std::string_view finding_word(FindingKind k) {
  switch (k) {
    case FindingKind::PastThreshold: return "past-threshold";
    case FindingKind::Reallocated: return "reallocated";
    case FindingKind::Pending: return "pending";
    case FindingKind::Uncorrectable: return "uncorrectable";
    case FindingKind::Cable: return "cable";
    case FindingKind::MediaErrors: return "media-errors";
    case FindingKind::NvmeCritical: return "nvme-critical";
    case FindingKind::SpareLow: return "spare-low";
    case FindingKind::Worn: return "worn";
    case FindingKind::Hot: return "hot";
  }
  // Reached only for a value outside the enum, which then reads as past-threshold.
  return "past-threshold";
}

std::string_view severity_word(Severity s) {
  switch (s) {
    case Severity::Good: return "good";
    case Severity::Attention: return "attention";
    case Severity::Bad: return "bad";
  }
  return "good";
}

std::string_view unavailable_word(SmartUnavailable u) {
  switch (u) {
    case SmartUnavailable::NotSupported: return "not-supported";
    case SmartUnavailable::Bridge: return "bridge";
    case SmartUnavailable::Disabled: return "disabled";
    case SmartUnavailable::Invalid: return "invalid";
    case SmartUnavailable::AccessDenied: return "access-denied";
    case SmartUnavailable::Io: return "io";
  }
  // As above: a value outside the enum reads as "io".
  return "io";
}

Severity finding_severity(const SmartFinding& f) {
  switch (f.kind) {
    case FindingKind::PastThreshold:
    case FindingKind::Pending:
    case FindingKind::Uncorrectable:
    case FindingKind::MediaErrors:
    case FindingKind::NvmeCritical:
    case FindingKind::SpareLow:
      return Severity::Bad;
    case FindingKind::Reallocated:
      // 99 reallocated sectors is attention; 100 or more is bad.
      return f.n >= 100 ? Severity::Bad : Severity::Attention;
    case FindingKind::Cable:
    case FindingKind::Worn:
    case FindingKind::Hot:
      return Severity::Attention;
  }
  return Severity::Attention;
}

SmartReport finish_smart_report(std::string_view kind, std::vector<SmartFinding> findings,
                                std::optional<uint64_t> power_on_hours, std::optional<int32_t> temperature_c,
                                std::vector<SmartAttribute> attributes) {
  // Sorting with > puts the worst first, and the stable sort keeps findings of equal severity in
  // the order the parser pushed them, for example Pending before Uncorrectable.
  std::stable_sort(findings.begin(), findings.end(), [](const SmartFinding& a, const SmartFinding& b) {
    return finding_severity(a) > finding_severity(b);
  });
  SmartReport r;
  r.kind = kind;
  // After sorting, the front finding is the worst, so its severity is the verdict; no findings
  // means good.
  r.verdict = findings.empty() ? Severity::Good : finding_severity(findings.front());
  r.power_on_hours = power_on_hours;
  r.temperature_c = temperature_c;
  r.findings = std::move(findings);
  r.attributes = std::move(attributes);
  return r;
}

}  // namespace dm
