#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/os/file.hpp"
#include "engine/os/job_files.hpp"
#include "engine/os/output_file.hpp"
#include "test_support.hpp"

namespace dm::os {
namespace {

TEST(OutputFile, OpensWithoutTruncatingWritesInPlaceAndExtends) {
  test::TempDir dir;
  std::string path = dir / "image";
  { std::ofstream(path) << "0123456789"; }
  auto f = OutputFile::open_read_write(path);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->length().value(), 10u);  // a resumed image keeps its bytes
  const uint8_t ab[] = {'A', 'B'};
  EXPECT_EQ(f->pwrite_some(4, ab).value(), 2u);
  ASSERT_TRUE(f->set_length(16));
  ASSERT_TRUE(f->sync());
  EXPECT_EQ(test::slurp(path), std::string("0123AB6789") + std::string(6, '\0'));
  // Offsets and lengths past the largest file offset are refused, not wrapped.
  EXPECT_EQ(f->pwrite_some(uint64_t{1} << 63, ab).error().os_code, EFBIG);
  EXPECT_EQ(f->set_length(uint64_t{1} << 63).error().os_code, EFBIG);
  // Devices and folders are never opened for writing.
  auto d = OutputFile::open_read_write(dir.path());
  EXPECT_FALSE(d);
  auto n = OutputFile::open_read_write("/dev/null");
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().kind, IoKind::InvalidInput);
}

TEST(OutputFile, ReplaceFileSwapsContentsWhole) {
  test::TempDir dir;
  std::string path = dir / "x.map";
  std::string tmp = path + ".tmp";
  { std::ofstream(path) << "old old old old"; }
  const uint8_t text[] = {'n', 'e', 'w'};
  ASSERT_TRUE(replace_file(path, tmp, text));
  EXPECT_EQ(test::slurp(path), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp));
  // Whatever fails before the rename (the disk full as the text is written, a rename onto a
  // non-empty folder) leaves the old file untouched and no temporary file behind.
  std::filesystem::create_symlink("/dev/full", tmp);
  auto full = replace_file(path, tmp, text);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().kind, IoKind::StorageFull);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp)));
  std::filesystem::create_directories(dir / "busy/inside");
  auto r = replace_file(dir / "busy", tmp, text);
  EXPECT_FALSE(r);
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_EQ(test::slurp(path), "new");
}

// The small files the jobs read whole (the mapfile): a file over the limit is refused rather
// than cut, a missing one is "not found", and nothing but a regular file is read.
TEST(JobFiles, ReadWholeFileLimits) {
  test::TempDir dir;
  std::string path = dir / "x.map";
  { std::ofstream(path) << "0123456789"; }
  struct Case {
    std::string path;
    uint64_t max;
    std::optional<std::string> text;
    IoKind kind;
  } cases[] = {
      {path, 10, "0123456789", IoKind::Other},
      {path, 9, std::nullopt, IoKind::InvalidData},
      {dir / "missing.map", 10, std::nullopt, IoKind::NotFound},
      {dir.path(), 10, std::nullopt, IoKind::InvalidData},
  };
  for (const auto& c : cases) {
    auto r = read_whole_file(c.path, c.max);
    ASSERT_EQ(r.has_value(), c.text.has_value()) << c.path << " " << c.max;
    if (r) {
      EXPECT_EQ(*r, *c.text);
    } else {
      EXPECT_EQ(r.error().kind, c.kind) << c.path << " " << c.max;
    }
  }
  auto f = File::open_read_only(path);
  ASSERT_TRUE(f);
  std::vector<uint8_t> buf(4);
  EXPECT_EQ(f->pread_some(uint64_t{1} << 63, buf).value(), 0u) << "past the largest offset reads nothing";
}

// A file over the limit is refused by its length, before a byte of it is read: a sparse file
// of 64 GiB would otherwise cost its first GiB in memory, and minutes of reading.
TEST(JobFiles, ReadWholeFileRefusesAnOverlongFileByItsLength) {
  test::TempDir dir;
  const std::string small = dir / "small.map";
  { std::ofstream(small) << std::string(100, 'x'); }
  EXPECT_EQ(read_whole_file(small, 100).value(), std::string(100, 'x'));
  auto over = read_whole_file(small, 99);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, IoKind::InvalidData);

  const std::string huge = dir / "huge.map";
  { std::ofstream(huge) << "x"; }
  std::filesystem::resize_file(huge, 64ull << 30);
  auto refused = read_whole_file(huge, 1ull << 30);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, IoKind::InvalidData);
  EXPECT_EQ(read_whole_file(dir / "missing.map", 100).error().kind, IoKind::NotFound);
}

}  // namespace
}  // namespace dm::os
