/*
 * Checks the carving end-finder one file family at a time. Each test builds a file with the carve
 * fixtures, places it at offset 512 of an in-memory image with filler after it, and then compares
 * the CarveHit that find_carved_end returns (extension, offset, length, completeness) or checks
 * that no hit is returned. match_signature is tested separately, for which first bytes pick which
 * family. Passing a trailing length of 0 cuts the image off right after a file, so a file that
 * claims to run past the image's end must be refused.
 */
#include <gtest/gtest.h>

#include "carve_fixtures.hpp"
#include "engine/carve/find_carved_end.hpp"

namespace dm {
namespace {

using test::Bin;

// The file at offset 512 of an image, with filler after it; the end-finder's verdict.
std::optional<CarveHit> carve(const std::vector<uint8_t>& file, CarveKind kind, size_t trailing = 4096,
                              uint8_t filler = 0x11) {
  // 512 bytes of filler come before the file, so every hit must report offset 512.
  std::vector<uint8_t> img(512, filler);
  img.insert(img.end(), file.begin(), file.end());
  img.insert(img.end(), trailing, filler);
  MemorySource src(std::move(img));
  CarveReader reader(src);
  return find_carved_end(reader, kind, 512);
}

// complete defaults to 1; only a damaged JPEG that is kept expects 0.
void expect_hit(const std::optional<CarveHit>& hit, std::string_view ext, uint64_t len, uint8_t complete = 1) {
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->ext, ext);
  EXPECT_EQ(hit->offset, 512u);
  EXPECT_EQ(hit->len, len);
  EXPECT_EQ(hit->complete, complete);
}

TEST(CarveSignature, EachFamilyByItsFirstBytesAndAtMostOne) {
  struct Case {
    std::vector<uint8_t> head;
    std::optional<CarveKind> kind;
  };
  auto pad = [](Bin b) {
    b.fill(16);
    return b.b;
  };
  std::vector<Case> cases = {
      {pad(Bin().bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})), CarveKind::Png},
      {pad(Bin().raw("%PDF-1.7")), CarveKind::Pdf},
      {pad(Bin().raw("BM")), CarveKind::Bmp},
      {pad(Bin().raw("GIF89a")), CarveKind::Gif},
      {pad(Bin().raw("GIF87a")), CarveKind::Gif},
      {pad(Bin().raw("GIF88a")), std::nullopt},
      {pad(Bin().bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})), CarveKind::Ole},
      {pad(Bin().bytes({0xFF, 0xD8, 0xFF, 0xE1})), CarveKind::Jpeg},
      {pad(Bin().bytes({0xFF, 0xD8, 0xFF, 0xBF})), std::nullopt},
      {pad(Bin().bytes({0xFF, 0xD8, 0xFF, 0xFF})), std::nullopt},
      {pad(Bin().raw("PK\x03\x04")), CarveKind::Zip},
      {pad(Bin().raw("PK\x05\x06")), std::nullopt},
      {pad(Bin().bytes({0, 0, 0, 0x20}).raw("ftypisom")), CarveKind::IsoMedia},
      // A family of the first seven wins over "ftyp" in bytes 4 to 7.
      {pad(Bin().raw("BM").fill(2).raw("ftyp")), CarveKind::Bmp},
      {pad(Bin().bytes({0x1A, 0x45, 0xDF, 0xA3})), CarveKind::Ebml},
      {pad(Bin().raw("RIFF")), CarveKind::Riff},
      {pad(Bin().raw("hello")), std::nullopt},
  };
  // Printing the first byte tells a failing case apart from the others.
  for (const auto& c : cases) EXPECT_EQ(match_signature(c.head), c.kind) << c.head[0];
  // Fewer than 16 bytes are never tested.
  EXPECT_EQ(match_signature(Bin().raw("%PDF-1.4").b), std::nullopt);
}

