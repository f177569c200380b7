/*
 * Turns health-check results into the page's JSON: the report with its nested smart object, and
 * each probe point as done and total. Every key is written on every call, and an optional field
 * that is absent becomes null rather than being left out, so the page always finds each key.
 */
#include "health_values.hpp"

namespace dm::command {
namespace {

// A present value is written as itself, an absent one as JSON null.
template <typename T>
Json or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace

Json smart_value(const HealthSmart& s) {
  Json j = Json::object();
  // Null when the records could be read; otherwise the word naming why they could not.
  j["unavailable"] = s.unavailable ? Json(unavailable_word(*s.unavailable)) : Json(nullptr);
  j["kind"] = s.kind;
  j["verdict"] = s.verdict;
  j["power_on_hours"] = or_null(s.power_on_hours);
  j["temperature_c"] = or_null(s.temperature_c);
  Json findings = Json::array();
  for (const SmartFinding& f : s.findings) {
    Json e = Json::object();
    e["code"] = finding_word(f.kind);
    // The severity is not stored in the finding but worked out from it on each conversion.
    e["severity"] = severity_word(finding_severity(f));
    e["n"] = f.n;
    e["name"] = f.name;
    findings.push_back(std::move(e));
  }
  j["findings"] = std::move(findings);
  Json attributes = Json::array();
  for (const SmartAttribute& a : s.attributes) {
    Json e = Json::object();
    e["id"] = a.id;
    e["name"] = a.name;
    e["current"] = a.current;
    e["worst"] = a.worst;
    e["threshold"] = or_null(a.threshold);
    e["raw"] = a.raw;
    attributes.push_back(std::move(e));
  }
  j["attributes"] = std::move(attributes);
  return j;
}

Json health_report_value(const HealthReport& r) {
  Json j = Json::object();
  j["verdict"] = r.verdict;
  j["probe"] = r.probe;
  j["tried"] = r.tried;
  j["errors"] = r.errors;
  j["slow"] = r.slow;
  j["lost"] = r.lost;
  j["cancelled"] = r.cancelled;
  j["bytes_per_sec"] = r.bytes_per_sec;
  j["slowest_ms"] = r.slowest_ms;
  j["size"] = r.size;
  j["smart"] = smart_value(r.smart);
  return j;
}

Json health_progress_value(const HealthProgress& p) {
  Json j = Json::object();
  // Cast so that the JSON holds an unsigned integer whatever integer types done and total have.
  j["done"] = static_cast<uint64_t>(p.done);
  j["total"] = static_cast<uint64_t>(p.total);
  return j;
}

}  // namespace dm::command
