#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace dm::os
