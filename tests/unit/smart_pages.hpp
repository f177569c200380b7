// Recorded-style S.M.A.R.T. and NVMe pages built in the tests, with valid checksums, and a
// pass-through that replays scripted replies in place of a real disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/os/pass_through.hpp"

namespace dm::test {

struct AtaEntry {
  uint8_t id = 0;
  uint16_t flags = 0;  // bit 0: pre-failure
  uint8_t current = 100;
  uint8_t worst = 100;
  uint64_t raw = 0;  // 48 bits
};

inline void seal_smart_page(std::vector<uint8_t>& page) {
  uint8_t sum = 0;
  for (size_t i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + page[i]);
  page[511] = static_cast<uint8_t>(0x100 - sum);
}

inline std::vector<uint8_t> ata_data_page(const std::vector<AtaEntry>& entries) {
  std::vector<uint8_t> p(512, 0);
  p[0] = 0x10;  // revision
  for (size_t k = 0; k < entries.size() && k < 30; ++k) {
    size_t e = 2 + 12 * k;
    const AtaEntry& a = entries[k];
    p[e] = a.id;
    p[e + 1] = static_cast<uint8_t>(a.flags);
    p[e + 2] = static_cast<uint8_t>(a.flags >> 8);
    p[e + 3] = a.current;
    p[e + 4] = a.worst;
    for (size_t i = 0; i < 6; ++i) p[e + 5 + i] = static_cast<uint8_t>(a.raw >> (8 * i));
  }
  seal_smart_page(p);
  return p;
}

inline std::vector<uint8_t> ata_thresholds_page(const std::vector<std::pair<uint8_t, uint8_t>>& entries) {
  std::vector<uint8_t> p(512, 0);
  p[0] = 0x10;
  for (size_t k = 0; k < entries.size() && k < 30; ++k) {
    p[2 + 12 * k] = entries[k].first;
    p[3 + 12 * k] = entries[k].second;
  }
  seal_smart_page(p);
  return p;
}

struct NvmeLog {
  uint8_t critical = 0;
  uint16_t kelvin = 310;
  uint8_t spare = 100;
  uint8_t spare_threshold = 10;
  uint8_t used = 3;
  uint64_t hours = 1234;
  uint64_t media_errors = 0;
};

inline std::vector<uint8_t> nvme_log_page(const NvmeLog& l) {
  std::vector<uint8_t> p(512, 0);
  p[0] = l.critical;
  p[1] = static_cast<uint8_t>(l.kelvin);
  p[2] = static_cast<uint8_t>(l.kelvin >> 8);
  p[3] = l.spare;
  p[4] = l.spare_threshold;
  p[5] = l.used;
  for (size_t i = 0; i < 8; ++i) {
    p[128 + i] = static_cast<uint8_t>(l.hours >> (8 * i));
    p[160 + i] = static_cast<uint8_t>(l.media_errors >> (8 * i));
  }
  p[136] = 0x01;  // a high half of the 128-bit hours that must be ignored
  return p;
}

// Descriptor-format sense with an ATA Status Return descriptor, as libata answers CK_COND.
inline os::ScsiReply ata_status_reply(uint8_t status, uint8_t error = 0) {
  os::ScsiReply r;
  r.status = 0x02;
  uint8_t s[22] = {0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 14, 0x09, 0x0C, 0x00, error, 0, 1, 0, 1, 0, 0x4F, 0, 0xC2, 0xA0, status};
  std::copy(std::begin(s), std::end(s), r.sense.begin());
  r.sense_len = sizeof s;
  return r;
}

inline os::ScsiReply scsi_status_reply(uint8_t status) {
  os::ScsiReply r;
  r.status = status;
  return r;
}

// One scripted answer: a reply (and the page it delivers) or an errno.
struct Answer {
  os::ScsiReply reply;
  std::vector<uint8_t> page;
  int err = 0;
};

// Every command any opened handle receives goes to the same script and log.
struct DiskScript {
  std::function<Answer(const std::vector<uint8_t>& cdb)> scsi = [](const std::vector<uint8_t>&) {
    return Answer{{}, {}, 25 /* ENOTTY */};
  };
  std::function<std::pair<int, std::vector<uint8_t>>()> nvme = [] { return std::pair<int, std::vector<uint8_t>>{25, {}}; };
  int open_err = 0;
  int opens = 0;
  int closes = 0;
  std::vector<std::vector<uint8_t>> cdbs;
  int nvme_calls = 0;
};

class ScriptedDisk final : public os::PassThrough {
 public:
  explicit ScriptedDisk(DiskScript& s) : s_(s) {}
  ~ScriptedDisk() override { ++s_.closes; }
  IoResult<os::ScsiReply> scsi_read(std::span<const uint8_t> cdb, std::span<uint8_t> data) override {
    std::vector<uint8_t> c(cdb.begin(), cdb.end());
    s_.cdbs.push_back(c);
    Answer a = s_.scsi(c);
    if (a.err) return os_fail(a.err);
    std::copy_n(a.page.begin(), std::min(a.page.size(), data.size()), data.begin());
    return a.reply;
  }
  IoResult<uint16_t> nvme_get_log_page(uint8_t, std::span<uint8_t> data) override {
    ++s_.nvme_calls;
    auto [err, page] = s_.nvme();
    if (err < 0) return static_cast<uint16_t>(-err);  // a negative value scripts an NVMe status
    if (err) return os_fail(err);
    std::copy_n(page.begin(), std::min(page.size(), data.size()), data.begin());
    return 0;
  }

 private:
  DiskScript& s_;
};

inline os::PassThroughOpener opener_of(DiskScript& s) {
  return [&s](const std::string&) -> IoResult<std::unique_ptr<os::PassThrough>> {
    ++s.opens;
    if (s.open_err) return os_fail(s.open_err);
    return std::unique_ptr<os::PassThrough>(new ScriptedDisk(s));
  };
}

}  // namespace dm::test
