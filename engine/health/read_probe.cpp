#include "read_probe.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../command_error.hpp"

namespace dm {
namespace {

constexpr uint64_t kPositionAlign = 4096;

// One buffer for every read, aligned so that an O_DIRECT read lands in it without a copy.
class ProbeBuffer {
 public:
  ProbeBuffer() : aligned_(static_cast<uint8_t*>(std::aligned_alloc(kPositionAlign, kProbeReadSize)), std::free) {
    if (aligned_) {
      std::memset(aligned_.get(), 0, kProbeReadSize);
    } else {
      fallback_.assign(kProbeReadSize, 0);  // unaligned reads still work, through the source's own bounce buffer
    }
  }
  std::span<uint8_t> span(uint64_t len) {
    uint8_t* p = aligned_ ? aligned_.get() : fallback_.data();
    return {p, static_cast<size_t>(len)};
  }

 private:
  std::unique_ptr<uint8_t, void (*)(void*)> aligned_;
  std::vector<uint8_t> fallback_;
};

enum class ReadOutcome : uint8_t { Ok, Failed, Lost };

// read_exact_at, except that a failed read or a 0-byte read inside the disk asks whether the
// device is still there: Linux reports an unplugged disk as EIO or as a disk that suddenly
// ends, and either would otherwise pass for a bad area or for a healthy read of zeros.
ReadOutcome probe_read(const Source& source, uint64_t pos, std::span<uint8_t> buf, const ProbeEnv& env) {
  size_t done = 0;
  while (done < buf.size()) {
    auto n = source.read_at(pos + done, buf.subspan(done));
    if (!n) {
      if (n.error().is_interrupted()) continue;
      return is_device_lost(n.error()) || env.device_is_lost() ? ReadOutcome::Lost : ReadOutcome::Failed;
    }
    if (*n == 0) {
      if (env.device_is_lost()) return ReadOutcome::Lost;
      break;
    }
    done += static_cast<size_t>(*n);
  }
  std::fill(buf.begin() + static_cast<std::ptrdiff_t>(done), buf.end(), 0);
  return ReadOutcome::Ok;
}

}  // namespace

std::chrono::nanoseconds steady_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::vector<uint64_t> probe_positions(uint64_t size) {
  std::vector<uint64_t> out;
  if (size == 0) return out;
  uint64_t span = size > kProbeReadSize ? size - kProbeReadSize : 0;
  // floor(span * k / 63) without a 128-bit product: span = 63q + r gives qk + floor(rk / 63).
  uint64_t q = span / (kProbePoints - 1);
  uint64_t rem = span % (kProbePoints - 1);
  for (uint64_t k = 0; k < kProbePoints; ++k) {
    uint64_t pos = q * k + rem * k / (kProbePoints - 1);
    pos -= pos % kPositionAlign;
    if (out.empty() || out.back() != pos) out.push_back(pos);
  }
  return out;
}

ProbeResult run_probe(const Source& source, const CancelFlag& cancel, const ProbeEnv& env) {
  ProbeResult r;
  auto points = probe_positions(source.length());
  r.total = static_cast<uint32_t>(points.size());
  ProbeBuffer buffer;
  for (uint64_t pos : points) {
    if (cancel.is_cancelled()) {
      r.cancelled = true;
      break;
    }
    uint64_t len = std::min(source.length() - pos, kProbeReadSize);
    auto start = env.clock();
    ReadOutcome outcome = probe_read(source, pos, buffer.span(len), env);
    auto end = env.clock();
    auto took = end > start ? end - start : std::chrono::nanoseconds(0);
    r.longest = std::max(r.longest, took);
    if (took > kProbeSlowRead) ++r.slow;
    if (outcome == ReadOutcome::Ok) {
      r.read_time += took;
      r.bytes += len;
    } else {
      ++r.errors;
      if (outcome == ReadOutcome::Lost) r.lost = true;
    }
    ++r.tried;
    env.emit(HealthProgress{r.tried, r.total});
    if (r.lost || r.errors >= kProbeMaxErrors) break;
  }
  return r;
}

double probe_bytes_per_sec(const ProbeResult& r) {
  if (r.read_time.count() <= 0) return 0.0;
  return static_cast<double>(r.bytes) / std::chrono::duration<double>(r.read_time).count();
}

}  // namespace dm
