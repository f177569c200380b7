#include "thumbnail.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "jpeg_exif.hpp"

namespace dm {
namespace {

// A real progressive photo has about ten scans; thousands of empty ones only burn time.
constexpr int kMaxJpegScans = 100;
// A camera's own thumbnail is 160x120 to 640x480; a larger one is not worth trusting.
constexpr uint64_t kMaxExifThumbnailPixels = 1024 * 1024;
// Pieces in which a picture is handed to an incremental loader, so its size is known, and an
// oversized one refused, before most of it is decoded.
constexpr size_t kLoaderPiece = 64 * 1024;

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

struct Pixels {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 3;
  std::vector<uint8_t> data;
};

// Wraps pixels without copying; the Pixels must outlive the result.
Pixbuf wrap(Pixels& px) {
  return Pixbuf(gdk_pixbuf_new_from_data(px.data.data(), GDK_COLORSPACE_RGB, px.channels == 4, 8,
                                         static_cast<int>(px.width), static_cast<int>(px.height),
                                         static_cast<int>(px.width * px.channels), nullptr, nullptr));
}

// ---- JPEG through libjpeg, whose DCT scaling decodes a camera's photo at an eighth of its side.

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  int warnings;
};

[[noreturn]] void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }
void jpeg_note(j_common_ptr c, int level) {
  if (level < 0) reinterpret_cast<JpegErrors*>(c->err)->warnings++;
}
void jpeg_quiet(j_common_ptr) {}
void jpeg_progress(j_common_ptr c) {
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxJpegScans) jpeg_fail(c);
}

struct JpegDecode {
  Bytes in;
  unsigned scale_num = 8;  // of eighths
  bool header_only = false;
  uint64_t max_pixels = kMaxJpegPixels;
  // Filled in:
  uint32_t width = 0;  // the full photo's
  uint32_t height = 0;
  uint32_t rows = 0;  // rows of out decoded before any fatal damage
  int warnings = 0;
  bool complete = false;
  Pixels* out = nullptr;
};

void cmyk_to_rgb(Pixels& px, bool inverted) {
  const size_t n = size_t{px.width} * px.height;
  for (size_t i = 0; i < n; ++i) {
    unsigned c = px.data[i * 4], m = px.data[i * 4 + 1], y = px.data[i * 4 + 2], k = px.data[i * 4 + 3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    px.data[i * 3] = static_cast<uint8_t>(c * k / 255);
    px.data[i * 3 + 1] = static_cast<uint8_t>(m * k / 255);
    px.data[i * 3 + 2] = static_cast<uint8_t>(y * k / 255);
  }
  px.data.resize(n * 3);
  px.channels = 3;
}

// libjpeg reports fatal errors by a long jump back here, so this frame holds nothing with a
// destructor: the pixels live in the caller's frame. True when there is something to show.
bool decode_jpeg(JpegDecode& job) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  bool cmyk = false, adobe = false;
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpeg_fail;
  errors.mgr.emit_message = jpeg_note;
  errors.mgr.output_message = jpeg_quiet;
  errors.warnings = 0;
  if (setjmp(errors.jump)) {
    job.warnings = errors.warnings;
    jpeg_destroy_decompress(&cinfo);
    // A photo damaged past some rows still shows those; the rest stays grey.
    return !job.header_only && job.rows > 0;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxJpegDecoderBytes;
  progress.progress_monitor = jpeg_progress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, job.in.data(), static_cast<unsigned long>(job.in.size()));
  jpeg_read_header(&cinfo, TRUE);
  job.width = cinfo.image_width;
  job.height = cinfo.image_height;
  if (job.header_only || uint64_t{job.width} * job.height > job.max_pixels || job.width == 0 || job.height == 0) {
    jpeg_destroy_decompress(&cinfo);
    return job.header_only;
  }
  cinfo.scale_num = job.scale_num;
  cinfo.scale_denom = 8;
  cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  adobe = cinfo.saw_Adobe_marker;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  job.out->width = cinfo.output_width;
  job.out->height = cinfo.output_height;
  job.out->channels = static_cast<uint32_t>(cinfo.output_components);
  job.out->data.assign(size_t{cinfo.output_width} * cinfo.output_height * job.out->channels, cmyk ? 0 : 0x80);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = job.out->data.data() + size_t{cinfo.output_scanline} * cinfo.output_width * job.out->channels;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    job.rows = cinfo.output_scanline;
  }
  jpeg_finish_decompress(&cinfo);
  job.warnings = errors.warnings;
  job.complete = job.rows == job.out->height;
  jpeg_destroy_decompress(&cinfo);
  if (cmyk) cmyk_to_rgb(*job.out, adobe);
  return job.rows > 0;
}

