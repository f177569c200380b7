#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/os/file.hpp"
#include "engine/os/job_files.hpp"
#include "engine/os/folder_handle.hpp"
#include "engine/os/output_file.hpp"
#include "engine/os/reserved_file.hpp"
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

// An image is the user's own file or nothing: another user's file at its name, or a file with
// a second name, is refused before a byte goes into it, and an own file is made 0600.
TEST(OutputFile, AnImageIsTheUsersOwnFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  test::TempDir dir;
  auto folder = FolderHandle::open(dir.path());
  ASSERT_TRUE(folder);
  const std::string other = dir / "other.img";
  { std::ofstream(other) << ""; }
  ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(other.c_str(), 0666), 0);
  const std::string shared = dir / "shared.img", twin = dir / "twin";
  { std::ofstream(shared) << "shared bytes"; }
  std::filesystem::create_hard_link(shared, twin);
  struct Case {
    std::string name, why;
  } cases[] = {
      {"other.img", other + " is not the user's own file: it belongs to another user"},
      {"shared.img", shared + " is not the user's own file: it has other names (hard links) that would be written through"},
  };
  for (const auto& c : cases) {
    auto f = folder->open_image(c.name);
    ASSERT_FALSE(f) << c.name;
    EXPECT_EQ(f.error().kind, IoKind::InvalidInput);
    EXPECT_EQ(f.error().text(), c.why);
  }
  EXPECT_EQ(std::filesystem::file_size(other), 0u);
  EXPECT_EQ(test::slurp(twin), "shared bytes");
  EXPECT_EQ(std::filesystem::status(other).permissions() & std::filesystem::perms::all, std::filesystem::perms(0666));

  const std::string mine = dir / "mine.img";
  { std::ofstream(mine) << ""; }
  ASSERT_EQ(::chmod(mine.c_str(), 0644), 0);
  ASSERT_TRUE(folder->open_image("mine.img"));
  EXPECT_EQ(std::filesystem::status(mine).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
  // The mapfile is only read and replaced by a rename, so a second name of it is no harm; another
  // user's mapfile would decide what the copy counts as done.
  { std::ofstream(dir / "mine.img.map") << "map"; }
  std::filesystem::create_hard_link(dir / "mine.img.map", dir / "backup.map");
  EXPECT_EQ(read_own_file(*folder, "mine.img.map", 100).value(), "map");
  ASSERT_EQ(::chown((dir / "mine.img.map").c_str(), 65534, 65534), 0);
  auto foreign = read_own_file(*folder, "mine.img.map", 100);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().text(), dir / "mine.img.map" + " is not the user's own file: it belongs to another user");
}

// The mapfile's next save always has room: its temporary file is held allocated ahead, the
// save writes into it and cuts it to the text, and what is still held at the end goes.
TEST(OutputFile, ReservedFileHoldsRoomForTheNextVersion) {
  test::TempDir dir;
  auto folder = FolderHandle::open(dir.path());
  ASSERT_TRUE(folder);
  const std::string tmp = dir / "x.map.tmp";
  { std::ofstream(tmp) << "left by a crash"; }
  {
    ReservedFile out(*folder, "x.map", "x.map.tmp", kPrivateFileMode);
    EXPECT_EQ(out.reserved(), 0u);
    ASSERT_TRUE(out.reserve(100, 50000));
    EXPECT_EQ(out.reserved(), 50000u);
    EXPECT_EQ(std::filesystem::file_size(tmp), 50000u);
    struct stat st {};
    ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
    EXPECT_GE(uint64_t(st.st_blocks) * 512, 50000u) << "the room is allocated, not a hole";
    ASSERT_TRUE(out.reserve(40000, 1)) << "enough is held already";
    EXPECT_EQ(out.reserved(), 50000u);
    const uint8_t text[] = {'n', 'e', 'w'};
    ASSERT_TRUE(out.replace(text));
    EXPECT_EQ(test::slurp(dir / "x.map"), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_EQ(out.reserved(), 0u);
    EXPECT_EQ(std::filesystem::status(dir / "x.map").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
    const uint8_t longer[] = {'l', 'o', 'n', 'g', 'e', 'r'};
    ASSERT_TRUE(out.replace(longer)) << "without a reservation, as a plain replace";
    EXPECT_EQ(test::slurp(dir / "x.map"), "longer");
    ASSERT_TRUE(out.reserve(10, 10));
    EXPECT_TRUE(std::filesystem::exists(tmp));
  }
  EXPECT_FALSE(std::filesystem::exists(tmp)) << "a reservation still held goes with the run";
  EXPECT_EQ(test::slurp(dir / "x.map"), "longer");

  // Anything but a regular file of the user's own at the temporary name is never removed.
  std::filesystem::create_symlink(dir / "x.map", tmp);
  ReservedFile linked(*folder, "x.map", "x.map.tmp", kPrivateFileMode);
  EXPECT_FALSE(linked.reserve(10, 10));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp));
  std::filesystem::remove(tmp);
  if (::geteuid() == 0) {
    { std::ofstream(tmp) << "theirs"; }
    ASSERT_EQ(::chown(tmp.c_str(), 65534, 65534), 0);
    const uint8_t text[] = {'x'};
    auto r = linked.replace(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), tmp + " is not the user's own file: it belongs to another user");
    EXPECT_EQ(test::slurp(tmp), "theirs");
    EXPECT_EQ(test::slurp(dir / "x.map"), "longer");
  }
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
