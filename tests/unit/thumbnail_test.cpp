// Thumbnails made in the backend: the camera's own when it fits the tile, otherwise the photo
// decoded small; turned upright; damaged photos shown from what decodes; hostile sizes refused.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scan/jpeg_exif.hpp"
#include "app/scan/preview.hpp"
#include "app/scan/thumbnail.hpp"
#include "scan_support.hpp"

namespace dm {
namespace {

using Buf = std::vector<uint8_t>;
// Deleter that lets unique_ptr release a GdkPixbuf through its reference count.
struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kRed{220, 30, 30}, kBlue{30, 30, 220}, kGreen{30, 200, 30};

// A picture whose top-left quarter is red and the rest blue, so a turn shows where it went.
Pixbuf quadrants(int w, int h, bool alpha = false) {
  Pixbuf pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h));
  guint8* p = gdk_pixbuf_get_pixels(pb.get());
  const int n = alpha ? 4 : 3, stride = gdk_pixbuf_get_rowstride(pb.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = x < w / 2 && y < h / 2 ? kRed : kBlue;
      guint8* q = p + y * stride + x * n;
      q[0] = c.r, q[1] = c.g, q[2] = c.b;
      // With alpha, the leftmost 4 columns are fully transparent, which gives the PNG case real
      // see-through pixels.
      if (alpha) q[3] = x < 4 ? 0 : 255;
    }
  return pb;
}

Pixbuf solid(int w, int h, Rgb c) {
  Pixbuf pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, w, h));
  // gdk_pixbuf_fill takes one 0xRRGGBBAA value, so the channels are packed with red in the top
  // byte.
  gdk_pixbuf_fill(pb.get(), (guint32(c.r) << 24) | (guint32(c.g) << 16) | (guint32(c.b) << 8) | 0xFF);
  return pb;
}

Buf save(GdkPixbuf* pb, const char* type) {
  gchar* data = nullptr;
  gsize len = 0;
  // GdkPixbuf allocates the encoded buffer, so it is copied out and then freed with g_free.
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pb, &data, &len, type, nullptr, nullptr));
  Buf out(data, data + len);
  g_free(data);
  return out;
}

// Appends little-endian values, matching the "II" byte order the TIFF header declares.
void put16(Buf& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void put32(Buf& b, uint32_t v) { put16(b, uint16_t(v)), put16(b, uint16_t(v >> 16)); }

// The photo with an EXIF block after its start marker, as cameras write it: orientation in the
// first directory, the thumbnail's place in the second.
Buf with_exif(const Buf& photo, uint16_t orientation, const Buf& thumb) {
  // A TIFF header with byte order, the number 42, and IFD0's offset 8.
  Buf tiff = {'I', 'I', 42, 0};
  put32(tiff, 8);
  put16(tiff, 1);  // IFD0
  // Each 12-byte entry holds tag, type 3 (SHORT), count 1, and a 4-byte value field; the
  // orientation fills the first 2 bytes, and the rest are padding.
  put16(tiff, 0x0112), put16(tiff, 3), put32(tiff, 1), put16(tiff, orientation), put16(tiff, 0);
  // IFD1 starts at 26: an 8-byte header, 2 bytes of count, one 12-byte entry, and 4 bytes of
  // next-offset.
  put32(tiff, 26);  // IFD1 follows
  put16(tiff, 2);
  // The thumbnail sits right after IFD1: 26 + 2 (count) + 24 (two entries) + 4 (next offset) = 56.
  put16(tiff, 0x0201), put16(tiff, 4), put32(tiff, 1), put32(tiff, 26 + 2 + 24 + 4);
  put16(tiff, 0x0202), put16(tiff, 4), put32(tiff, 1), put32(tiff, uint32_t(thumb.size()));
  put32(tiff, 0);
  tiff.insert(tiff.end(), thumb.begin(), thumb.end());
  Buf seg = {'E', 'x', 'i', 'f', 0, 0};
  seg.insert(seg.end(), tiff.begin(), tiff.end());
  // APP1 segment. Its big-endian length counts its own two length bytes, hence + 2.
  Buf out = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t((seg.size() + 2) >> 8), uint8_t(seg.size() + 2)};
  out.insert(out.end(), seg.begin(), seg.end());
  // Skips the photo's own 2-byte start marker, which is already written at the front.
  out.insert(out.end(), photo.begin() + 2, photo.end());
  return out;
}