TEST(CarveJpeg, MarkersStuffingAndRestartsUpToTheEndOfImage) {
  auto data = test::entropy(3000);
  data[100] = 0xFF, data[101] = 0x00;  // stuffing
  data[200] = 0xFF, data[201] = 0xD3;  // restart marker
  data[300] = 0xFF, data[301] = 0xFF, data[302] = 0x00;  // fill before stuffing
  auto j = test::jpeg(data);
  // The entropy bytes hold no FF, so only the three inserted pairs look like markers. Each must be
  // passed over for the hit to reach EOI and cover the whole file.
  expect_hit(carve(j, CarveKind::Jpeg), "jpg", j.size());
}

TEST(CarveJpeg, ProgressiveScansWithTablesBetweenThem) {
  Bin j;
  j.add(test::jpeg(test::entropy(500), false));
  j.bytes({0xFF, 0xC4}).be16(20).fill(18, 1);  // a Huffman table between scans
  j.bytes({0xFF, 0xDA}).be16(8).fill(6, 1).add(test::entropy(400, 9)).bytes({0xFF, 0xD9});
  // The hit spans both scans and the table between them, up to the final EOI.
  expect_hit(carve(j.b, CarveKind::Jpeg), "jpg", j.size());
}

TEST(CarveJpeg, DamagedEntropyDataKeepsALongEnoughStartOnly) {
  // The damage is placed on either side of 8192 bytes into the scan data.
  for (size_t at : {10000u, 5000u}) {
    auto data = test::entropy(20000);
    data[at] = 0xFF, data[at + 1] = 0x37;
    auto j = test::jpeg(data);
    auto hit = carve(j, CarveKind::Jpeg);
    // This is where the scan data starts in the file: the file size minus the 2-byte EOI and the
    // data.
    const size_t scan_start = j.size() - 2 - data.size();
    // Past the line, the start up to the bad marker is kept and marked incomplete; before it, no
    // file is returned.
    if (at >= 8192) expect_hit(hit, "jpg", scan_start + at, 0);
    else EXPECT_FALSE(hit) << at;
  }
}

TEST(CarveJpeg, NoFrameOrNoEndOrBadMarkerIsNoFile) {
  EXPECT_FALSE(carve(test::jpeg(test::entropy(300), true, true), CarveKind::Jpeg));
  // Without an end of image the walk runs into the image's end.
  EXPECT_FALSE(carve(test::jpeg(test::entropy(300), false), CarveKind::Jpeg, 0));
  // The frame marker starts at byte 20: two bytes of SOI and eighteen of APP0 come before it.
  auto j = test::jpeg(test::entropy(300));
  j[2 + 18] = 0x12;  // the frame marker's FF replaced
  EXPECT_FALSE(carve(j, CarveKind::Jpeg));
}

TEST(CarvePng, ChunksUpToIendAndTheirRules) {
  auto p = test::png();
  expect_hit(carve(p, CarveKind::Png), "png", p.size());
  // IHDR's length field is bytes 8 to 11, so byte 11 is its low byte.
  auto not_ihdr = p;
  not_ihdr[11] = 12;  // IHDR of length 12
  EXPECT_FALSE(carve(not_ihdr, CarveKind::Png));
  // IDAT starts at 8 + 25, after the signature and IHDR's length, type, 13 data bytes and CRC; + 5
  // is the second letter of its type.
  auto digit = p;
  digit[8 + 25 + 5] = '4';  // IDAT -> I4AT
  EXPECT_FALSE(carve(digit, CarveKind::Png));
  // Dropping the last 12 bytes removes IEND's length, type and CRC.
  EXPECT_FALSE(carve(std::vector<uint8_t>(p.begin(), p.end() - 12), CarveKind::Png, 0));  // no IEND
}

