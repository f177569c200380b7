// SHA-256 (FIPS 180-4), for recognising a medium by a few of its sectors: two cards behind one
// reader must never pass for each other, so a hash that nothing can make collide on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace dm {

class Sha256 {
 public:
  Sha256();
  void update(std::span<const uint8_t> bytes);
  // The digest; the object is spent afterwards.
  std::array<uint8_t, 32> finish();
  // The digest as 64 lower-case hexadecimal digits.
  std::string finish_hex();

 private:
  void block(const uint8_t* p);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buf_{};
  size_t used_ = 0;
  uint64_t total_ = 0;
};

}  // namespace dm