struct Shown {
  std::string mime;
  Buf bytes;
  Pixbuf pb;
  int w() const { return gdk_pixbuf_get_width(pb.get()); }
  int h() const { return gdk_pixbuf_get_height(pb.get()); }
  Rgb at(double fx, double fy) const {
    // Fractions map to pixel indices over the last index. For example, 0.9 on a 256-wide tile
    // gives int(0.9 * 255) = 229.
    const int x = int(fx * (w() - 1)), y = int(fy * (h() - 1));
    const guint8* p = gdk_pixbuf_read_pixels(pb.get()) + y * gdk_pixbuf_get_rowstride(pb.get()) + x * gdk_pixbuf_get_n_channels(pb.get());
    return {p[0], p[1], p[2]};
  }
};

std::optional<Shown> thumb(const Buf& photo, uint32_t side = kThumbnailSide) {
  auto t = make_thumbnail(photo, side);
  if (!t) return std::nullopt;
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  EXPECT_TRUE(gdk_pixbuf_loader_write(l, t->bytes.data(), t->bytes.size(), nullptr));
  EXPECT_TRUE(gdk_pixbuf_loader_close(l, nullptr));
  // The loader owns its pixbuf, so an extra reference is taken before the loader is released.
  Pixbuf pb(GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(l))));
  g_object_unref(l);
  return Shown{std::string(t->mime), t->bytes, std::move(pb)};
}

// A tolerance of 40 per channel absorbs JPEG's lossy colour shifts.
bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40; }

TEST(Thumbnail, EachKindMadeSmall) {
  const auto big = quadrants(1200, 900);
  auto webp = [&] {
    uint8_t* out = nullptr;
    const size_t n = WebPEncodeRGB(gdk_pixbuf_read_pixels(big.get()), 1200, 900, gdk_pixbuf_get_rowstride(big.get()), 80, &out);
    Buf b(out, out + n);
    WebPFree(out);
    return b;
  }();
  // A 2x1 GIF: red and blue.
  const Buf gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 220, 30, 30, 30, 30, 220, 0x2C, 0, 0, 0, 0,
                   2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, 0x3B};
  struct Case {
    const char* name;
    Buf photo;
    const char* mime;
    int w, h;
  } cases[] = {
      {"camera photo without a thumbnail", save(big.get(), "jpeg"), "image/jpeg", 256, 192},
      {"screenshot", save(big.get(), "png"), "image/jpeg", 256, 192},
      {"picture with see-through parts", save(quadrants(1200, 900, true).get(), "png"), "image/png", 256, 192},
      {"bitmap", save(big.get(), "bmp"), "image/jpeg", 256, 192},
      {"webp", webp, "image/jpeg", 256, 192},
      {"tiny gif, never enlarged", gif, "image/jpeg", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = thumb(c.photo);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->mime, c.mime);
    EXPECT_EQ(t->w(), c.w);
    EXPECT_EQ(t->h(), c.h);
    // (The two pixels of the GIF share their colour in a JPEG.)
    if (c.w > 2) {
      EXPECT_TRUE(near(t->at(0.1, 0.1), kRed));
      EXPECT_TRUE(near(t->at(0.9, 0.9), kBlue));
    }
  }
}

