#include <gtest/gtest.h>
#include <sys/stat.h>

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
  { std::ofstream(tmp) << "left by a crash"; }
  const uint8_t text[] = {'n', 'e', 'w'};
  ASSERT_TRUE(replace_file(path, tmp, text));
  EXPECT_EQ(test::slurp(path), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Whatever fails before the rename (the disk full as the text is written, a rename onto a
  // non-empty folder) leaves the old file untouched and no temporary file behind.
  auto folder = FolderHandle::open(dir.path());
  ASSERT_TRUE(folder);
  std::filesystem::create_directories(dir / "busy/inside");
  auto r = replace_file(dir / "busy", tmp, text);
  EXPECT_FALSE(r);
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_EQ(test::slurp(path), "new");
}

// Nothing at an output's name is ever followed: a link there (to a file, a folder or a device),
// a FIFO, a device or a folder is an error naming the path, and what a link points to stays
// as it was, byte for byte.
TEST(OutputFile, NothingAtAnOutputNameIsFollowed) {
  test::TempDir dir;
  const std::string victim = dir / "victim";
  { std::ofstream(victim) << "the user's own bytes"; }
  std::filesystem::create_directories(dir / "elsewhere");
  auto folder = FolderHandle::open(dir.path());
  ASSERT_TRUE(folder);
  auto make = [&](const std::string& name, const std::string& kind) {
    const std::string p = dir / name;
    if (kind == "link to a file") std::filesystem::create_symlink(victim, p);
    if (kind == "link to a folder") std::filesystem::create_symlink(dir / "elsewhere", p);
    if (kind == "link to a device") std::filesystem::create_symlink("/dev/null", p);
    if (kind == "dangling link") std::filesystem::create_symlink(dir / "nowhere", p);
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    }
    if (kind == "folder") std::filesystem::create_directories(p + "/inside");
  };
  const std::string kinds[] = {"link to a file", "link to a folder", "link to a device", "dangling link", "fifo", "folder"};
  int n = 0;
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    const std::string name = "out" + std::to_string(n++);
    make(name, kind);
    const uint8_t bytes[] = {'x'};
    auto image = folder->open_image(name);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().kind, IoKind::InvalidInput);
    EXPECT_TRUE(image.error().text().starts_with(dir / name + " is ")) << image.error().text();
    EXPECT_FALSE(folder->create_new(name, kPrivateFileMode));
    // A replaced file's temporary name that holds anything but a stale file of ours.
    auto replaced = folder->replace_file("real" + std::to_string(n), name, bytes, kPrivateFileMode);
    ASSERT_FALSE(replaced);
    EXPECT_TRUE(replaced.error().text().starts_with(dir / name + " is ")) << replaced.error().text();
    if (kind != "folder" && kind != "link to a folder") {
      auto sub = folder->folder(name, true);
      ASSERT_FALSE(sub);
      EXPECT_EQ(sub.error().kind, IoKind::InvalidInput);
      EXPECT_TRUE(sub.error().text().starts_with(dir / name + " is ")) << sub.error().text();
    } else if (kind == "link to a folder") {
      EXPECT_FALSE(folder->folder(name, true));
    }
    EXPECT_FALSE(folder->open_read(name));
  }
  EXPECT_EQ(test::slurp(victim), "the user's own bytes");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(OutputFile, FoldersAreWalkedAndMadeOneNameAtATime) {
  test::TempDir dir;
  auto made = FolderHandle::open_making(dir / "a/b/c");
  ASSERT_TRUE(made) << made.error().text();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  bool fresh = true;
  auto again = made->folder("d", true, &fresh);
  ASSERT_TRUE(again);
  EXPECT_TRUE(fresh);
  ASSERT_TRUE(made->folder("d", true, &fresh));
  EXPECT_FALSE(fresh);
  for (const char* bad : {"", ".", "..", "x/y"}) {
    EXPECT_FALSE(made->folder(bad, true)) << bad;
    EXPECT_FALSE(made->create_new(bad, kUserFileMode)) << bad;
  }
  // A link among the missing parts' would-be parents is followed only in the part the user
  // named; the parts made below it are made one by one.
  std::filesystem::create_symlink(dir / "a", dir / "link");
  auto through = FolderHandle::open_making(dir / "link/new/deeper");
  ASSERT_TRUE(through);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/new/deeper"));
  // A new image is for its owner alone; a new file of the user's follows the umask.
  auto image = through->open_image("disk.img");
  ASSERT_TRUE(image);
  EXPECT_EQ(std::filesystem::status(dir / "a/new/deeper/disk.img").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const mode_t old = ::umask(022);
  auto saved = through->create_new("photo.jpg", kUserFileMode);
  ::umask(old);
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::filesystem::status(dir / "a/new/deeper/photo.jpg").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
  EXPECT_FALSE(FolderHandle::open(""));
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