std::vector<uint8_t> gif(int images, bool global_table) {
  Bin g;
  // The header's flag byte asks for a global colour table of four 3-byte entries, the 12 bytes
  // filled next.
  g.raw("GIF89a").le16(10).le16(10).bytes({uint8_t(global_table ? 0x81 : 0), 0, 0});
  if (global_table) g.fill(12, 0x33);
  g.bytes({0x21, 0xF9, 4, 1, 2, 3, 4, 0});  // graphic control extension
  for (int i = 0; i < images; ++i) {
    g.bytes({0x2C}).le16(0).le16(0).le16(10).le16(10).bytes({0x80}).fill(6, 0x44);  // local table
    // The sub-blocks hold bytes that look like an extension introducer and a trailer, so the walk
    // must go by the sub-block lengths to reach the real trailer.
    g.bytes({2, 3, 0x21, 0x3B, 7, 2, 1, 2, 0});  // code size, two sub-blocks with ! and ; inside
  }
  g.bytes({0x3B});
  return g.b;
}

TEST(CarveGif, BlocksAndSubBlocksToTheTrailer) {
  auto g = gif(2, true);
  expect_hit(carve(g, CarveKind::Gif), "gif", g.size());
  EXPECT_FALSE(carve(gif(0, false), CarveKind::Gif));  // a header and a trailer only
  auto zero_width = gif(1, false);
  // Bytes 6 and 7 are the screen width.
  zero_width[6] = zero_width[7] = 0;
  EXPECT_FALSE(carve(zero_width, CarveKind::Gif));
}

std::vector<uint8_t> bmp(uint32_t file_size, uint32_t reserved = 0, uint16_t bpp = 24) {
  Bin b;
  b.raw("BM").le32(file_size).le32(reserved).le32(54);
  // Width 3 and height -3, one plane, bpp bits per pixel, no compression, and 20 zero bytes to end
  // the 40-byte header.
  b.le32(40).le32(3).le32(uint32_t(-3)).le16(1).le16(bpp).le32(0).fill(20);
  b.fill(file_size > b.size() ? file_size - b.size() : 0, 0x55);
  return b.b;
}

TEST(CarveBmp, HeaderRulesAndPixelDataSize) {
  // 3 x 3 pixels of 24 bits: rows of 12 bytes, 36 bytes after the 54-byte headers.
  expect_hit(carve(bmp(90), CarveKind::Bmp), "bmp", 90);
  // A stated size one byte short of headers plus pixels is refused.
  EXPECT_FALSE(carve(bmp(89), CarveKind::Bmp));
  // Any non-zero reserved field is refused, as is a bit depth of 7.
  EXPECT_FALSE(carve(bmp(90, 1), CarveKind::Bmp));
  EXPECT_FALSE(carve(bmp(90, 0, 7), CarveKind::Bmp));
  // Stated size beyond the image: nothing is read from it, no file.
  auto big = bmp(90);
  // These bytes are the stated size, written little-endian.
  big[2] = 0, big[3] = 0, big[4] = 0x10;  // 1 MiB
  EXPECT_FALSE(carve(big, CarveKind::Bmp, 0));
}

TEST(CarvePdf, IncrementalUpdatesEndAfterTheLastEof) {
  std::string two = test::pdf_body() + test::pdf_update() + test::pdf_update();
  // Spaces as filler keep any stray byte from looking like a signature; the hit ends after the
  // last update's "%%EOF\r\n".
  auto hit = carve(Bin().raw(two).b, CarveKind::Pdf, 600, ' ');
  expect_hit(hit, "pdf", two.size());
  std::string one = test::pdf_body();
  expect_hit(carve(Bin().raw(one).b, CarveKind::Pdf), "pdf", one.size());
  // A version 3.0 header is refused, and so is a body with no %%EOF.
  EXPECT_FALSE(carve(Bin().raw("%PDF-3.0\n%%EOF\n").b, CarveKind::Pdf));
  EXPECT_FALSE(carve(Bin().raw("%PDF-1.4\nno end\n").b, CarveKind::Pdf));
}