TEST(Thumbnail, CameraThumbnailOnlyWhenItDecodesFitsAndIsLargeEnough) {
  const Buf photo = save(quadrants(1200, 900).get(), "jpeg");
  const Buf green = save(solid(160, 120, kGreen).get(), "jpeg");
  Buf damaged = green;
  // Zeroing everything from byte 200 leaves a valid start but a thumbnail that cannot decode.
  std::fill(damaged.begin() + 200, damaged.end(), 0);
  struct Case {
    const char* name;
    Buf file;
    uint32_t side;
    bool camera;
  } cases[] = {
      {"fits the tile", with_exif(photo, 1, green), 160, true},
      {"too small for the tile at the screen's scale", with_exif(photo, 1, green), 300, false},
      {"letterboxed for another shape", with_exif(save(quadrants(1200, 800).get(), "jpeg"), 1, green), 160, false},
      {"damaged", with_exif(photo, 1, damaged), 160, false},
      {"not a picture", with_exif(photo, 1, Buf(500, 7)), 160, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = thumb(c.file, c.side);
    ASSERT_TRUE(t);
    EXPECT_EQ(near(t->at(0.1, 0.1), kGreen), c.camera);
    if (c.camera) {
      // When the camera thumbnail is chosen, its bytes are passed through unchanged.
      EXPECT_EQ(t->bytes, green);
    }
  }
}

TEST(Thumbnail, TurnedUprightFromTheCameraThumbnailAndFromThePhoto) {
  const Buf photo = save(quadrants(800, 600).get(), "jpeg");
  const Buf small = save(quadrants(160, 120).get(), "jpeg");
  // Where the photo's top-left corner (red) is shown, for each orientation.
  struct Case {
    uint16_t orientation;
    double x, y;
  } cases[] = {{1, .1, .1}, {2, .9, .1}, {3, .9, .9}, {4, .1, .9}, {5, .1, .1}, {6, .9, .1}, {7, .9, .9}, {8, .1, .9}};
  for (const auto& c : cases)
    for (uint32_t side : {160u, 256u}) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", side " << side);
      auto t = thumb(with_exif(photo, c.orientation, small), side);
      ASSERT_TRUE(t);
      const bool turned = c.orientation >= 5;
      // Orientations 5 to 8 swap width and height. At side 160 the 160 by 120 thumbnail becomes
      // 120 wide. At 256 the photo's 256 by 192 becomes 192 wide.
      EXPECT_EQ(t->w(), turned ? (side == 160 ? 120 : 192) : int(side));
      EXPECT_TRUE(near(t->at(c.x, c.y), kRed));
      EXPECT_TRUE(near(t->at(1 - c.x, 1 - c.y), kBlue));
    }
}

TEST(Thumbnail, DamagedPhotoShownFromWhatDecodes) {
  const Buf photo = save(quadrants(1200, 900).get(), "jpeg");
  Buf cut(photo.begin(), photo.begin() + photo.size() / 2);
  Buf holed = photo;
  // Blanks 4 KiB three quarters of the way in, while the top-left, decoded first, stays intact.
  std::fill(holed.begin() + holed.size() * 3 / 4, holed.begin() + holed.size() * 3 / 4 + 4096, 0);
  Buf png_cut = save(quadrants(600, 400).get(), "png");
  png_cut.resize(png_cut.size() / 2);
  for (const Buf& b : {cut, holed, png_cut}) {
    auto t = thumb(b);
    ASSERT_TRUE(t);
    // Damaged photos still get the full-size tile; only the part that fails to decode is lost.
    EXPECT_EQ(t->w(), 256);
    EXPECT_TRUE(near(t->at(0.1, 0.1), kRed));
  }
  Buf headless = photo;
  // Zeros from byte 2 to 600 leave the start marker but wipe the headers after it.
  std::fill(headless.begin() + 2, headless.begin() + 600, 0);
  Buf png_headless = png_cut;
  // Only the 8-byte PNG signature survives.
  std::fill(png_headless.begin() + 8, png_headless.end(), 0);
  // Also refused: a bare start marker with one stray byte, and 300 bytes of 0x42 with no known
  // header.
  const Buf undecodable[] = {headless, png_headless, Buf{0xFF, 0xD8, 0xFF}, Buf(300, 0x42)};
  for (size_t i = 0; i < std::size(undecodable); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(make_thumbnail(undecodable[i], 256));
  }
}

