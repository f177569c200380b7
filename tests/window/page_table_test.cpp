/*
 * Checks the table of page files built into the program and the file dialog's extension patterns.
 * Each table entry holds a path, a MIME type, a Brotli stream and the size it should decompress
 * to. Every file under the page folder must be found by its path and decompress to the same bytes.
 * Lookups must be exact, and a stream that is cut short or does not match its recorded size must
 * be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/window/file_dialog.hpp"
#include "app/window/page_table.hpp"

namespace dm::window {
namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageTable, EveryFileOfThePageComesBackByteForByte) {
  const std::filesystem::path root = DM_TEST_PAGE_DIR;
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    // The key is the path below the root with forward slashes and a leading slash:
    // root/assets/app.js gives "/assets/app.js".
    const std::string key = "/" + entry.path().lexically_relative(root).generic_string();
    SCOPED_TRACE(key);
    const PageFile* file = find_page_file(key);
    ASSERT_NE(file, nullptr);
    const auto bytes = decompress(*file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, slurp(entry.path()));
    // The stream may be at most 15 bytes longer than the file it holds.
    EXPECT_LT(file->brotli.size(), file->size + 16);
  }
  // Equal counts show the table has no entries beyond the folder's files.
  EXPECT_EQ(count, page_files().size());
}

TEST(PageTable, PathsAndTypes) {
  ASSERT_NE(find_page_file("/"), nullptr);
  EXPECT_EQ(find_page_file("/")->path, "/index.html");
  EXPECT_EQ(find_page_file("/index.html")->mime, "text/html");
  // No trailing slash, missing slash, other case, near name or empty key matches.
  for (const char* missing : {"index.html", "/index.htm", "/INDEX.HTML", "/assets/", "", "/index.html/"})
    EXPECT_EQ(find_page_file(missing), nullptr) << missing;
  for (const auto& f : page_files()) {
    if (f.path.ends_with(".js")) {
      EXPECT_EQ(f.mime, "text/javascript") << f.path;
    } else if (f.path.ends_with(".css")) {
      EXPECT_EQ(f.mime, "text/css") << f.path;
    } else if (f.path.ends_with(".png")) {
      EXPECT_EQ(f.mime, "image/png") << f.path;
    }
  }
}

TEST(PageTable, ADamagedStreamIsNotServed) {
  const PageFile& good = *find_page_file("/index.html");
  PageFile cut = good;
  cut.brotli = good.brotli.substr(0, good.brotli.size() / 2);
  EXPECT_FALSE(decompress(cut));
  PageFile longer = good;
  longer.size = good.size - 1;  // the stream holds one byte more than recorded
  EXPECT_FALSE(decompress(longer));
  PageFile shorter = good;
  // One byte more than the stream yields must fail too.
  shorter.size = good.size + 1;
  EXPECT_FALSE(decompress(shorter));
}

TEST(FileDialog, ExtensionPatterns) {
  // Each letter becomes a bracketed pair of both cases, and digits stay as they are. `*`, `[` and
  // `]` inside an extension are bracketed so they match literally, while a bare "*" stays a
  // wildcard.
  const std::pair<const char*, const char*> cases[] = {
      {"*", "*"},
      {"img", "*.[iI][mM][gG]"},
      {"001", "*.001"},
      {"E01", "*.[eE]01"},
      {"a*b", "*.[aA][*][bB]"},
      {"x[1]", "*.[xX][[]1[]]"},
  };
  for (const auto& [extension, pattern] : cases) EXPECT_EQ(extension_pattern(extension), pattern) << extension;
}

}  // namespace
}  // namespace dm::window