// ---- Other formats: WebP through libwebp (it scales while decoding), the rest through
// gdk-pixbuf's loader for that format alone, never one it guesses.

bool decode_webp(Bytes in, uint32_t side, Pixels& out) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  if (WebPGetFeatures(in.data(), in.size(), &config.input) != VP8_STATUS_OK) return false;
  const auto& f = config.input;
  if (f.has_animation || f.width <= 0 || f.height <= 0) return false;
  if (uint64_t(f.width) * uint64_t(f.height) > kMaxOtherPixels) return false;
  const double k = std::min(1.0, double(side) / std::max(f.width, f.height));
  config.options.use_scaling = 1;
  config.options.scaled_width = std::max(1, int(f.width * k + 0.5));
  config.options.scaled_height = std::max(1, int(f.height * k + 0.5));
  out.width = uint32_t(config.options.scaled_width);
  out.height = uint32_t(config.options.scaled_height);
  out.channels = f.has_alpha ? 4 : 3;
  out.data.assign(size_t{out.width} * out.height * out.channels, 0);
  config.output.colorspace = f.has_alpha ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.data.data();
  config.output.u.RGBA.stride = int(out.width * out.channels);
  config.output.u.RGBA.size = out.data.size();
  const bool ok = WebPDecode(in.data(), in.size(), &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return ok;
}

struct LoaderWatch {
  uint64_t max_pixels;
  bool refused = false;
  bool updated = false;
};

Pixbuf load_with_pixbuf(Bytes in, const char* type, bool first_frame_only) {
  GError* error = nullptr;
  std::unique_ptr<GdkPixbufLoader, Unref> loader(gdk_pixbuf_loader_new_with_type(type, &error));
  if (!loader) {
    g_clear_error(&error);
    return nullptr;
  }
  LoaderWatch watch{kMaxOtherPixels};
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer data) {
                     auto* seen = static_cast<LoaderWatch*>(data);
                     if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > seen->max_pixels) {
                       seen->refused = true;
                       // A size of nothing makes the format's loader stop before it allocates.
                       gdk_pixbuf_loader_set_size(l, 0, 0);
                     }
                   }),
                   &watch);
  // The loader leaves rows it never reached as they were allocated: grey, as a damaged JPEG's.
  g_signal_connect(loader.get(), "area-prepared",
                   G_CALLBACK(+[](GdkPixbufLoader* l, gpointer) {
                     if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(l)) gdk_pixbuf_fill(pb, 0x808080ff);
                   }),
                   nullptr);
  g_signal_connect(loader.get(), "area-updated",
                   G_CALLBACK(+[](GdkPixbufLoader*, int, int, int, int, gpointer data) { static_cast<LoaderWatch*>(data)->updated = true; }),
                   &watch);
  // An animation's later frames are never shown: a GIF of a thousand frames stops at the first.
  bool ok = true;
  for (size_t at = 0; at < in.size() && ok && !watch.refused && !(first_frame_only && watch.updated); at += kLoaderPiece) {
    const size_t n = std::min(kLoaderPiece, in.size() - at);
    ok = gdk_pixbuf_loader_write(loader.get(), in.data() + at, n, &error);
  }
  g_clear_error(&error);
  gdk_pixbuf_loader_close(loader.get(), &error);
  g_clear_error(&error);
  // A damaged picture shows what decoded before the damage; one of which nothing decoded, none.
  if (watch.refused || !watch.updated) return nullptr;
  GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pb) return nullptr;
  g_object_ref(pb);
  return Pixbuf(pb);
}

