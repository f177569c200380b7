// Browsing, searching and selecting in a small catalogue, as the folder, select and
// selection commands do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/scan/catalogue_queries.hpp"
#include "app/scan/scan_json.hpp"
#include "app/scan/selection.hpp"
#include "scan_support.hpp"

namespace dm {
namespace {

using test::build_scan;
using test::file_at;
using test::volume_of;

// The listed file names in the order list_folder returns them.
std::vector<std::string> names(const FolderListing& l) {
  std::vector<std::string> v;
  for (const FileEntry& f : l.files) v.push_back(f.name);
  return v;
}

// Volume 0 (NTFS) has six files totalling 210 bytes, one of them under DELETED; volume 1 (FAT32)
// has one 70-byte file, so the catalogue holds 7 files and 280 bytes. Ids follow this order, so
// notes.txt is 3 and top.mp4 is 4.
std::shared_ptr<Scan> sample() {
  return build_scan({volume_of("NTFS", {file_at({"Users", "Ana", "photo.JPG"}, 10), file_at({"Users", "Ana", "cat.jpg"}, 20),
                                        file_at({"Users", "Ana", "my pic.png"}, 30), file_at({"Users", "notes.txt"}, 40),
                                        file_at({"top.mp4"}, 50), file_at({"DELETED", "old.jpg"}, 60)}),
                     volume_of("FAT32", {file_at({"a.doc"}, 70)})})
      .scan;
}

// An empty key lists the catalogue root, whose folders are the volume roots, keyed by volume
// index, and which has no files. FAT32, key "1", comes first because rows sort by name. The root
// counts 7 files, of which 6 are selected.
TEST(FolderListing, RootVolumeRootsAndTrails) {
  auto s = sample();
  FolderListing root = list_folder(*s, "", std::nullopt, "", 100);
  EXPECT_EQ(root.key, "");
  EXPECT_TRUE(root.trail.empty());
  // Volume roots are sorted by their names like every other row's children.
  ASSERT_EQ(root.folders.size(), 2u);
  EXPECT_EQ(root.folders[0].key, "1");
  EXPECT_EQ(root.folders[0].name, "FAT32");
  EXPECT_FALSE(root.folders[0].has_folders);
  EXPECT_EQ(root.folders[1].key, "0");
  EXPECT_EQ(root.folders[1].name, "NTFS");
  EXPECT_EQ(root.folders[1].count, 6u);
  EXPECT_EQ(root.folders[1].bytes, 210u);
  EXPECT_EQ(root.folders[1].selected, 5u);  // the deleted file is not selected at first
  EXPECT_TRUE(root.folders[1].has_folders);
  EXPECT_TRUE(root.files.empty());
  EXPECT_EQ(root.count, 7u);
  EXPECT_EQ(root.selected, 6u);

  // Files sort case-folded, so photo.JPG comes after cat.jpg. A file's folder is its path within
  // the volume, without the volume key.
  FolderListing ana = list_folder(*s, "0/Users/Ana", std::nullopt, "", 100);
  EXPECT_EQ(ana.key, "0/Users/Ana");
  EXPECT_EQ(ana.trail, (std::vector<TrailEntry>{{"0", "NTFS"}, {"0/Users", "Users"}, {"0/Users/Ana", "Ana"}}));
  EXPECT_EQ(names(ana), (std::vector<std::string>{"cat.jpg", "my pic.png", "photo.JPG"}));
  EXPECT_EQ(ana.files[0].folder, "Users/Ana");
  EXPECT_EQ(ana.files[0].ext, "jpg");
  EXPECT_EQ(ana.total, 3u);

  // At a volume root, only the files directly in it are listed, and both child folders, Users and
  // DELETED, come with them.
  FolderListing vol = list_folder(*s, "0", std::nullopt, "", 100);
  EXPECT_EQ(vol.trail, (std::vector<TrailEntry>{{"0", "NTFS"}}));
  EXPECT_EQ(names(vol), std::vector<std::string>{"top.mp4"});
  EXPECT_EQ(vol.files[0].folder, "");
  EXPECT_EQ(vol.folders.size(), 2u);

  // An unknown key falls back to the root listing, with an empty key and the two volume roots.
  FolderListing unknown = list_folder(*s, "0/Nope", std::nullopt, "", 100);
  EXPECT_EQ(unknown.key, "");
  EXPECT_TRUE(unknown.trail.empty());
  EXPECT_EQ(unknown.folders.size(), 2u);
}

// Searches reach files in every folder below the key, old.jpg under DELETED sorting first, and a
// search lists no child folders. Only whitespace at the ends of the query is trimmed, including
// the ideographic space, so "my pic" keeps its inner space. The "photo" kind with "c" keeps
// cat.jpg and my pic.png, since photo.JPG has no c. The limit-0 case still counts the five names
// with an "o": photo.JPG, notes.txt, top.mp4, old.jpg and a.doc.
TEST(FolderListing, SearchesAndKindFilters) {
  auto s = sample();
  struct Case {
    const char* what;
    const char* key;
    std::optional<std::string> kind;
    const char* query;
    uint64_t limit;
    std::vector<std::string> want;
    uint64_t total;
    size_t folders;
  } cases[] = {
      {"case-folded search below a volume root", "0", std::nullopt, "JPG", 100, {"old.jpg", "cat.jpg", "photo.JPG"}, 3, 0},
      {"query trimmed at both ends only", "0", std::nullopt, " \t my pic\u3000", 100, {"my pic.png"}, 1, 0},
      {"blank query is no search", "0", std::nullopt, "   ", 100, {"top.mp4"}, 1, 2},
      {"kind filter", "", std::string("photo"), "c", 100, {"cat.jpg", "my pic.png"}, 2, 0},
      {"kind filter without a search", "0", std::string("video"), "", 100, {"top.mp4"}, 1, 2},
      {"capitalised kind filters nothing", "0/Users/Ana", std::string("Photo"), "", 100,
       {"cat.jpg", "my pic.png", "photo.JPG"}, 3, 0},
      {"unknown kind filters nothing", "0", std::string("music"), "", 100, {"top.mp4"}, 1, 2},
      {"limit 0 keeps the total", "", std::nullopt, "o", 0, {}, 5, 0},
      {"limit cuts the page", "0", std::nullopt, "jpg", 2, {"old.jpg", "cat.jpg"}, 3, 0},
  };
  // SCOPED_TRACE labels each failure with its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderListing l = list_folder(*s, c.key, c.kind, c.query, c.limit);
    EXPECT_EQ(names(l), c.want);
    EXPECT_EQ(l.total, c.total);
    EXPECT_EQ(l.folders.size(), c.folders);
  }
}

// A search returns at most 1,000 files even when the limit allows 5,000, though total still counts
// all 1,500 matches. A plain listing is not capped.
TEST(FolderListing, SearchIsCappedAtOneThousandAndAPageIsNot) {
  std::vector<test::ListedFile> many;
  for (int i = 0; i < 1500; ++i) many.push_back(file_at({"f" + std::to_string(i) + ".txt"}, 1));
  auto s = build_scan({volume_of("FAT32", std::move(many))}).scan;
  FolderListing search = list_folder(*s, "0", std::nullopt, "TXT", 5000);
  EXPECT_EQ(search.files.size(), 1000u);
  EXPECT_EQ(search.total, 1500u);
  FolderListing page = list_folder(*s, "0", std::nullopt, "", 5000);
  EXPECT_EQ(page.files.size(), 1500u);
}

// A folder of photos, videos and documents mixed, with two child folders: what "Show more" pages
// through.
std::shared_ptr<Scan> mixed_folder(int n) {
  // The seven-entry cycle makes four in seven files photos and only index 1 mod 7 a video. The
  // zero-padded names sort in index order, and sizes 1 + i keep every file distinct.
  const char* exts[] = {".jpg", ".mp4", ".jpg", ".pdf", ".png", ".txt", ".jpg"};
  std::vector<test::ListedFile> files;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d%s", i, exts[i % 7]);
    files.push_back(file_at({"DCIM", name}, 1 + i));
  }
  files.push_back(file_at({"DCIM", "Sub", "inner.jpg"}, 1));
  files.push_back(file_at({"DCIM", "Zed", "x.jpg"}, 1));
  return build_scan({volume_of("FAT32", std::move(files))}).scan;
}

