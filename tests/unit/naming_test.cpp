#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "engine/listing.hpp"
#include "engine/plan/sanitize_file_name.hpp"
#include "engine/plan/unicode_lower.hpp"
#include "engine/plan/unique_name.hpp"
#include "engine/utf8.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

// The page's tests read the same table, so the page's names and the engine's agree.
TEST(SanitizeFileName, MakesNamesValidOnWindows) {
  const auto table = nlohmann::json::parse(test::slurp(DM_TEST_DATA "/file_names.json"));
  ASSERT_GE(table.at("cases").size(), 20u);
  for (const auto& c : table.at("cases"))
    EXPECT_EQ(sanitize_file_name(c.at("in").get<std::string>()), c.at("out").get<std::string>()) << c.at("in");
}

TEST(Utf16ToUtf8, AsciiRunsAndEveryEncodedLength) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"", ""},
      {u"plain name.txt", "plain name.txt"},
      {u"\x7f\x80", "\x7f\xC2\x80"},
      {u"abc\u00e9d", "abc\xC3\xA9" "d"},
      {u"\u00e9abc", "\xC3\xA9" "abc"},
      {u"\u07ff\u0800\uffff", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
      {std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},          // high surrogate at the end
      {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBD" "x"},       // high surrogate, then no low one
      {std::u16string{u'a', char16_t(0xDE00), u'b'}, "a\xEF\xBF\xBD" "b"},  // low surrogate alone
  };
  for (const auto& c : cases) {
    std::vector<uint16_t> units(c.in.begin(), c.in.end());
    EXPECT_EQ(utf16_to_utf8(units), c.out) << c.out;
  }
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
      {"Фото ΟΔΟΣ", "фото οδος"},
      {"\xC8\xBA", "\xE2\xB1\xA5"},  // U+023A lower-cases to three bytes
      {"Я\xD0", "я\xD0"},              // a lead byte at the end
      {"\xC1\xBF", "\xC1\xBF"},        // an overlong form
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
}

TEST(UnicodeLower, TwoByteLettersAgreeWithTheDecodedPath) {
  // A leading invalid byte sends a name through the decoding path; alone, each two-byte code
  // point goes the short way. Both must agree for every one of them, with ASCII around it.
  for (char32_t c = 0x80; c < 0x800; ++c) {
    std::string letter;
    letter += static_cast<char>(0xC0 | c >> 6);
    letter += static_cast<char>(0x80 | (c & 0x3F));
    const std::string name = "A" + letter + "b";
    EXPECT_EQ(unicode_lower(name), unicode_lower("\xFF" + name).substr(1)) << std::hex << uint32_t{c};
  }
}

namespace {
std::string folded(std::string s) {
  unicode_fold_in_place(s);
  return s;
}
}  // namespace

TEST(UnicodeFold, NamesEqualOnExFatAndNtfsFoldAlike) {
  // Each pair is one name where names are compared letter by letter through an upper-case
  // table, whatever its context.
  const std::pair<std::string, std::string> same[] = {
      {"ΑΣ_1.txt", "ας_1.txt"}, {"ΑΣ_1.txt", "ασ_1.txt"}, {"ς", "Σ"},  {"ΟΔΟΣ", "οδοσ"},
      {"ı", "I"},               {"ı", "i"},               {"ſ", "s"},  {"µ", "Μ"},
      {"µ", "μ"},               {"Ÿ", "ÿ"},               {"Ё", "ё"},  {"ǅ", "ǆ"},
      {"ＡＢＣ", "ａｂｃ"},     {"Ω", "ω"},               {"ẞ", "ß"},  {"PHOTO.JPG", "photo.jpg"},
      {"\xFF\xFEΣ", "\xFF\xFEσ"},  // bytes that are not UTF-8 kept, the letters folded
  };
  for (const auto& [a, b] : same) EXPECT_EQ(folded(a), folded(b)) << a << " " << b;
  // Never one letter into two, nor accents dropped: these stay apart.
  const std::pair<std::string, std::string> apart[] = {
      {"ß", "ss"}, {"é", "e"}, {"İ", "i"}, {"ﬁ", "fi"}, {"e\xCC\x81", "é"},
  };
  for (const auto& [a, b] : apart) EXPECT_NE(folded(a), folded(b)) << a << " " << b;
}

