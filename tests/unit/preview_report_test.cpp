// Photo previews as data: URLs, and the report files the page writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/scan/preview.hpp"
#include "app/scan/report_file.hpp"
#include "scan_support.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

using test::build_scan;
using test::file_at;
using test::volume_of;

TEST(Preview, Base64) {
  auto enc = [](std::string_view s) { return base64_encode(Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size())); };
  EXPECT_EQ(enc(""), "");
  EXPECT_EQ(enc("f"), "Zg==");
  EXPECT_EQ(enc("fo"), "Zm8=");
  EXPECT_EQ(enc("foo"), "Zm9v");
  EXPECT_EQ(enc("foobar"), "Zm9vYmFy");
  const uint8_t high[] = {0xFB, 0xFF, 0xBF};
  EXPECT_EQ(base64_encode(high), "+/+/");
}

TEST(Preview, ReadErrorGivesNone) {
  struct FailingReader final : EntryReader {
    IoStatus read_entry_data(const EntryData&, DataSink&) const override { return io_fail(IoKind::Other, "gone"); }
  };
  ScanVolume v = volume_of("FAT32", {file_at({"a.jpg"}, 10)});
  v.reader = std::make_shared<FailingReader>();
  auto b = build_scan({std::move(v)}, std::nullopt, std::vector<uint8_t>(4096, 1));
  EXPECT_EQ(preview_file(*b.scan, 0), std::nullopt);
}

TEST(ReportFile, BytesAndNames) {
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* text;
    const char* file;
    std::string bytes;
  } cases[] = {
      {"Lab report", "a\nb", "Lab report.txt", "\xEF\xBB\xBF" "a\r\nb"},
      {"empty", "", "empty.txt", "\xEF\xBB\xBF"},
      {"CON", "x\n", "_CON.txt", "\xEF\xBB\xBF" "x\r\n"},
      {"a/b:c", "x", "a_b_c.txt", "\xEF\xBB\xBF" "x"},
      {"", "x", "_.txt", "\xEF\xBB\xBF" "x"},
      // The same name again takes the next free one.
      {"..", "y", "_ (2).txt", "\xEF\xBB\xBF" "y"},
      // A lone carriage return is a control character like any other.
      {"crlf", "a\r\nb", "crlf.txt", "\xEF\xBB\xBF" "a\xEF\xBF\xBD\r\nb"},
      // A file name from a damaged disk cannot reorder the line around it, nor hide in it.
      {"bidi", "photo\xE2\x80\xAEgpj.exe\n\xE2\x81\xA6x\xE2\x81\xA9\x1b[2J\x7f\xC2\x85\tend",
       "bidi.txt", "\xEF\xBB\xBF" "photo\xEF\xBF\xBDgpj.exe\r\n\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD[2J\xEF\xBF\xBD\xEF\xBF\xBD\tend"},
      // The direction marks (U+200E, U+200F, U+061C) move neutral characters across the name.
      {"marks", "a\xE2\x80\x8E.b\xE2\x80\x8F.c\xD8\x9C.d \xD8\x9B\xE2\x80\x8D\xE2\x80\x90", "marks.txt",
       "\xEF\xBB\xBF" "a\xEF\xBF\xBD.b\xEF\xBF\xBD.c\xEF\xBF\xBD.d \xD8\x9B\xE2\x80\x8D\xE2\x80\x90"},
      {"kept", "caf\xC3\xA9 \xE2\x80\x8B \xE2\x80\xA9", "kept.txt", "\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x80\x8B \xE2\x80\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = write_report_file(dir.path(), c.name, c.text);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, dir / c.file);
    EXPECT_EQ(test::slurp(*path), c.bytes);
  }
  // The user's file of the same name keeps its bytes: the report takes " (2)", " (3)"; a
  // trailing separator is not doubled.
  { std::ofstream(dir / "notes.txt") << "the user's notes"; }
  for (const char* file : {"notes (2).txt", "notes (3).txt"}) {
    auto again = write_report_file(dir.path() + "/", "notes", "new");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, dir / file);
    EXPECT_EQ(test::slurp(*again), "\xEF\xBB\xBFnew");
  }
  EXPECT_EQ(test::slurp(dir / "notes.txt"), "the user's notes");
  EXPECT_EQ(test::slurp(dir / "Lab report.txt"), "\xEF\xBB\xBF" "a\r\nb");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 13);
  const std::string again = dir / "notes (3).txt";
  // Written whole through a rename: the user's umask decides who may read it.
  EXPECT_EQ(std::filesystem::status(again).permissions() & std::filesystem::perms::owner_all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The report's destination must be an existing folder, and nothing at the report's name is
// ever followed or replaced: each refusal names what was wrong, a link, folder or FIFO at the
// name leaves the report the next free name, and what a link points to keeps its bytes.
TEST(ReportFile, RefusedDestinationsAndNames) {
  test::TempDir dir;
  const std::string victim = dir / "victim";
  { std::ofstream(victim) << "the user's own bytes"; }
  std::filesystem::create_symlink(victim, dir / "linked.txt");
  std::filesystem::create_directories(dir / "folder.txt");
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  struct Case {
    std::string dest, name;
    CommandError error;
  } cases[] = {
      {"", "report", {codes::invalid, "no folder was given for the report"}},
      {"/dev", "null", {codes::invalid, "/dev is not a folder for files"}},
      {"//dev/shm", "x", {codes::invalid, "//dev/shm is not a folder for files"}},
      {victim, "report", {codes::invalid, victim + " is not a folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest + " " + c.name);
    auto r = write_report_file(c.dest, c.name, "text");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
  for (const char* name : {"linked", "folder", "fifo"}) {
    SCOPED_TRACE(name);
    auto r = write_report_file(dir.path(), name, "text");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, dir / (std::string(name) + " (2).txt"));
  }
  EXPECT_EQ(test::slurp(victim), "the user's own bytes");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.txt"));
  EXPECT_FALSE(std::filesystem::exists("/dev/null.txt"));
  // Only the files made here: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 7);
}

TEST(ReportFile, MissingFolderIsDeviceLostAndWritesNothing) {
  test::TempDir dir;
  auto r = write_report_file(dir / "missing", "report", "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, codes::device_lost);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace dm
