#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/os/output_file.hpp"

namespace dm::os {
namespace {

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(OutputFile, OpensWithoutTruncatingWritesInPlaceAndExtends) {
  auto dir = std::filesystem::temp_directory_path() / ("dm-out-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "image").string();
  { std::ofstream(path) << "0123456789"; }
  auto f = OutputFile::open_read_write(path);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->length().value(), 10u);  // a resumed image keeps its bytes
  const uint8_t ab[] = {'A', 'B'};
  EXPECT_EQ(f->pwrite_some(4, ab).value(), 2u);
  ASSERT_TRUE(f->set_length(16));
  ASSERT_TRUE(f->sync());
  EXPECT_EQ(slurp(path), std::string("0123AB6789") + std::string(6, '\0'));
  // Devices and folders are never opened for writing.
  auto d = OutputFile::open_read_write(dir.string());
  EXPECT_FALSE(d);
  auto n = OutputFile::open_read_write("/dev/null");
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().kind, IoKind::InvalidInput);
  std::filesystem::remove_all(dir);
}

TEST(OutputFile, ReplaceFileSwapsContentsWhole) {
  auto dir = std::filesystem::temp_directory_path() / ("dm-rep-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "x.map").string();
  std::string tmp = path + ".tmp";
  { std::ofstream(path) << "old old old old"; }
  const uint8_t text[] = {'n', 'e', 'w'};
  ASSERT_TRUE(replace_file(path, tmp, text));
  EXPECT_EQ(slurp(path), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp));
  // A rename that cannot happen (the target is a non-empty folder) leaves the old file
  // untouched and the temporary file in place.
  std::filesystem::create_directories(dir / "busy" / "inside");
  auto r = replace_file((dir / "busy").string(), tmp, text);
  EXPECT_FALSE(r);
  EXPECT_TRUE(std::filesystem::exists(tmp));
  EXPECT_EQ(slurp(path), "new");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dm::os
