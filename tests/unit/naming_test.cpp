#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "engine/listing.hpp"
#include "engine/plan/sanitize_file_name.hpp"
#include "engine/plan/unicode_lower.hpp"
#include "engine/plan/unique_name.hpp"

namespace dm {
namespace {

TEST(SanitizeFileName, MakesNamesValidOnWindows) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a<b>c", "a_b_c"},
      {"x:y\"z/w\\v|u?t*s", "x_y_z_w_v_u_t_s"},
      {std::string("tab\there\x01", 10), "tab_here__"},  // the NUL too
      {" . . ", "_"},
      {"", "_"},
      {"report. . .", "report"},
      {"nul", "_nul"},
      {"NUL.tar.gz", "_NUL.tar.gz"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"Com7.log", "_Com7.log"},
      {"lpt0", "_lpt0"},
      {"AUX ", "_AUX"},
      {".profile", ".profile"},
      {"фото.jpg", "фото.jpg"},
      {"\x7f", "\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
}

TEST(UnicodeLower, UsesTheFullMapping) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Photo.JPG", "photo.jpg"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"ΑΒΓ", "αβγ"},
      {"İ", "i\xCC\x87"},        // dotted capital I becomes i + combining dot
      {"ΟΔΟΣ", "οδος"},          // final sigma
      {"ΣΑ", "σα"},
      {"ПРИВЕТ", "привет"},
      {"ＡＢＣ", "ａｂｃ"},
      {"\xFF\xFEok", "\xFF\xFEok"},  // not UTF-8: kept as it is
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
}

TEST(UniqueName, RenamesTheLaterOfTwoPathsThatDifferOnlyInCase) {
  UniqueNames names;
  EXPECT_EQ(unique_name(names, {"DCIM", "Photo.JPG"}, 7), (Path{"DCIM", "Photo.JPG"}));
  EXPECT_EQ(unique_name(names, {"dcim", "photo.jpg"}, 9), (Path{"dcim", "photo (rec9).jpg"}));
  EXPECT_EQ(unique_name(names, {"DCIM", "Photo.JPG"}, 7), (Path{"DCIM", "Photo.JPG"}));
}

TEST(UniqueName, NewNamesKeepTheLastExtension) {
  struct Case {
    std::string name, out;
  } cases[] = {
      {"archive.tar.gz", "archive.tar (rec3).gz"},
      {".profile", ".profile (rec3)"},
      {"README", "README (rec3)"},
  };
  for (const auto& c : cases) {
    UniqueNames names;
    unique_name(names, {c.name}, 1);
    EXPECT_EQ(unique_name(names, {c.name}, 3), Path{c.out});
  }
}

TEST(UniqueName, TwoEntriesNeverShareAPath) {
  UniqueNames names;
  // A file really named like a renamed one, then a collision that would produce that name.
  unique_name(names, {"a", "photo (rec9).jpg"}, 1);
  unique_name(names, {"a", "photo.jpg"}, 2);
  Path third = unique_name(names, {"a", "PHOTO.jpg"}, 9);
  EXPECT_NE(path_key(third), path_key(Path{"a", "photo (rec9).jpg"}));
  EXPECT_EQ(names.at(path_key(third)), 9u);
  EXPECT_EQ(names.at(path_key(Path{"a", "photo (rec9).jpg"})), 1u);
  EXPECT_EQ(names.size(), 3u);
}

TEST(UniqueName, ManyAndLongPathsKeepTheirOwners) {
  UniqueNames names;
  // Enough keys to grow the table several times, and keys longer than the blocks they are kept in.
  const std::string deep(70'000, 'D');
  for (uint64_t i = 0; i < 20'000; ++i) {
    Path p{i % 1000 ? "Folder" : deep, "File" + std::to_string(i) + ".TXT"};
    ASSERT_EQ(unique_name(names, p, i), p);
  }
  for (uint64_t i = 0; i < 20'000; ++i) {
    Path p{i % 1000 ? "FOLDER" : deep, "file" + std::to_string(i) + ".txt"};
    EXPECT_EQ(names.at(path_key(p)), i);
    EXPECT_EQ(unique_name(names, p, i + 1'000'000).back(), "file" + std::to_string(i) + " (rec" +
                                                                std::to_string(i + 1'000'000) + ").txt");
  }
  EXPECT_EQ(names.size(), 40'000u);
  EXPECT_FALSE(names.owner("folder\\file20000.txt"));
  EXPECT_THROW(names.at("nothing"), std::out_of_range);
  EXPECT_EQ(unique_name(names, {}, 5), Path{});
  EXPECT_EQ(unique_name(names, {}, 6), Path{});
  EXPECT_EQ(names.at(""), 5u);
}

// Both sorts must give exactly the stable byte-wise order of path_less, also for components that
// are prefixes of others, equal paths (kept in their order) and a component holding a 0 byte.
TEST(PathOrder, SortsMatchTheStableComparatorOrder) {
  const std::vector<Path> tables[] = {
      {{"b", "x"}, {"a"}, {"a", "b"}, {"ab"}, {"a b"}, {"A"}, {"a", "b"}, {"\xC3\xA9"}, {"z"}, {}, {"a", ""}},
      {{"a", std::string("x\0y", 3)}, {"a", "x"}, {"a", std::string("x\0", 2)}, {"a"}, {"a", "x", "y"}},
  };
  for (const auto& paths : tables) {
    std::vector<ListingEntry> entries;
    for (size_t i = 0; i < paths.size(); ++i) entries.push_back({paths[i], ExtentsData{}, i, 0, 0});
    std::vector<ListingEntry> want = entries;
    std::stable_sort(want.begin(), want.end(),
                     [](const ListingEntry& a, const ListingEntry& b) { return path_less(a.path, b.path); });
    std::vector<uint64_t> want_ids;
    for (const auto& e : want) want_ids.push_back(e.id);

    std::vector<ListingEntry> in_place = entries;
    sort_entries_by_path(in_place);
    std::deque<ListingEntry> gathered(entries.begin(), entries.end());
    std::vector<ListingEntry> moved = entries_sorted_by_path(std::move(gathered));
    for (const auto* got : {&in_place, &moved}) {
      std::vector<uint64_t> ids;
      for (const auto& e : *got) ids.push_back(e.id);
      EXPECT_EQ(ids, want_ids);
    }
  }
}

}  // namespace
}  // namespace dm
