// The catalogue built from listings: folder rows and keys, files, kinds, deleted and carved
// marks, counts, the name order of the tree, the "check" events and the first selection.
#include <gtest/gtest.h>

#include "app/scan/folder_tree.hpp"
#include "engine/plan/unicode_lower.hpp"
#include "scan_support.hpp"

namespace dm {
namespace {

using test::build_scan;
using test::file_at;
using test::file_names;
using test::ListedFile;
using test::row_of;
using test::volume_of;

// Row 0 is the catalogue root with key "" and counts all 6 files, 10 + 1 + 100 + 5 + 7 + 1000 =
// 1123 bytes. Only the top folder named exactly DELETED marks files as deleted, and the file named
// DELETED at the volume root is not marked.
TEST(Catalogue, RowsKeysCountsAndDeletedMarks) {
  auto b = build_scan({volume_of("NTFS",
                                 {file_at({"Users", "Ana", "a.jpg"}, 10), file_at({"top.txt"}, 1),
                                  file_at({"DELETED", "Users", "gone.doc"}, 100), file_at({"deleted", "x.pdf"}, 5),
                                  file_at({"DELETED"}, 7)}),
                       volume_of("FAT16", {file_at({"Fotos", "b.png"}, 1000)})});
  const Scan& s = *b.scan;
  ASSERT_EQ(s.files.size(), 6u);
  EXPECT_EQ(s.folders[0].key, "");
  EXPECT_EQ(s.folders[0].count, 6u);
  EXPECT_EQ(s.folders[0].bytes, 1123u);
  const ScanFolder& v0 = s.folders[row_of(s, "0")];
  EXPECT_EQ(v0.name, "NTFS");
  EXPECT_EQ(v0.count, 5u);
  EXPECT_EQ(s.folders[row_of(s, "1")].name, "FAT16");
  EXPECT_EQ(s.folders[row_of(s, "1")].bytes, 1000u);
  const uint32_t ana = row_of(s, "0/Users/Ana");
  EXPECT_EQ(s.folders[ana].name, "Ana");
  EXPECT_EQ(file_names(s, s.folders[ana].files), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(s.folders[row_of(s, "0/DELETED/Users")].count, 1u);
  // Every row's parent is a lower row, and every key is indexed.
  for (size_t r = 1; r < s.folders.size(); ++r) {
    ASSERT_TRUE(s.folders[r].parent);
    EXPECT_LT(*s.folders[r].parent, r);
    EXPECT_EQ(row_of(s, s.folders[r].key), r);
  }
  // Finds the first file with the given name, or throws so the test fails.
  auto file = [&](std::string_view name) -> const ScanFile& {
    for (const ScanFile& f : s.files)
      if (f.name == name) return f;
    throw std::runtime_error("no file");
  };
  EXPECT_EQ(file("top.txt").folder, row_of(s, "0"));     // a volume's top folder is its root row
  EXPECT_EQ(file("gone.doc").deleted, 1);
  EXPECT_EQ(file("x.pdf").deleted, 0);     // another case is another folder
  EXPECT_EQ(file("DELETED").deleted, 0);   // a file at the root named like the folder
  EXPECT_EQ(file("a.jpg").kind, FileKind::Photo);
  EXPECT_EQ(file("gone.doc").kind, FileKind::Document);
  EXPECT_EQ(file("b.png").volume, 1u);
  // entry is the file's index within its own volume's listing.
  EXPECT_EQ(file("b.png").entry, 0u);
}

// In the carved volume, the CARVED top folder gets no row: its extension folders hang directly
// below the volume root "1". Carved files are marked carved and not deleted.
TEST(Catalogue, DeepSearchFoldersHangBelowTheVolumeRoot) {
  auto b = build_scan({volume_of("FAT32", {file_at({"a.txt"}, 1)}),
                       volume_of("carved", {file_at({"CARVED", "jpg", "f0000000123.jpg"}, 3),
                                            file_at({"CARVED", "pdf", "f0000000200.pdf"}, 3)})});
  const Scan& s = *b.scan;
  const uint32_t jpg = row_of(s, "1/jpg");
  EXPECT_EQ(s.folders[jpg].name, "jpg");
  EXPECT_EQ(*s.folders[jpg].parent, row_of(s, "1"));
  EXPECT_FALSE(s.folder_index.contains("1/CARVED"));
  const ScanFile& f = s.files[s.folders[jpg].files[0]];
  EXPECT_EQ(f.carved, 1);
  EXPECT_EQ(f.deleted, 0);
}

// The extension is the text after the last dot, lower-cased beyond ASCII as well. It is empty for
// a name with no dot, a name that starts or ends with the only dot, and a suffix of nine
// characters, while eight are kept. The kind comes from the extension alone, so gz is Other.
TEST(Catalogue, ExtensionsAndKinds) {
  struct Case {
    const char* name;
    const char* ext;
    FileKind kind;
  } cases[] = {
      {"archive.tar.gz", "gz", FileKind::Other},      {"photo.JPEG", "jpeg", FileKind::Photo},
      {".hidden", "", FileKind::Other},               {"ends.", "", FileKind::Other},
      {"nine.123456789", "", FileKind::Other},        {"eight.12345678", "12345678", FileKind::Other},
      {"clip.MKV", "mkv", FileKind::Video},           {"notes.md", "md", FileKind::Document},
      {"noext", "", FileKind::Other},                 {"Ünï.PNG", "png", FileKind::Photo},
      {"doc.ÄÖ", "äö", FileKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file_extension(c.name), c.ext);
    EXPECT_EQ(kind_of_extension(file_extension(c.name)), c.kind);
  }
}

// Names sort case-folded, so "a b" comes before "ab" and "B" after them, while the twins File and
// file, and Fotos and fotos, keep the order in which they were listed.
TEST(Catalogue, NamesSortCaseFoldedAndStable) {
  auto b = build_scan({volume_of("NTFS", {file_at({"ab"}, 1), file_at({"B"}, 1), file_at({"a"}, 1),
                                          file_at({"a b"}, 1), file_at({"Fotos", "x"}, 1),
                                          file_at({"fotos", "y"}, 1), file_at({"Zed", "z"}, 1),
                                          file_at({"alpha", "w"}, 1), file_at({"File"}, 1),
                                          file_at({"file"}, 1)})});
  const Scan& s = *b.scan;
  const ScanFolder& root = s.folders[row_of(s, "0")];
  EXPECT_EQ(file_names(s, root.files), (std::vector<std::string>{"a", "a b", "ab", "B", "File", "file"}));
  std::vector<std::string> children;
  for (uint32_t c : root.children) children.push_back(s.folders[c].name);
  // Case twins keep the order in which they were met.
  EXPECT_EQ(children, (std::vector<std::string>{"alpha", "Fotos", "fotos", "Zed"}));
}

// The expected order is the ids sorted, then stable-sorted by their lower-cased names, so twins
// that fold alike keep ascending id order. The names repeat every 4,999 indices and differ only in
// case within each pair, which makes many twins. checked must reach 40000 + 300 + 19700 = 60000,
// so every file is compared.
TEST(Catalogue, ALargeListingSortsAsASmallOneWould) {
  // Enough files for the sort to be shared among threads, in folders of unequal size, with
  // case twins and names in two-byte letters: every folder in the order one thread gives.
  std::vector<ListedFile> files;
  const char* folders[] = {"Big", "small", "Фото"};
  const size_t sizes[] = {40000, 300, 19700};
  for (size_t f = 0; f < 3; ++f)
    for (size_t i = sizes[f]; i-- > 0;) {
      std::string name = std::to_string(i % 4999) + (i % 3 ? " Снимок" : " снимок") + (i % 2 ? ".JPG" : ".jpg");
      files.push_back(file_at({folders[f], name}, 1));
    }
  auto b = build_scan({volume_of("NTFS", files)});
  const Scan& s = *b.scan;
  size_t checked = 0;
  for (const ScanFolder& folder : s.folders) {
    if (folder.files.empty()) continue;
    std::vector<uint32_t> expected = folder.files;
    std::sort(expected.begin(), expected.end());
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t x, uint32_t y) {
      return unicode_lower(s.files[x].name) < unicode_lower(s.files[y].name);
    });
    EXPECT_EQ(folder.files, expected) << folder.name;
    checked += folder.files.size();
  }
  EXPECT_EQ(checked, 60000u);
}

// collect_folder_files gathers a folder's own files before those of its child folders.
// folder_chain of the root is just row 0, which the trail leaves out. add_folder with an existing
// key returns that row and neither adds a row nor renames it.
TEST(Catalogue, TreeOperations) {
  auto b = build_scan({volume_of("NTFS", {file_at({"top"}, 1), file_at({"A", "a1"}, 1), file_at({"A", "B", "b1"}, 1),
                                          file_at({"A", "C", "c1"}, 1), file_at({"A", "a2"}, 1)})});
  Scan& s = *b.scan;
  const uint32_t a = row_of(s, "0/A");
  std::vector<uint32_t> ids;
  collect_folder_files(s, a, ids);
  EXPECT_EQ(file_names(s, ids), (std::vector<std::string>{"a1", "a2", "b1", "c1"}));
  EXPECT_EQ(folder_chain(s, 0), std::vector<uint32_t>{0});
  EXPECT_TRUE(trail_entries(s, folder_chain(s, 0)).empty());
  EXPECT_EQ(trail_entries(s, folder_chain(s, row_of(s, "0"))), (std::vector<TrailEntry>{{"0", "NTFS"}}));
  EXPECT_EQ(trail_entries(s, folder_chain(s, row_of(s, "0/A/B"))),
            (std::vector<TrailEntry>{{"0", "NTFS"}, {"0/A", "A"}, {"0/A/B", "B"}}));
  const size_t rows = s.folders.size();
  const size_t children = s.folders[0].children.size();
  EXPECT_EQ(add_folder(s, "0/A", "other name", 0), a);
  EXPECT_EQ(s.folders.size(), rows);
  EXPECT_EQ(s.folders[0].children.size(), children);
  EXPECT_EQ(s.folders[a].name, "A");
}

// The empty path is counted in the check total but makes no file. A build of no volumes still
// reports one event, 0 of 0, and has only the root row.
TEST(Catalogue, CheckEventsEndWithDoneEqualTotal) {
  auto b = build_scan({volume_of("NTFS", {file_at({"a"}, 1), file_at(Path{}, 0), file_at({"b"}, 1)})});
  ASSERT_FALSE(b.events.empty());
  EXPECT_EQ(b.events.back().stage, "check");
  EXPECT_EQ(b.events.back().done, 3u);  // the empty path counts in total, not as a file
  EXPECT_EQ(b.events.back().total, 3u);
  EXPECT_EQ(b.scan->files.size(), 2u);

  auto empty = build_scan({});
  ASSERT_EQ(empty.events.size(), 1u);
  EXPECT_EQ(empty.events[0].done, 0u);
  EXPECT_EQ(empty.events[0].total, 0u);
  EXPECT_EQ(empty.scan->folders.size(), 1u);
}

// When every file is carved, all are selected at first. Alongside another volume, carved and
// deleted files both start unselected, giving {1, 0, 0}.
TEST(Catalogue, FirstSelection) {
  auto carved_only = build_scan({volume_of("carved", {file_at({"C", "jpg", "f1.jpg"}, 1), file_at({"C", "png", "f2.png"}, 1)})});
  EXPECT_EQ(carved_only.scan->selection, (std::vector<uint8_t>{1, 1}));
  auto mixed = build_scan({volume_of("NTFS", {file_at({"a"}, 1), file_at({"DELETED", "b"}, 1)}),
                           volume_of("carved", {file_at({"C", "jpg", "f1.jpg"}, 1)})});
  EXPECT_EQ(mixed.scan->selection, (std::vector<uint8_t>{1, 0, 0}));
}

}  // namespace
}  // namespace dm