TEST(UnicodeFold, TwoByteLettersAgreeWithTheDecodedPath) {
  for (char32_t c = 0x80; c < 0x800; ++c) {
    std::string letter;
    letter += static_cast<char>(0xC0 | c >> 6);
    letter += static_cast<char>(0x80 | (c & 0x3F));
    const std::string name = "A" + letter + "b";
    EXPECT_EQ(folded(name), folded("\xFF" + name).substr(1)) << std::hex << uint32_t{c};
  }
}

TEST(UniqueName, NamesOneOnACaseInsensitiveDiskGetDistinctNames) {
  UniqueNames names;
  const uint32_t root = names.folder(Path{});
  EXPECT_EQ(unique_name(names, root, "ΑΣ_1.txt", 1), "ΑΣ_1.txt");
  EXPECT_EQ(unique_name(names, root, "ασ_1.txt", 2), "ασ_1 (rec2).txt");
  EXPECT_EQ(unique_name(names, root, "ας_1.txt", 3), "ας_1 (rec3).txt");
  EXPECT_EQ(unique_name(names, root, "ıtem", 4), "ıtem");
  EXPECT_EQ(unique_name(names, root, "Item", 5), "Item (rec5)");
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

// A name handed over as kept is referred to, not copied lower-cased: it must still meet its
// case twins, and its owner be found by the lower-cased key.
TEST(UniqueName, KeptNamesAreComparedWithoutLetterCase) {
  UniqueNames names;
  const std::string kept[] = {"Straße.TXT", "ÄRGER.doc", "plain.txt"};
  const uint32_t docs = names.folder(Path{"Docs"});
  for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(unique_name(names, docs, kept[i], i, kept[i]), kept[i]);
  EXPECT_EQ(unique_name(names, docs, "straße.txt", 7), "straße (rec7).txt");
  EXPECT_EQ(unique_name(names, docs, "ärger.DOC", 8, "ärger.DOC"), "ärger (rec8).DOC");
  EXPECT_EQ(unique_name(names, names.folder(Path{"DOCS"}), "PLAIN.TXT", 9), "PLAIN (rec9).TXT");
  EXPECT_EQ(names.at(path_key(Path{"Docs", "ÄRGER.doc"})), 1u);
  EXPECT_EQ(names.at("docs\\plain.txt"), 2u);
  EXPECT_EQ(names.size(), 6u);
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

// The sorts must give exactly the stable order of comparing the components one by one as
// unsigned bytes, a path that is a prefix of another first: also for components that are
// prefixes of others, empty components and equal paths (kept in their order).
TEST(PathOrder, SortsMatchComponentByComponentOrder) {
  using Components = std::vector<std::string>;
  const std::vector<Components> tables[] = {
      {{"b", "x"}, {"a"}, {"a", "b"}, {"ab"}, {"a b"}, {"A"}, {"a", "b"}, {"\xC3\xA9"}, {"z"}, {}, {"a", ""}, {""}},
      {{"a", "x!y"}, {"a", "x"}, {"a", "x\x01"}, {"a"}, {"a", "x", "y"}, {"", "a"}, {"", ""}, {"a", "", "b"}},
      // A folder's files and its subfolders' files interleave: "a/b/c" sorts before "a/z".
      {{"a", "z"}, {"a", "b", "c"}, {"a", "b"}, {"a!"}, {"a", "b!"}, {"a", "b", "c", "d"}, {"ab", "c"},
       {"a", "bcdefghij"}, {"a", "bcdefghi", "j"}, {"a", "b", "a"}, {"a", "z"}},
  };
  for (const auto& table : tables) {
    VolumeListing listing;
    for (size_t i = 0; i < table.size(); ++i) {
      Path p;
      for (const std::string& c : table[i]) p.push_back(c);
      listing.add(p, ExtentsData{}, i, 0, 0);
    }
    const ListingEntries& entries = listing.entries;
    std::vector<size_t> want_ids(table.size());
    for (size_t i = 0; i < want_ids.size(); ++i) want_ids[i] = i;
    std::stable_sort(want_ids.begin(), want_ids.end(), [&](size_t a, size_t b) { return table[a] < table[b]; });

    ListingEntries in_place = entries;
    sort_entries_by_path(in_place);
    std::vector<Path> folders;
    for (const auto& e : entries) folders.push_back(e.path());
    sort_folder_paths(folders);
    std::vector<uint64_t> folder_ids;
    for (const Path& f : folders)
      folder_ids.push_back(std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.path() == f; })->id);
    std::vector<uint64_t> ids;
    for (const auto& e : in_place) ids.push_back(e.id);
    EXPECT_EQ(ids, std::vector<uint64_t>(want_ids.begin(), want_ids.end()));
    // Equal paths are alike, so only the first of each is found; the order must still agree.
    for (size_t i = 0; i < folder_ids.size(); ++i)
      EXPECT_EQ(entries[folder_ids[i]].path(), entries[want_ids[i]].path()) << i;
  }
}