TEST(CarvePdf, AnotherFileBetweenTwoEofsEndsThisOne) {
  std::string body = test::pdf_body();
  Bin img;
  // The padding places the next file on a 512-byte boundary of the image: the 50-byte body gives
  // (512 + 50) % 512 = 50, so 462 spaces follow and the JPEG starts at image offset 1024.
  img.raw(body).fill((512 - (512 + body.size()) % 512) % 512, ' ');  // to the next sector of the image
  img.add(test::jpeg(test::entropy(100))).fill(700, ' ').raw(test::pdf_update());
  // The JPEG on a sector boundary ends the PDF at its body, though a later %%EOF follows.
  expect_hit(carve(img.b, CarveKind::Pdf), "pdf", body.size());
}

TEST(CarvePdf, UpdatesFarAwayOrAcrossSearchSegmentsStillCount) {
  const std::string body = test::pdf_body();
  const std::string update = test::pdf_update();
  // The update's %%EOF at several distances: across, at and just before a 64 KiB step of the search.
  const size_t k = update.find("%%EOF");
  // Each gap is reduced by k, the offset of %%EOF within the update, so that it is the %%EOF, not
  // the update's start, that lands near the 64 KiB mark.
  for (size_t gap : std::vector<size_t>{100000, 65536 - 2 - k, 65536 - k, 65536 - 5 - k}) {
    Bin f;
    f.raw(body).fill(gap, ' ').raw(update);
    expect_hit(carve(f.b, CarveKind::Pdf, 600, ' '), "pdf", f.size());
  }
  // A file starting on a sector 100 KB on ends the search there, before a later %%EOF.
  Bin g;
  // The fill puts the PNG on a sector: (512 + 50 + 100000) % 512 = 210, so 99790 spaces follow and
  // the PNG starts at image offset 100352, which is 196 × 512.
  g.raw(body).fill(100000 - (512 + body.size() + 100000) % 512, ' ').add(test::png()).fill(300000, ' ').raw(update);
  expect_hit(carve(g.b, CarveKind::Pdf, 600, ' '), "pdf", body.size());
  // A signature whose first 16 bytes reach into the %%EOF is not another file.
  Bin h;
  h.raw(body).fill((512 - (512 + body.size()) % 512) % 512, ' ').raw("RIFF1234").raw(update.substr(update.find("%%EOF")));
  // The hit covers the RIFF bytes and the %%EOF after them, the whole of h.
  expect_hit(carve(h.b, CarveKind::Pdf, 600, ' '), "pdf", h.size());
}

TEST(CarveZip, ExtensionsFromMimetypeAndFolderNames) {
  struct Case {
    std::vector<std::string> names;
    std::string mimetype;
    std::string ext;
  };
  std::vector<Case> cases = {
      {{"a.txt"}, "", "zip"},
      {{"word/document.xml"}, "", "docx"},
      {{"xl/workbook.xml", "word/document.xml"}, "", "docx"},
      {{"xl/workbook.xml"}, "", "xlsx"},
      {{"ppt/slides/1.xml"}, "", "pptx"},
      {{"content.xml"}, "application/vnd.oasis.opendocument.presentation", "odp"},
      {{"content.xml"}, "application/vnd.oasis.opendocument.spreadsheet", "ods"},
      {{"content.xml"}, "application/vnd.oasis.opendocument.text", "odt"},
      {{"content.xml"}, "application/vnd.oasis.opendocument.text-template", "odt"},
      {{"content.xml"}, "application/epub+zip", "epub"},
      {{"content.xml"}, "application/x-other", "zip"},
  };
  // When a mimetype entry is given it comes first, and it decides the extension before the folder
  // names; "word/" wins over "xl/" when both appear.
  for (const auto& c : cases) {
    Bin z;
    if (!c.mimetype.empty()) test::zip_local(z, "mimetype", Bin().raw(c.mimetype).b);
    for (auto& n : c.names) test::zip_local(z, n, std::vector<uint8_t>(30, 'y'));
    if (!c.mimetype.empty()) test::zip_central(z, "mimetype");
    for (auto& n : c.names) test::zip_central(z, n);
    // The end record carries a 4-byte comment, which the hit's length must include.
    test::zip_end(z, "note");
    expect_hit(carve(z.b, CarveKind::Zip), c.ext, z.size());
  }
}

