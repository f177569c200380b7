// One end-finder per family; find_carved_end chooses among them. Each walks the file's own
// structure through the reader and gives up (none) at the first field it cannot read or
// that makes no sense.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "carve_hit.hpp"
#include "carve_reader.hpp"

namespace dm::carve {

inline constexpr uint64_t kMiB = 1ull << 20;
inline constexpr uint64_t kGiB = 1ull << 30;

// A hit from [offset, end), or none when it is empty or reaches past the image.
inline std::optional<CarveHit> make_hit(const CarveReader& r, std::string ext, uint64_t offset, uint64_t end,
                                        uint8_t complete = 1) {
  if (end <= offset || end > r.source_len()) return std::nullopt;
  return CarveHit{std::move(ext), offset, end - offset, complete};
}

// Four ASCII letters, digits or blanks: an identifier of RIFF chunks and ISO brands.
inline bool is_fourcc(Bytes b) {
  if (b.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    uint8_t c = b[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return false;
  }
  return true;
}

std::optional<CarveHit> find_jpeg_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_png_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_gif_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_bmp_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_pdf_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_zip_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_ole_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_iso_media_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_riff_end(CarveReader& r, uint64_t offset);
std::optional<CarveHit> find_ebml_end(CarveReader& r, uint64_t offset);

}  // namespace dm::carve