// The ids of the files, in listing order.
std::vector<uint32_t> ids(const std::vector<FileEntry>& files) {
  std::vector<uint32_t> v;
  for (const FileEntry& f : files) v.push_back(f.id);
  return v;
}

// For each kind, query and page size, the pages read from offset 0 upward, joined together, must
// give exactly the files of one call with an unlimited limit, in the same order.
TEST(FolderListing, PagesFromAnOffsetPutEndToEndMakeTheWholeListing) {
  auto s = mixed_folder(1500);
  struct Case {
    const char* what;
    std::optional<std::string> kind;
    const char* query;
    uint64_t page;
  };
  const Case cases[] = {
      {"pages of one file", std::nullopt, "", 1},
      {"pages of 7, the kinds' cycle", std::nullopt, "", 7},
      {"pages of 600, as the page asks", std::nullopt, "", 600},
      {"one page larger than the folder", std::nullopt, "", 5000},
      {"photos, pages of 600", std::string("photo"), "", 600},
      {"videos, pages of 13", std::string("video"), "", 13},
      {"search, pages of 300", std::nullopt, "f0", 300},
      {"search for photos, pages of 333", std::string("photo"), "F", 333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole listing in one call, as before pages: a search stops at its first 1,000.
    const FolderListing whole = list_folder(*s, "0/DCIM", c.kind, c.query, UINT64_MAX);
    const bool search = c.query[0] != '\0';
    // Only a search is capped, at kSearchCap; a plain listing returns every file it counts.
    ASSERT_EQ(whole.files.size(), search ? std::min<uint64_t>(whole.total, kSearchCap) : whole.total);
    std::vector<FileEntry> joined;
    // The loop ends at the first empty page, so a page past the end must come back empty, not as
    // an error.
    for (uint64_t start = 0;; start += c.page) {
      const FolderListing l = list_folder(*s, "0/DCIM", c.kind, c.query, c.page, start);
      EXPECT_EQ(l.start, start);
      EXPECT_EQ(l.total, whole.total);
      EXPECT_EQ(l.count, whole.count);
      EXPECT_EQ(l.trail, whole.trail);
      // The child folders come with the first page only.
      EXPECT_EQ(l.folders.size(), start == 0 && !search ? 2u : 0u);
      EXPECT_LE(l.files.size(), c.page);
      if (l.files.empty()) break;
      joined.insert(joined.end(), l.files.begin(), l.files.end());
    }
    EXPECT_EQ(ids(joined), ids(whole.files));
    ASSERT_EQ(joined.size(), whole.files.size());
    for (size_t i = 0; i < joined.size(); ++i) EXPECT_EQ(joined[i].name, whole.files[i].name);
  }
}

// A second photo page continues the first, starting above its last id, while the video listing
// read in pages of 100 from 0 holds only videos and matches one call for the whole kind.
TEST(FolderListing, AKindChangedBetweenPagesListsFromItsOwnStart) {
  // The page asks from the start again when the kind changes; the pages of the new kind then
  // put together make that kind's listing, with nothing of the old kind.
  auto s = mixed_folder(1000);
  const FolderListing first = list_folder(*s, "0/DCIM", std::string("photo"), "", 100, 0);
  const FolderListing second = list_folder(*s, "0/DCIM", std::string("photo"), "", 100, 100);
  ASSERT_EQ(second.files.size(), 100u);
  EXPECT_GT(second.files[0].id, first.files.back().id);
  std::vector<FileEntry> videos;
  for (uint64_t start = 0;; start += 100) {
    const FolderListing l = list_folder(*s, "0/DCIM", std::string("video"), "", 100, start);
    if (l.files.empty()) break;
    videos.insert(videos.end(), l.files.begin(), l.files.end());
  }
  const FolderListing all_videos = list_folder(*s, "0/DCIM", std::string("video"), "", 5000);
  EXPECT_EQ(ids(videos), ids(all_videos.files));
  EXPECT_EQ(videos.size(), 143u);  // 1,000 files, every seventh from the second a video
  for (const FileEntry& f : videos) EXPECT_EQ(f.kind, FileKind::Video) << f.name;
}

// Of 20 files, "f0001" matches F00010 to F00019, so searches total 10 and plain listings 20. An
// offset at or past the end gives no files but is still returned as start, as does UINT64_MAX.
// From offset 3, the search gives the last 7 of its 10 matches.
TEST(FolderListing, OffsetsAtAndPastTheEnd) {
  auto s = mixed_folder(20);
  struct Case {
    const char* what;
    const char* query;
    uint64_t limit;
    uint64_t start;
    size_t files;
  } cases[] = {
      {"the last file", "", 600, 19, 1},
      {"just past the end", "", 600, 20, 0},
      {"far past the end", "", 600, UINT64_MAX, 0},
      {"the largest limit from an offset", "", UINT64_MAX, 5, 15},
      {"limit 0 from an offset", "", 0, 5, 0},
      {"search from an offset", "f0001", 600, 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FolderListing l = list_folder(*s, "0/DCIM", std::nullopt, c.query, c.limit, c.start);
    EXPECT_EQ(l.files.size(), c.files);
    EXPECT_EQ(l.start, c.start);
    EXPECT_EQ(l.total, c.query[0] ? 10u : 20u);
  }
  // A search stops at its first 1,000 matches, whichever page reaches them.
  auto big = mixed_folder(1500);
  EXPECT_EQ(list_folder(*big, "0/DCIM", std::nullopt, "F", 600, 600).files.size(), 400u);
  EXPECT_TRUE(list_folder(*big, "0/DCIM", std::nullopt, "F", 600, 1000).files.empty());
  EXPECT_EQ(list_folder(*big, "0/DCIM", std::nullopt, "", 600, 1200).files.size(), 300u);
}

// Folding lower-cases letters beyond ASCII but keeps diacritics, so "ÜB" matches ÜBER.jpg and
// über.txt but not Uber.txt. An empty query matches any name, and normalize_query trims the
// characters around the word before lower-casing it.
TEST(FolderListing, SearchFoldsNamesBeyondAscii) {
  auto s = build_scan({volume_of("FAT32", {file_at({"ÜBER.jpg"}, 1), file_at({"über.txt"}, 1), file_at({"Uber.txt"}, 1),
                                           file_at({"\xE2\x84\xAA.txt"}, 1)})})  // KELVIN SIGN lower-cases to k
               .scan;
  EXPECT_EQ(names(list_folder(*s, "0", std::nullopt, "ÜB", 100)), (std::vector<std::string>{"ÜBER.jpg", "über.txt"}));
  EXPECT_EQ(names(list_folder(*s, "0", std::nullopt, "k.", 100)), std::vector<std::string>{"\xE2\x84\xAA.txt"});
  EXPECT_TRUE(name_matches(*s, "", 0));
  EXPECT_EQ(normalize_query("\xC2\xA0 Über \xE2\x80\xAF"), "über");
}

// The JSON key order is fixed. With limit 1, Users lists its one direct file, notes.txt, while
// selected and count, both 4, include Ana's three files.
TEST(FolderListing, JsonKeysInOrder) {
  auto s = sample();
  Json v = folder_listing_value(list_folder(*s, "0/Users", std::nullopt, "", 1));
  EXPECT_EQ(v.dump(),
            R"({"key":"0/Users","trail":[{"key":"0","name":"NTFS"},{"key":"0/Users","name":"Users"}],)"
            R"("folders":[{"key":"0/Users/Ana","name":"Ana","count":3,"bytes":60,"selected":3,"has_folders":false}],)"
            R"("files":[{"id":3,"name":"notes.txt","ext":"txt","folder":"Users","size":40,"mtime":0,"kind":"document",)"
            R"("state":"unchecked","deleted":false,"selected":true}],"total":1,"selected":4,"count":4,"start":0})");
}

// Selecting needs a stored scan: before store_analysis the call fails with no_scan, and
// store_analysis takes the token that begin_analysis returned. Every call changes the scan's
// selection and returns a summary of the whole selection. Selecting all takes all 7 files and 280
// bytes, the deleted one included. After clearing, "0/Users" selects its 4 files. The unknown key
// is ignored and id 4, top.mp4, is added, making 5; removing it again leaves the 4 files and 100
// bytes that selection_summary also reports.
TEST(Selection, ByFolderAndByIds) {
  auto s = sample();
  Shared shared;
  EXPECT_EQ(apply_selection(shared, std::nullopt, {}, true).error().code, codes::no_scan);
  const uint64_t t = shared.begin_analysis();
  shared.store_analysis(t, s);

  auto none = apply_selection(shared, std::string(""), {}, false);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, SelectionSummary{});
  auto all = apply_selection(shared, std::string(""), {}, true);
  EXPECT_EQ(all->files, 7u);
  EXPECT_EQ(all->bytes, 280u);
  EXPECT_EQ(all->unchecked, 7u);
  EXPECT_EQ(all->deleted, 1u);
  apply_selection(shared, std::string(""), {}, false);
  auto ana = apply_selection(shared, std::string("0/Users"), {}, true);
  EXPECT_EQ(ana->files, 4u);
  // An unknown key changes nothing; ids past the end are ignored.
  auto ids = apply_selection(shared, std::string("9/none"), {4, 99999}, true);
  EXPECT_EQ(ids->files, 5u);
  auto off = apply_selection(shared, std::nullopt, {4}, false);
  EXPECT_EQ(off->files, 4u);
  EXPECT_EQ(selection_summary(*s), *off);
  EXPECT_EQ(selection_summary_value(*off).dump(),
            R"({"files":4,"bytes":100,"intact":0,"damaged":0,"partial":0,"unchecked":4,"deleted":0})");
}

}  // namespace
}  // namespace dm