TEST(CarveZip, DataDescriptorsZip64AndBrokenChains) {
  // Data holding "PK" and even a local header's signature before its descriptor.
  std::vector<uint8_t> data = Bin().raw("abcPK\x03\x04PKdefPK\x07\x08").fill(30, 'z').b;
  Bin z;
  test::zip_local(z, "a.bin", data, true);
  test::zip_local(z, "b.bin", std::vector<uint8_t>(5, 'q'));
  test::zip_central(z, "a.bin");
  test::zip_central(z, "b.bin");
  test::zip_end(z);
  // Both entries are followed to the central directory and end record, so the hit is the whole
  // archive.
  expect_hit(carve(z.b, CarveKind::Zip), "zip", z.size());

  Bin big;  // a ZIP64 local header whose size lies in the extra field
  // Version 45, both sizes 0xFFFFFFFF, a one-byte name and a 20-byte extra field.
  big.le32(0x04034B50).le16(45).le16(0).le16(0).le32(0).le32(0).le32(0xFFFFFFFF).le32(0xFFFFFFFF);
  big.le16(1).le16(20).raw("x").le16(1).le16(16).le64(7).le64(7).add(std::vector<uint8_t>(7, 'w'));
  test::zip_central(big, "x");
  // A ZIP64 end record and its locator come before the ordinary end record, and the hit must cover
  // them.
  big.le32(0x06064B50).le64(44).fill(44);
  big.le32(0x07064B50).fill(16);
  test::zip_end(big);
  expect_hit(carve(big.b, CarveKind::Zip), "zip", big.size());

  Bin broken;
  test::zip_local(broken, "a", std::vector<uint8_t>(10, 'a'));
  broken.raw("junk");
  // A local entry followed by anything other than a signature breaks the chain, so no file is
  // returned.
  EXPECT_FALSE(carve(broken.b, CarveKind::Zip));
  Bin no_descriptor;
  test::zip_local(no_descriptor, "a", std::vector<uint8_t>(10, 'a'));
  // Byte 6 is the low byte of the flags, and 8 says a descriptor follows the data.
  no_descriptor.b[6] = 8;  // sizes said to follow, but no descriptor does
  EXPECT_FALSE(carve(no_descriptor.b, CarveKind::Zip, 5000, 'n'));
}

TEST(CarveOle, StreamNamesChooseTheExtensionAndTheFatTheEnd) {
  struct Case {
    std::u16string name;
    std::optional<std::string> ext;
  };
  std::vector<Case> cases = {{u"WordDocument", "doc"}, {u"Workbook", "xls"}, {u"Book", "xls"},
                             {u"PowerPoint Document", "ppt"}, {u"VisioDocument", "vsd"},
                             {u"__substg1.0_0037001F", "msg"}, {u"Contents", std::nullopt}};
  for (const auto& c : cases) {
    // The file is 512 bytes of header, one FAT sector, one directory sector and three data
    // sectors.
    auto f = test::ole(c.name, 3);
    auto hit = carve(f, CarveKind::Ole);
    if (c.ext) expect_hit(hit, *c.ext, f.size());  // header + FAT + directory + 3 data sectors
    else EXPECT_FALSE(hit);
  }
}

TEST(CarveOle, SizesFromTheHeaderAreCheckedAgainstTheImage) {
  auto f = test::ole(u"WordDocument", 3);
  auto huge = f;
  huge[44] = 0, huge[45] = 0, huge[46] = 1;  // 65,536 FAT sectors: 32 MiB in a 7 KiB image
  EXPECT_FALSE(carve(huge, CarveKind::Ole));
  auto shift = f;
  // The field at 30, set to 9 by the fixture, is changed to 10.
  shift[30] = 10;
  EXPECT_FALSE(carve(shift, CarveKind::Ole));
  // The file cut short: its end lies past the image.
  EXPECT_FALSE(carve(std::vector<uint8_t>(f.begin(), f.end() - 512), CarveKind::Ole, 0));
}