TEST(PathComponents, KeepEveryComponentApart) {
  Path p{"DCIM", "", "Photo.JPG"};
  EXPECT_EQ(p.size(), 3u);
  EXPECT_EQ(std::vector<std::string_view>(p.begin(), p.end()), (std::vector<std::string_view>{"DCIM", "", "Photo.JPG"}));
  EXPECT_EQ(p[1], "");
  EXPECT_EQ(p.back(), "Photo.JPG");
  p.push_front("DELETED");
  p.set_back("photo (rec9).jpg");
  EXPECT_EQ(p, (Path{"DELETED", "DCIM", "", "photo (rec9).jpg"}));
  EXPECT_EQ(Path(Path{"a"}, "b"), (Path{"a", "b"}));
  // {} and {""} are different paths with the same text.
  EXPECT_NE(Path{}, Path{""});
  EXPECT_EQ(Path{""}.size(), 1u);
  EXPECT_EQ(Path{}.begin(), Path{}.end());
  // A 0 byte would read as a separator, so it is kept as "_", as the sanitiser writes it.
  Path zero{std::string("x\0y", 3)};
  EXPECT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero.back(), "x_y");
}

}  // namespace
}  // namespace dm

namespace dm {
namespace {

// The deleted files' folder renamed in a listing in path order: the listing is as a full sort
// after the rename would leave it, wherever the new name falls among the others.
TEST(RenameRootFolder, APathOrderedListingStaysInPathOrder) {
  const std::vector<std::vector<std::string>> paths = {
      {"\x01" "deleted", "a.jpg"},   {"\x01" "deleted", "DCIM", "b.jpg"}, {"Deleted"} /* a root file */,
      {"Deleted", "c.jpg"},          {"Deleted files", "mine.jpg"},       {"Deleted files (2) x", "d.jpg"},
      {"zz", "e.jpg"},               {"\xC3\x84", "f.jpg"},
  };
  for (std::string_view to : {"Deleted files (2)", "0 first", "~ last", "\xC3\xBF after all"}) {
    VolumeListing l;
    for (size_t i = 0; i < paths.size(); ++i) {
      Path p;
      for (const std::string& c : paths[i]) p.push_back(c);
      l.add(p, ExtentsData{}, i, 0, 0);
      if (p.size() > 1) l.folders.push_back(Path{p.front()});
    }
    sort_entries_by_path(l.entries);
    sort_folder_paths(l.folders);
    l.rename_root_folder("\x01" "deleted", to, true);
    std::vector<Path> got;
    for (const ListingEntry& e : l.entries) got.push_back(e.path());
    std::vector<Path> want = got;
    std::stable_sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << to;
    std::vector<Path> folders = l.folders;
    sort_folder_paths(folders);
    EXPECT_EQ(l.folders, folders) << to;
    EXPECT_FALSE(l.has_root_folder("\x01" "deleted")) << to;
    EXPECT_TRUE(l.has_root_folder(to)) << to;
  }
}

}  // namespace
}  // namespace dm