TEST(Thumbnail, HostileSizesRefusedBeforeDecoding) {
  // A real picture's header claiming a size no camera makes.
  Buf jpeg = save(solid(16, 16, kRed).get(), "jpeg");
  // Searches for the frame header. Its bytes 5 to 8 hold height and width, big-endian, after the
  // 2-byte length and 1-byte precision.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // 0xFF10 is 65,296.
      jpeg[i + 5] = jpeg[i + 7] = 0xFF;  // 65,296 by 65,296
      jpeg[i + 6] = jpeg[i + 8] = 0x10;
      break;
    }
  Buf png = save(solid(16, 16, kRed).get(), "png");
  // IHDR width sits at 16 and height at 20, both big-endian. Setting their second byte turns 16
  // into 0x00010010, which is 65,552.
  png[16 + 1] = png[20 + 1] = 0x01;  // 65,552 by 65,552, with the header's checksum to match
  // The CRC covers the chunk type and data, 17 bytes from offset 12, and is stored big-endian at
  // 29.
  const uLong crc = crc32(0, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
  for (const Buf& b : {jpeg, png}) EXPECT_FALSE(make_thumbnail(b, 256));
}

TEST(Thumbnail, ExifReadsItsPlaceAndSurvivesDamage) {
  const Buf photo = save(solid(64, 48, kRed).get(), "jpeg");
  const Buf small = save(solid(16, 12, kGreen).get(), "jpeg");
  const Buf good = with_exif(photo, 6, small);
  const JpegExif e = read_jpeg_exif(good);
  EXPECT_EQ(e.orientation, 6);
  ASSERT_EQ(e.thumbnail_length, small.size());
  // thumbnail_offset is measured from the start of the whole file, not from the TIFF header.
  EXPECT_TRUE(std::equal(small.begin(), small.end(), good.begin() + e.thumbnail_offset));
  // Every cut of the block reads as something within the bytes given, never past them.
  for (size_t n = 0; n < 120; ++n) {
    const JpegExif c = read_jpeg_exif(Bytes(good.data(), n));
    EXPECT_LE(c.thumbnail_offset + c.thumbnail_length, n);
  }
}

TEST(Preview, ThumbnailOfARealPhotoAndNoneForEachRefusal) {
  const Buf photo = save(quadrants(1200, 900).get(), "jpeg");
  const uint64_t big = kMaxPreviewBytes;
  std::vector<uint8_t> image(big + 2 * 4096, 0x42);
  std::copy(photo.begin(), photo.end(), image.begin());
  std::fill(image.begin() + (big + 4096) / 4096 * 4096 - 4096, image.end(), uint8_t{0});
  // The largest multiple of 4096 not above big. For example, big = 10000 gives 14096 / 4096 * 4096
  // - 4096 = 8192.
  const uint64_t zeros_at = (big + 4096) / 4096 * 4096 - 4096;
  using test::file_at;
  auto b = test::build_scan({test::volume_of("FAT32", {
                                                          file_at({"PHOTO.JPG"}, photo.size()), file_at({"a.jpeg"}, big),
                                                          file_at({"not a photo.png"}, 100, 4096), file_at({"empty.jpg"}, 0),
                                                          file_at({"zeros.gif"}, 4096, zeros_at), file_at({"a.tif"}, photo.size()),
                                                          file_at({"over.jpg"}, big + 1),
                                                      })},
                            std::nullopt, image);
  const Scan& s = *b.scan;
  // a.jpeg is exactly kMaxPreviewBytes, starting with the photo and followed by 0x42 filler, and
  // is still previewed.
  for (uint32_t id : {0u, 1u}) {
    SCOPED_TRACE(s.files[id].name);
    auto url = preview_file(s, id);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->starts_with("data:image/jpeg;base64,/9j/"));
    // The preview is a small thumbnail, not the 1200 by 900 photo.
    EXPECT_LT(url->size(), 40'000u);
  }
  // Refused: 0x42 bytes named PNG, an empty file, all-zero bytes, a TIF name, one byte over the
  // limit, and an id with no file.
  for (uint32_t id : {2u, 3u, 4u, 5u, 6u, 99u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(preview_file(s, id), std::nullopt);
  }
}

}  // namespace
}  // namespace dm