// gdk-pixbuf's BMP loader sizes its header buffer from the header's own length field before it
// reports the picture's size, so a hostile one asks for gigabytes: the header is checked here.
bool plausible_bmp(Bytes in) {
  const uint32_t header = le32(in, 14);
  int64_t w = 0, h = 0;
  if (header == 12) {
    w = le16(in, 18), h = le16(in, 20);
  } else if (header == 16 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124) {
    w = int32_t(le32(in, 18)), h = int32_t(le32(in, 22));
    h = h < 0 ? -h : h;
  } else {
    return false;
  }
  if (in.size() < 14 + uint64_t{header}) return false;
  return w > 0 && h > 0 && uint64_t(w) * uint64_t(h) <= kMaxOtherPixels;
}

// ---- Scaling, turning upright and encoding, all on the small picture.

Pixbuf scale_to(GdkPixbuf* src, uint32_t side) {
  const int w = gdk_pixbuf_get_width(src), h = gdk_pixbuf_get_height(src);
  const int longest = std::max(w, h);
  if (longest <= int(side)) return Pixbuf(gdk_pixbuf_copy(src));
  const double k = double(side) / longest;
  return Pixbuf(gdk_pixbuf_scale_simple(src, std::max(1, int(w * k + 0.5)), std::max(1, int(h * k + 0.5)), GDK_INTERP_BILINEAR));
}

// The TIFF orientations: 2 mirrored, 3 upside down, 4 mirrored upside down, 5 mirrored and
// turned, 6 turned clockwise to be upright, 7 mirrored the other way, 8 turned anticlockwise.
Pixbuf upright(Pixbuf pb, uint16_t orientation) {
  if (!pb) return pb;
  auto rotate = [](GdkPixbuf* p, GdkPixbufRotation r) { return Pixbuf(gdk_pixbuf_rotate_simple(p, r)); };
  auto flip = [](GdkPixbuf* p, bool horizontal) { return Pixbuf(gdk_pixbuf_flip(p, horizontal)); };
  switch (orientation) {
    case 2: return flip(pb.get(), true);
    case 3: return rotate(pb.get(), GDK_PIXBUF_ROTATE_UPSIDEDOWN);
    case 4: return flip(pb.get(), false);
    case 5: { auto t = rotate(pb.get(), GDK_PIXBUF_ROTATE_CLOCKWISE); return t ? flip(t.get(), true) : nullptr; }
    case 6: return rotate(pb.get(), GDK_PIXBUF_ROTATE_CLOCKWISE);
    case 7: { auto t = rotate(pb.get(), GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE); return t ? flip(t.get(), true) : nullptr; }
    case 8: return rotate(pb.get(), GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE);
    default: return pb;
  }
}

bool fully_opaque(GdkPixbuf* pb) {
  if (!gdk_pixbuf_get_has_alpha(pb)) return true;
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const guint8* p = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (p[size_t(y) * size_t(stride) + size_t(x) * 4 + 3] != 255) return false;
  return true;
}

// A picture with see-through parts stays PNG; everything else becomes a small JPEG.
std::optional<Thumbnail> encode(GdkPixbuf* pb) {
  if (!pb) return std::nullopt;
  Pixbuf opaque;
  const bool png = !fully_opaque(pb);
  if (!png && gdk_pixbuf_get_has_alpha(pb)) {
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    opaque = Pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
    if (!opaque) return std::nullopt;
    const guint8* from = gdk_pixbuf_read_pixels(pb);
    guint8* to = gdk_pixbuf_get_pixels(opaque.get());
    const size_t from_stride = size_t(gdk_pixbuf_get_rowstride(pb)), to_stride = size_t(gdk_pixbuf_get_rowstride(opaque.get()));
    for (size_t y = 0; y < size_t(h); ++y)
      for (size_t x = 0; x < size_t(w); ++x)
        std::copy_n(from + y * from_stride + x * 4, 3, to + y * to_stride + x * 3);
    pb = opaque.get();
  }
  gchar* buf = nullptr;
  gsize len = 0;
  GError* error = nullptr;
  const gboolean saved = png ? gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", &error, nullptr)
                             : gdk_pixbuf_save_to_buffer(pb, &buf, &len, "jpeg", &error, "quality", "82", nullptr);
  g_clear_error(&error);
  if (!saved || !buf) {
    g_free(buf);
    return std::nullopt;
  }
  Thumbnail t{png ? "image/png" : "image/jpeg", std::vector<uint8_t>(buf, buf + len)};
  g_free(buf);
  return t;
}