TEST(CarveIsoMedia, BrandsAndTheBoxesTheyNeed) {
  struct Case {
    std::string brand;
    std::vector<std::string_view> boxes;
    std::optional<std::string> ext;
  };
  // A brand outside the known list is taken as mp4 when moov and mdat are both present. heic needs
  // a meta box, so moov is not enough for it, and a brand holding '#' is refused.
  std::vector<Case> cases = {
      {"isom", {"moov", "mdat"}, "mp4"},
      {"abcd", {"free", "moov", "mdat"}, "mp4"},
      {"abcd", {"mdat"}, std::nullopt},
      {"qt  ", {"wide", "mdat", "moov"}, "mov"},
      {"M4A ", {"moov", "mdat"}, "m4a"},
      {"3gp5", {"moov", "mdat"}, "3gp"},
      {"3g2a", {"moov", "mdat"}, "3g2"},
      {"crx ", {"moov", "mdat", "uuid"}, "cr3"},
      {"heic", {"meta", "mdat"}, "heic"},
      {"heic", {"moov", "mdat"}, std::nullopt},
      {"avif", {"meta", "mdat"}, "avif"},
      {"ab#d", {"moov", "mdat"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto f = test::iso(c.brand, c.boxes);
    auto hit = carve(f, CarveKind::IsoMedia);
    if (c.ext) expect_hit(hit, *c.ext, f.size());
    else EXPECT_FALSE(hit) << c.brand;
  }
  // A 64-bit box size, and a box reaching past the image.
  Bin large;
  // Size 1 means a 64-bit size follows: 40 bytes, which are 16 of header and 24 of data.
  large.add(test::iso("isom", {"moov"})).be32(1).raw("mdat").be32(0).be32(40).fill(24, 1);
  expect_hit(carve(large.b, CarveKind::IsoMedia), "mp4", large.size());
  Bin past;
  // A box stating 1 MiB runs past the end of an image with only 100 bytes of filler.
  past.add(test::iso("isom", {"moov"})).be32(1 << 20).raw("mdat").fill(8);
  EXPECT_FALSE(carve(past.b, CarveKind::IsoMedia, 100));
}

TEST(CarveRiff, FormsAndExtendedAviParts) {
  auto wav = test::riff("WAVE", 100);
  expect_hit(carve(wav, CarveKind::Riff), "wav", wav.size());
  auto webp = test::riff("WEBP", 30);
  expect_hit(carve(webp, CarveKind::Riff), "webp", webp.size());
  Bin avi;
  // One AVI and two AVIX parts in a row make up a single avi hit covering all three.
  avi.add(test::riff("AVI ", 200)).add(test::riff("AVIX", 300)).add(test::riff("AVIX", 10));
  expect_hit(carve(avi.b, CarveKind::Riff), "avi", avi.size());
  // An unknown form such as CDXA is refused.
  EXPECT_FALSE(carve(test::riff("CDXA", 100), CarveKind::Riff));

  // Cut by one byte, the file's stated size runs past the image.
  EXPECT_FALSE(carve(std::vector<uint8_t>(wav.begin(), wav.end() - 1), CarveKind::Riff, 0));
}

TEST(CarveEbml, DocTypeAndSegmentSize) {
  auto webm = test::ebml("webm", 100);
  expect_hit(carve(webm, CarveKind::Ebml), "webm", webm.size());
  auto mkv = test::ebml("matroska", 100);
  expect_hit(carve(mkv, CarveKind::Ebml), "mkv", mkv.size());
  // A Segment of unknown size is refused, as is the doctype "webmx".
  EXPECT_FALSE(carve(test::ebml("matroska", 100, true), CarveKind::Ebml));
  EXPECT_FALSE(carve(test::ebml("webmx", 100), CarveKind::Ebml));

  // A Segment one byte short of its stated size reaches past the image's end.
  auto cut = test::ebml("webm", 5000);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(carve(cut, CarveKind::Ebml, 0));
}

}  // namespace
}  // namespace dm
