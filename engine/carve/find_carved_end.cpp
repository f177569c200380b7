#include "find_carved_end.hpp"

#include "end_finders.hpp"

namespace dm {

std::optional<CarveHit> find_carved_end(CarveReader& reader, CarveKind kind, uint64_t offset) {
  std::optional<CarveHit> hit;
  reader.start_candidate();
  switch (kind) {
    case CarveKind::Jpeg: hit = carve::find_jpeg_end(reader, offset); break;
    case CarveKind::Png: hit = carve::find_png_end(reader, offset); break;
    case CarveKind::Gif: hit = carve::find_gif_end(reader, offset); break;
    case CarveKind::Bmp: hit = carve::find_bmp_end(reader, offset); break;
    case CarveKind::Pdf: hit = carve::find_pdf_end(reader, offset); break;
    case CarveKind::Zip: hit = carve::find_zip_end(reader, offset); break;
    case CarveKind::Ole: hit = carve::find_ole_end(reader, offset); break;
    case CarveKind::IsoMedia: hit = carve::find_iso_media_end(reader, offset); break;
    case CarveKind::Riff: hit = carve::find_riff_end(reader, offset); break;
    case CarveKind::Ebml: hit = carve::find_ebml_end(reader, offset); break;
  }
  // A walk cut off by the stop request saw a failed read where the file went on: whatever
  // end it settled on (a PDF without its later updates, a JPEG cut short) would be wrong.
  if (reader.cancelled()) return std::nullopt;
  return hit;
}

}  // namespace dm
