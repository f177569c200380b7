/*
 * Turns requests and answers into the byte layouts the header sets out, and back. Writer appends
 * fixed-width little-endian numbers and u16-length texts to a growing buffer. Reader takes them
 * back in the same order, and after its first short read or bad flag it stays failed and yields
 * zeros and empty texts. Parsers can therefore read a whole layout and check ok() once. Each
 * parser also demands that the message end exactly where its layout does, and it refuses any kind,
 * flag or enum byte beyond the known range.
 */
#include "helper_protocol.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dm::helper {
namespace {

class Writer {
 public:
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void u64(uint64_t v) { put(v, 8); }
  // Texts longer than the field or the limit are cut; they are messages and names, never paths.
  void text(std::string_view s, size_t max = kMaxMessageBytes) {
    // The u16 length field caps any text at 0xFFFF bytes whatever max says; a 70-byte name sent
    // with max 64 goes as length 64 and its first 64 bytes.
    s = s.substr(0, std::min(max, size_t{0xFFFF}));
    u16(static_cast<uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  // Lowest byte first: u16(0x0102) appends 02 then 01.
  void put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> out_;
};

class Reader {
 public:
  explicit Reader(Bytes b) : b_(b) {}
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == b_.size(); }
  uint8_t u8() { return take<uint8_t>(); }
  uint16_t u16() { return take<uint16_t>(); }
  uint32_t u32() { return take<uint32_t>(); }
  uint64_t u64() { return take<uint64_t>(); }
  // Only 0 and 1 are valid; any other byte fails the reader and reads as false.
  bool flag() {
    uint8_t v = u8();
    if (v > 1) ok_ = false;
    return v == 1;
  }
  std::string text() {
    size_t n = u16();
    // A length beyond the remaining bytes fails the reader. pos_ never passes the size, so the
    // subtraction cannot wrap.
    if (!ok_ || b_.size() - pos_ < n) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  template <typename T>
  T take() {
    // Nothing is consumed on failure. After the first failure every later take returns 0, whatever
    // read_le finds.
    auto v = read_le<T>(b_, pos_);
    if (!ok_ || !v) {
      ok_ = false;
      return 0;
    }
    pos_ += sizeof(T);
    return *v;
  }
  Bytes b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// An unavailable result is two bytes: 0 and its reason. A report writes a presence byte before
// hours, temperature and threshold, and still writes a zero value when one is absent, so the
// layout is fixed. Findings and attributes each go as a u8 count, so at most 255 of each, with
// names cut to 64 bytes.
void encode_smart(Writer& w, const SmartResult& r) {
  if (!r) {
    w.u8(0);
    w.u8(static_cast<uint8_t>(r.error()));
    return;
  }
  w.u8(1);
  w.u8(r->kind == kSmartKindNvme ? 1 : 0);
  w.u8(static_cast<uint8_t>(r->verdict));
  w.u8(r->power_on_hours ? 1 : 0);
  w.u64(r->power_on_hours.value_or(0));
  w.u8(r->temperature_c ? 1 : 0);
  // A negative temperature keeps its bits through the u32 and returns via parse_smart's int32
  // cast: -5 goes as 0xFFFFFFFB.
  w.u32(static_cast<uint32_t>(r->temperature_c.value_or(0)));
  const size_t findings = std::min<size_t>(r->findings.size(), 255);
  w.u8(static_cast<uint8_t>(findings));
  for (size_t i = 0; i < findings; ++i) {
    const SmartFinding& f = r->findings[i];
    w.u8(static_cast<uint8_t>(f.kind));
    w.u64(f.n);
    w.text(f.name, 64);
  }
  const size_t attributes = std::min<size_t>(r->attributes.size(), 255);
  w.u8(static_cast<uint8_t>(attributes));
  for (size_t i = 0; i < attributes; ++i) {
    const SmartAttribute& a = r->attributes[i];
    w.u8(a.id);
    w.text(a.name, 64);
    w.u8(a.current);
    w.u8(a.worst);
    w.u8(a.threshold ? 1 : 0);
    w.u8(a.threshold.value_or(0));
    w.u64(a.raw);
    w.u8(a.prefail ? 1 : 0);
  }
}

// Reads encode_smart's layout back. It gives nothing when any kind, verdict or reason byte is out
// of range or the reader fails, and parse_answer turns that into a damaged answer.
std::optional<SmartResult> parse_smart(Reader& r) {
  if (!r.flag()) {
    uint8_t reason = r.u8();
    if (reason > static_cast<uint8_t>(SmartUnavailable::Io)) return std::nullopt;
    return SmartResult(std::unexpected(static_cast<SmartUnavailable>(reason)));
  }
  SmartReport s;
  uint8_t kind = r.u8();
  if (kind > 1) return std::nullopt;
  s.kind = kind == 1 ? kSmartKindNvme : kSmartKindAta;
  uint8_t verdict = r.u8();
  if (verdict > static_cast<uint8_t>(Severity::Bad)) return std::nullopt;
  s.verdict = static_cast<Severity>(verdict);
  bool has_hours = r.flag();
  // Read even when absent, so the position stays on the fixed layout.
  uint64_t hours = r.u64();
  if (has_hours) s.power_on_hours = hours;
  bool has_temperature = r.flag();
  auto temperature = static_cast<int32_t>(r.u32());
  if (has_temperature) s.temperature_c = temperature;
  // Stops early once the reader fails; the ok() check after the loops catches it.
  for (uint8_t n = r.u8(); r.ok() && n > 0; --n) {
    SmartFinding f;
    uint8_t k = r.u8();
    if (k > static_cast<uint8_t>(FindingKind::Hot)) return std::nullopt;
    f.kind = static_cast<FindingKind>(k);
    f.n = r.u64();
    f.name = r.text();
    s.findings.push_back(std::move(f));
  }
  for (uint8_t n = r.u8(); r.ok() && n > 0; --n) {
    SmartAttribute a;
    a.id = r.u8();
    a.name = r.text();
    a.current = r.u8();
    a.worst = r.u8();
    bool has_threshold = r.flag();
    uint8_t threshold = r.u8();
    if (has_threshold) a.threshold = threshold;
    a.raw = r.u64();
    a.prefail = r.flag();
    s.attributes.push_back(std::move(a));
  }
  if (!r.ok()) return std::nullopt;
  return SmartResult(std::move(s));
}

// Bit 0 of the request's flags byte; no other bit is defined.
constexpr uint8_t kDirectFlag = 1;

}  // namespace

// A 6-byte header, then the path. For example, an Open with direct, id 7 and "/dev/sda" gives 01
// 01 07 00 00 00 08 00 and the 8 path bytes, 16 in all.
std::vector<uint8_t> encode_request(const Request& r) {
  Writer w;
  w.u8(static_cast<uint8_t>(r.kind));
  w.u8(r.direct ? kDirectFlag : 0);
  w.u32(r.id);
  // A path the field cannot hold is sent cut, and then refused by the helper as no disk.
  w.text(r.path, 0xFFFF);
  return w.take();
}

// Once the 6-byte header is whole, every fault carries the request's id so the error answer can be
// matched to it; earlier faults carry 0.
std::expected<Request, RequestFault> parse_request(Bytes message) {
  if (message.size() > kMaxRequestBytes) return std::unexpected(RequestFault{0, "the request is too long"});
  Reader r(message);
  uint8_t kind = r.u8();
  uint8_t flags = r.u8();
  uint32_t id = r.u32();
  if (!r.ok()) return std::unexpected(RequestFault{0, "the request is too short"});
  if (kind != static_cast<uint8_t>(RequestKind::Open) && kind != static_cast<uint8_t>(RequestKind::Health))
    return std::unexpected(RequestFault{id, "unknown request " + std::to_string(kind)});
  // Health takes no flags; Open takes only bit 0.
  if ((flags & ~kDirectFlag) != 0 || (kind == static_cast<uint8_t>(RequestKind::Health) && flags != 0))
    return std::unexpected(RequestFault{id, "unknown request flags"});
  std::string path = r.text();
  // Refuses a path length longer than what is left, and any bytes after the path.
  if (!r.ok() || !r.at_end()) return std::unexpected(RequestFault{id, "the request's path does not fit its length"});
  return Request{static_cast<RequestKind>(kind), (flags & kDirectFlag) != 0, id, std::move(path)};
}

Answer error_answer(uint32_t id, IoError error) { return Answer{id, AnswerError{std::move(error)}}; }

// The body's alternative picks the kind byte, and the id always follows it.
std::vector<uint8_t> encode_answer(const Answer& a) {
  Writer w;
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, Hello>) {
          w.u8(static_cast<uint8_t>(AnswerKind::Hello));
          w.u32(a.id);
          w.u16(body.version);
          w.u8(body.can_open_disks ? 1 : 0);
        } else if constexpr (std::is_same_v<T, Opened>) {
          w.u8(static_cast<uint8_t>(AnswerKind::Opened));
          w.u32(a.id);
        } else if constexpr (std::is_same_v<T, SmartResult>) {
          w.u8(static_cast<uint8_t>(AnswerKind::Health));
          w.u32(a.id);
          encode_smart(w, body);
        } else {
          w.u8(static_cast<uint8_t>(AnswerKind::Error));
          w.u32(a.id);
          w.u8(static_cast<uint8_t>(body.error.kind));
          w.u32(static_cast<uint32_t>(body.error.os_code));
          // An errno error therefore ends with an empty text: kind, id, IoKind, errno and 00 00
          // make 12 bytes.
          w.text(body.error.os_code != 0 ? std::string_view() : std::string_view(body.error.message));
        }
      },
      a.body);
  return w.take();
}

