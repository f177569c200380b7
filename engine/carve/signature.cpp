#include "carve_hit.hpp"

namespace dm {

std::optional<CarveKind> match_signature(Bytes b) {
  if (b.size() < kSignatureBytes) return std::nullopt;
  // The first seven families start with distinct bytes, so one switch on the first byte keeps
  // the per-sector cost of a scan over random data to a comparison or two.
  switch (b[0]) {
    case 0x89:
      if (bytes_equal(b, 0, "\x89PNG\r\n\x1a\n")) return CarveKind::Png;
      break;
    case '%':
      if (bytes_equal(b, 0, "%PDF-")) return CarveKind::Pdf;
      break;
    case 'B':
      if (b[1] == 'M') return CarveKind::Bmp;
      break;
    case 'G':
      if (bytes_equal(b, 0, "GIF8") && (b[4] == '7' || b[4] == '9') && b[5] == 'a') return CarveKind::Gif;
      break;
    case 0xD0:
      if (bytes_equal(b, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return CarveKind::Ole;
      break;
    case 0xFF:
      if (b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xC0 && b[3] <= 0xFE) return CarveKind::Jpeg;
      break;
    case 'P':
      if (bytes_equal(b, 0, "PK\x03\x04")) return CarveKind::Zip;
      break;
    default:
      break;
  }
  if (bytes_equal(b, 4, "ftyp")) return CarveKind::IsoMedia;
  if (bytes_equal(b, 0, "\x1A\x45\xDF\xA3")) return CarveKind::Ebml;
  if (bytes_equal(b, 0, "RIFF")) return CarveKind::Riff;
  return std::nullopt;
}

}  // namespace dm