// The camera's thumbnail, when it decodes cleanly, shows the same framing as the photo (many
// cameras store a 4:3 one, letterboxed, for a 3:2 photo) and is as large as the tile needs.
std::optional<Thumbnail> camera_thumbnail(Bytes photo, const JpegExif& exif, uint32_t width, uint32_t height, uint32_t side) {
  if (exif.thumbnail_length == 0) return std::nullopt;
  const Bytes bytes = photo.subspan(exif.thumbnail_offset, exif.thumbnail_length);
  Pixels px;
  JpegDecode job{.in = bytes, .max_pixels = kMaxExifThumbnailPixels, .out = &px};
  if (!decode_jpeg(job) || !job.complete || job.warnings > 0) return std::nullopt;
  if (std::max(px.width, px.height) < side) return std::nullopt;
  const double photo_aspect = double(width) / height, thumb_aspect = double(px.width) / px.height;
  if (std::abs(thumb_aspect - photo_aspect) > 0.02 * photo_aspect) return std::nullopt;
  if (exif.orientation == 1) return Thumbnail{"image/jpeg", std::vector<uint8_t>(bytes.begin(), bytes.end())};
  Pixbuf pb = wrap(px);
  Pixbuf turned = upright(std::move(pb), exif.orientation);
  return encode(turned.get());
}

std::optional<Thumbnail> jpeg_thumbnail(Bytes photo, uint32_t side) {
  JpegDecode header{.in = photo, .header_only = true};
  if (!decode_jpeg(header) || header.width == 0 || header.height == 0) return std::nullopt;
  const JpegExif exif = read_jpeg_exif(photo);
  if (auto t = camera_thumbnail(photo, exif, header.width, header.height, side)) return t;
  const uint32_t target = std::max(side, kThumbnailSide);
  const uint32_t longest = std::max(header.width, header.height);
  // The smallest scale, in eighths, whose picture still covers the target.
  unsigned num = 1;
  while (num < 8 && (uint64_t{longest} * num + 7) / 8 < target) ++num;
  Pixels px;
  JpegDecode job{.in = photo, .scale_num = num, .out = &px};
  if (!decode_jpeg(job)) return std::nullopt;
  Pixbuf pb = wrap(px);
  if (!pb) return std::nullopt;
  return encode(upright(scale_to(pb.get(), target), exif.orientation).get());
}

}  // namespace

std::optional<Thumbnail> make_thumbnail(Bytes photo, uint32_t side) {
  side = std::clamp(side, 1u, kLargestThumbnailSide);
  const uint32_t target = std::max(side, kThumbnailSide);
  if (bytes_equal(photo, 0, "\xFF\xD8\xFF")) return jpeg_thumbnail(photo, side);
  if (bytes_equal(photo, 0, "RIFF") && bytes_equal(photo, 8, "WEBP")) {
    Pixels px;
    if (!decode_webp(photo, target, px)) return std::nullopt;
    Pixbuf pb = wrap(px);
    return pb ? encode(pb.get()) : std::nullopt;
  }
  Pixbuf pb;
  if (bytes_equal(photo, 0, "\x89PNG\r\n\x1a\n")) pb = load_with_pixbuf(photo, "png", false);
  else if (bytes_equal(photo, 0, "GIF87a") || bytes_equal(photo, 0, "GIF89a")) pb = load_with_pixbuf(photo, "gif", true);
  else if (bytes_equal(photo, 0, "BM") && plausible_bmp(photo)) pb = load_with_pixbuf(photo, "bmp", false);
  if (!pb) return std::nullopt;
  return encode(scale_to(pb.get(), target).get());
}

}  // namespace dm