// Reads the kind and id first, then the body for that kind. On any fault the client's reader stops
// and treats the helper as gone.
std::expected<Answer, std::string> parse_answer(Bytes message) {
  if (message.size() > kMaxAnswerBytes) return std::unexpected("the answer is too long");
  Reader r(message);
  uint8_t kind = r.u8();
  Answer a;
  a.id = r.u32();
  if (!r.ok()) return std::unexpected("the answer is too short");
  switch (kind) {
    case static_cast<uint8_t>(AnswerKind::Hello): {
      Hello h;
      h.version = r.u16();
      h.can_open_disks = r.flag();
      a.body = h;
      break;
    }
    case static_cast<uint8_t>(AnswerKind::Opened): a.body = Opened{}; break;
    case static_cast<uint8_t>(AnswerKind::Health): {
      auto smart = parse_smart(r);
      if (!smart) return std::unexpected("a damaged health answer");
      a.body = std::move(*smart);
      break;
    }
    case static_cast<uint8_t>(AnswerKind::Error): {
      uint8_t io_kind = r.u8();
      auto os_code = static_cast<int32_t>(r.u32());
      std::string text = r.text();
      // An IoKind past Other or a negative errno marks the answer as damaged.
      if (io_kind > static_cast<uint8_t>(IoKind::Other) || os_code < 0)
        return std::unexpected("a damaged error answer");
      // An errno is sent alone: its kind and text are this side's own.
      a.body = AnswerError{os_code != 0 ? IoError::from_errno(os_code)
                                        : IoError::make(static_cast<IoKind>(io_kind), std::move(text))};
      break;
    }
    default: return std::unexpected("an unknown answer " + std::to_string(kind));
  }
  if (!r.ok() || !r.at_end()) return std::unexpected("the answer does not fit its length");
  return a;
}

}  // namespace dm::helper
