// Browsing, searching and selecting in a small catalogue, as the folder, select and
// selection commands do.
#include <gtest/gtest.h>

#include "app/scan/catalogue_queries.hpp"
#include "app/scan/scan_json.hpp"
#include "app/scan/selection.hpp"
#include "scan_support.hpp"

namespace dm {
namespace {

using test::build_scan;
using test::file_at;
using test::volume_of;

std::vector<std::string> names(const FolderListing& l) {
  std::vector<std::string> v;
  for (const FileEntry& f : l.files) v.push_back(f.name);
  return v;
}

std::shared_ptr<Scan> sample() {
  return build_scan({volume_of("NTFS", {file_at({"Users", "Ana", "photo.JPG"}, 10), file_at({"Users", "Ana", "cat.jpg"}, 20),
                                        file_at({"Users", "Ana", "my pic.png"}, 30), file_at({"Users", "notes.txt"}, 40),
                                        file_at({"top.mp4"}, 50), file_at({"DELETED", "old.jpg"}, 60)}),
                     volume_of("FAT32", {file_at({"a.doc"}, 70)})})
      .scan;
}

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

  FolderListing ana = list_folder(*s, "0/Users/Ana", std::nullopt, "", 100);
  EXPECT_EQ(ana.key, "0/Users/Ana");
  EXPECT_EQ(ana.trail, (std::vector<TrailEntry>{{"0", "NTFS"}, {"0/Users", "Users"}, {"0/Users/Ana", "Ana"}}));
  EXPECT_EQ(names(ana), (std::vector<std::string>{"cat.jpg", "my pic.png", "photo.JPG"}));
  EXPECT_EQ(ana.files[0].folder, "Users\\Ana");
  EXPECT_EQ(ana.files[0].ext, "jpg");
  EXPECT_EQ(ana.total, 3u);

  FolderListing vol = list_folder(*s, "0", std::nullopt, "", 100);
  EXPECT_EQ(vol.trail, (std::vector<TrailEntry>{{"0", "NTFS"}}));
  EXPECT_EQ(names(vol), std::vector<std::string>{"top.mp4"});
  EXPECT_EQ(vol.files[0].folder, "");
  EXPECT_EQ(vol.folders.size(), 2u);

  FolderListing unknown = list_folder(*s, "0/Nope", std::nullopt, "", 100);
  EXPECT_EQ(unknown.key, "");
  EXPECT_TRUE(unknown.trail.empty());
  EXPECT_EQ(unknown.folders.size(), 2u);
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderListing l = list_folder(*s, c.key, c.kind, c.query, c.limit);
    EXPECT_EQ(names(l), c.want);
    EXPECT_EQ(l.total, c.total);
    EXPECT_EQ(l.folders.size(), c.folders);
  }
}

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

TEST(FolderListing, SearchFoldsNamesBeyondAscii) {
  auto s = build_scan({volume_of("FAT32", {file_at({"ÜBER.jpg"}, 1), file_at({"über.txt"}, 1), file_at({"Uber.txt"}, 1),
                                           file_at({"\xE2\x84\xAA.txt"}, 1)})})  // KELVIN SIGN lower-cases to k
               .scan;
  EXPECT_EQ(names(list_folder(*s, "0", std::nullopt, "ÜB", 100)), (std::vector<std::string>{"ÜBER.jpg", "über.txt"}));
  EXPECT_EQ(names(list_folder(*s, "0", std::nullopt, "k.", 100)), std::vector<std::string>{"\xE2\x84\xAA.txt"});
  EXPECT_TRUE(name_matches(*s, "", 0));
  EXPECT_EQ(normalize_query("\xC2\xA0 Über \xE2\x80\xAF"), "über");
}

TEST(FolderListing, JsonKeysInOrder) {
  auto s = sample();
  Json v = folder_listing_value(list_folder(*s, "0/Users", std::nullopt, "", 1));
  EXPECT_EQ(v.dump(),
            R"({"key":"0/Users","trail":[{"key":"0","name":"NTFS"},{"key":"0/Users","name":"Users"}],)"
            R"("folders":[{"key":"0/Users/Ana","name":"Ana","count":3,"bytes":60,"selected":3,"has_folders":false}],)"
            R"("files":[{"id":3,"name":"notes.txt","ext":"txt","folder":"Users","size":40,"mtime":0,"kind":"document",)"
            R"("state":"unchecked","deleted":false,"selected":true}],"total":1,"selected":4,"count":4})");
}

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
