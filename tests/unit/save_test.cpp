// The save: layout and names below the destination, durability by batch, stop, full disk and
// failing reads, run again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>
#include <thread>

#include "app/scan/save_folders.hpp"
#include "app/scan/save_layout.hpp"
#include "app/scan/save_record.hpp"
#include "app/scan/save_worker.hpp"
#include "scan_support.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::build_scan;
using test::file_at;
using test::volume_of;

// FILETIME of 2020-01-02 03:04:05.5 UTC.
constexpr uint64_t kMtime2020 = 116444736000000000ull + 1577934245ull * 10000000ull + 5000000ull;

// One call of the save's event function: its name and the JSON payload it was given.
struct Event {
  std::string name;
  nlohmann::ordered_json payload;
};

struct Events {
  std::vector<Event> events;
  // The returned function keeps a pointer to this Events, so the object must outlive every save
  // that emits through it.
  EventFn emit() {
    return [this](std::string_view name, nlohmann::ordered_json p) { events.push_back({std::string(name), std::move(p)}); };
  }
};

// Marks every scanned file as chosen, one entry per file.
void select_all(Scan& s) { s.selection.assign(s.files.size(), 1); }

// Every regular file below root, by its path relative to root, with its bytes.
std::map<std::string, std::string> tree(const std::string& root) {
  std::map<std::string, std::string> out;
  // A destination that was never made reads as no files, which the tests of refused or empty saves
  // rely on.
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root))
    // The save's record of what it wrote is its own bookkeeping, not a saved file.
    if (e.is_regular_file() && e.path().filename() != kSaveRecordName)
      out[fs::relative(e.path(), root).string()] = test::slurp(e.path().string());
  return out;
}

std::string bytes_at(const std::vector<uint8_t>& image, uint64_t at, uint64_t n) {
  // Copies n bytes of the image from offset at, giving the bytes a saved file must hold.
  return std::string(reinterpret_cast<const char*>(image.data() + at), n);
}

TEST(SaveLayout, ComponentsStayOneNameWithinTheLimit) {
  // Two names over the limit that share their first 300 bytes, so a plain cut would make them
  // equal; the checks below need them to stay apart, keep .jpg and come out the same on every
  // call.
  const std::string long_jpg = std::string(300, 'x') + ".jpg";
  const std::string long_other = std::string(300, 'x') + "y.jpg";
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"photo.jpg", "photo.jpg"}, {"..", "_"}, {".", "_"}, {"", "_"}, {"a/b", "a_b"},
      {std::string("a\0b", 3), "a_b"}, {std::string(255, 'n'), std::string(255, 'n')},
  };
  // Dot names and the empty name become an underscore, a slash or NUL becomes one, and a name of
  // exactly 255 bytes passes unchanged.
  for (const auto& c : cases) EXPECT_EQ(safe_component(c.in), c.out) << c.in;
  const std::string a = safe_component(long_jpg), b = safe_component(long_other);
  EXPECT_LE(a.size(), kMaxNameBytes);
  EXPECT_TRUE(a.ends_with(".jpg")) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(a, safe_component(long_jpg));
  // A cut never splits a character: 200 two-byte letters.
  std::string greek;
  // Each letter is two bytes, so the name is 404 bytes in all; the '~' that marks the cut must sit
  // at an even offset, after whole letters.
  for (int i = 0; i < 200; ++i) greek += "\xCE\xB1";
  const std::string g = fit_name(greek + ".txt");
  EXPECT_LE(g.size(), kMaxNameBytes);
  const size_t tilde = g.find('~');
  ASSERT_NE(tilde, std::string::npos);
  EXPECT_EQ(tilde % 2, 0u) << g;
}

TEST(SaveLayout, PartitionFolderIsOneComponentBelowTheDestination) {
  struct Case {
    const char* pattern;
    const char* out;
  } cases[] = {
      {"Partition {n}", "Partition 3"}, {"{n}{n}", "33"}, {"Disk", "Disk"}, {"", "_"}, {".", "_"},
      {"..", "_"}, {"../{n}", ".._3"}, {"/abs/{n}", "_abs_3"}, {"a\\b", "a_b"}, {"{n}/..", "3_"}, {"CON", "_CON"},
  };
  // Each pattern becomes a single path component: {n} becomes the number, separators become
  // underscores, dot names become an underscore, and CON gets a leading underscore.
  for (const auto& c : cases) EXPECT_EQ(partition_folder(c.pattern, 3), c.out) << c.pattern;
  // A 403-byte pattern is cut back to the name limit.
  EXPECT_LE(partition_folder(std::string(400, 'p') + "{n}", 3).size(), kMaxNameBytes);
}

TEST(SaveLayout, PartialNamesAreShortAndTellTheirSource) {
  const std::string source(32, 'a');
  // The source id is shortened to its first 16 characters, so 32 'a's give 16, followed by the
  // second argument and the number.
  const std::string p = partial_name(source, "0123456789abcdef", 7);
  EXPECT_EQ(p, ".dunmarrow-aaaaaaaaaaaaaaaa-0123456789abcdef-7.partial");
  // The prefix depends on the source, so partial files of another source never match it.
  EXPECT_TRUE(p.starts_with(partial_prefix(source)) && p.ends_with(kPartialSuffix));
  EXPECT_NE(p, partial_name(source, "0123456789abcdef", 8));
  EXPECT_FALSE(p.starts_with(partial_prefix(std::string(32, 'b'))));
}

TEST(SaveLayout, ClaimsKeepTargetsApart) {
  // Claims are kept per folder. A file name already taken by a folder, or by a name differing only
  // in case, gets the next free number before its extension; the empty folder keeps its own names.
  TargetClaims c;
  c.claim_folder("P1");
  c.claim_folder("P1/x");
  EXPECT_EQ(c.claim_file("P1", "x"), "x (2)");  // a file where a folder goes
  EXPECT_EQ(c.claim_file("P1", "a.jpg"), "a.jpg");
  EXPECT_EQ(c.claim_file("P1", "A.JPG"), "A (2).JPG");  // case twins
  EXPECT_EQ(c.claim_file("P1", "a.jpg"), "a (3).jpg");
  EXPECT_EQ(c.claim_file("", "a.jpg"), "a.jpg");
  // Names picked further on follow the one sequence a run again looks through.
  uint64_t k = 0;
  EXPECT_EQ(c.claim_file("P1", "a.jpg", 5, &k), "a (5).jpg");
  EXPECT_EQ(k, 5u);
  // The number always goes before the extension, even on a name that already carries one.
  EXPECT_EQ(nth_name("a (2).jpg", 3), "a (2) (3).jpg");
  const std::string full(255, 'q');
  const std::string other = c.claim_file("", full);
  // The second claim of the same 255-byte name gets a numbered name cut back to exactly the limit.
  EXPECT_EQ(c.claim_file("", full).size(), kMaxNameBytes);
}

// Two partitions and a deep search over one image; mtimes of 2020, 0 and before 1970.
struct Fixture {
  // A 2 MiB patterned image under three volumes. Under pattern P{n}, the NTFS files land in P1 and
  // the FAT32 files in P2, and carved files go straight below the destination, as expected_tree
  // shows.
  std::vector<uint8_t> image = test::pattern(2 << 20, 7);
  test::BuiltScan built;
  Fixture() {
    test::ListedFile a = file_at({"DCIM", "a.jpg"}, 5000, 0);
    a.mtime = kMtime2020;
    test::ListedFile b = file_at({"DELETED", "docs", "b.txt"}, 3 << 20 >> 2, 8192);  // 768 KiB
    // An empty file must still become an empty saved file.
    test::ListedFile c = file_at({"c.bin"}, 0);
    // The same path as a, on another volume; the partition folders keep the two apart.
    test::ListedFile d = file_at({"DCIM", "a.jpg"}, 100, 200000);
    d.mtime = 1000;  // before 1970
    test::ListedFile e = file_at({"ORPHANS", "e"}, 1500000, 300000);  // more than the 1 MiB buffer
    test::ListedFile k = file_at({"CARVED", "jpg", "f0001.jpg"}, 777, 9000);
    built = build_scan({volume_of("NTFS", {a, b, c}, 0, 0, 1), volume_of("FAT32", {d, e}, 0, 0, 2),
                        volume_of("carved", {k}, 0, 0, 0)},
                       std::nullopt, image);
    select_all(*built.scan);
  }
  const Scan& scan() const { return *built.scan; }
};

std::map<std::string, std::string> expected_tree(const Fixture& f) {
  // Paths use '/' as on disk, and each value is the image bytes at that file's offset and size.
  return {
      {"P1/DCIM/a.jpg", bytes_at(f.image, 0, 5000)},
      {"P1/DELETED/docs/b.txt", bytes_at(f.image, 8192, 3 << 20 >> 2)},
      {"P1/c.bin", ""},
      {"P2/DCIM/a.jpg", bytes_at(f.image, 200000, 100)},
      {"P2/ORPHANS/e", bytes_at(f.image, 300000, 1500000)},
      {"CARVED/jpg/f0001.jpg", bytes_at(f.image, 9000, 777)},
  };
}

// Files per group; 0: an fsync of each file instead of groups.
class SaveBatches : public ::testing::TestWithParam<size_t> {};

TEST_P(SaveBatches, PartitionsAndCarvedFilesThenRunAgain) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out";
  SaveOptions opt;
  // Param 0 sets each_file, so every file is synced alone; 1, 2 and 8192 make groups of that many
  // files, the last larger than the six saved.
  opt.batch.files = GetParam();
  opt.batch.each_file = GetParam() == 0;
  Events run;
  const auto before = std::chrono::system_clock::now();
  auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, run.emit(), opt);
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(tree(dest), expected_tree(f));
  EXPECT_EQ(r->copied, 6u);
  // 5000 + 786432 + 100 + 1500000 + 777 = 2292309 bytes; the empty c.bin adds a copy but no bytes.
  EXPECT_EQ(r->copied_bytes, 5000u + (3 << 20 >> 2) + 100 + 1500000 + 777);
  EXPECT_EQ(r->skipped + r->errors, 0u);
  EXPECT_FALSE(r->cancelled || r->disk_full);
  EXPECT_EQ(r->dest, dest);
  // The wire form is compared as text, so field order matters, and elapsed_secs must print as
  // std::to_string prints the same double.
  EXPECT_EQ(save_result_value(*r).dump(),
            R"({"copied":6,"copied_bytes":2292309,"skipped":0,"errors":0,"failed":[],"disk_full":false,)"
            R"("cancelled":false,"dest":")" + dest + R"(","elapsed_secs":)" +
                std::to_string(r->elapsed_secs) + R"(,"faulty":0,"faulty_files":[],"skipped_bytes":0,"reasons":[]})");
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back().name, "save");
  // Names in events use backslashes, doubled inside JSON, and the last one reported is the carved
  // file.
  EXPECT_EQ(run.events.back().payload.dump(),
            R"({"files_done":6,"files_total":6,"bytes_done":2292309,"bytes_total":2292309,)"
            R"("current":"CARVED\\jpg\\f0001.jpg"})");
  // The first running event goes out at once.
  EXPECT_GE(run.events.size(), 2u);
  EXPECT_EQ(run.events.front().payload["files_done"], 1);

  struct stat st {};
  ASSERT_EQ(::stat((dest + "/P1/DCIM/a.jpg").c_str(), &st), 0);
  // 116444736000000000 is the count of 100 ns units from 1601 to 1970, so kMtime2020 comes back as
  // 1577934245 s, and its extra 5000000 units as 500000000 ns.
  EXPECT_EQ(st.st_mtim.tv_sec, 1577934245);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  // d's time of 1000 lies before 1970 and c's is 0; both files must carry a time no earlier than a
  // second before the save began, since to_time_t drops the fraction.
  for (const char* written_now : {"/P2/DCIM/a.jpg", "/P1/c.bin"}) {
    ASSERT_EQ(::stat((dest + written_now).c_str(), &st), 0);
    EXPECT_GE(st.st_mtim.tv_sec, std::chrono::system_clock::to_time_t(before) - 1) << written_now;
  }
  ASSERT_EQ(::stat((dest + "/P2/ORPHANS/e").c_str(), &st), 0);
  // The inode is kept to show below that a run again leaves this file in place rather than writing
  // it anew.
  const auto ino = st.st_ino;

  Events again;
  auto r2 = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, again.emit(), opt);
  ASSERT_TRUE(r2);
  // A run again finds all six saved: every byte counts as skipped and none as copied, and the
  // final event reports six files done with zero bytes.
  EXPECT_EQ(r2->skipped, 6u);
  EXPECT_EQ(r2->skipped_bytes, r->copied_bytes);
  EXPECT_EQ(r2->copied + r2->copied_bytes + r2->errors, 0u);
  EXPECT_EQ(tree(dest), expected_tree(f));
  ASSERT_EQ(::stat((dest + "/P2/ORPHANS/e").c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, ino);
  EXPECT_EQ(again.events.back().payload["files_done"], 6);
  EXPECT_EQ(again.events.back().payload["bytes_done"], 0);
}

// Each-file syncing, groups of one and two, and one group larger than the whole save.
INSTANTIATE_TEST_SUITE_P(Limits, SaveBatches, ::testing::Values(size_t{0}, size_t{1}, size_t{2}, size_t{8192}));

TEST(Save, TwoSavesIntoOneFolderAtOnce) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out";
  SaveOptions opt;
  opt.batch.files = 1;
  std::optional<std::expected<SaveResult, CommandError>> r1, r2;
  {
    // Both saves share the scan and the destination. The jthreads join at the end of the block, so
    // both results are set before they are read.
    std::jthread a([&] { r1 = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{}, opt); });
    std::jthread b([&] { r2 = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{}, opt); });
  }
  for (auto* r : {&*r1, &*r2}) {
    ASSERT_TRUE(*r);
    EXPECT_EQ((*r)->copied + (*r)->skipped, 6u);
    EXPECT_EQ((*r)->errors, 0u);
  }
  // Neither save takes the other's files for its own: each file is there whole, once for each
  // save that wrote it, and nothing is lost.
  const auto t = tree(dest);
  const auto want = expected_tree(f);
  for (auto& [k, v] : want) EXPECT_EQ(t.at(k), v) << k;
  for (auto& [k, v] : t) {
    if (want.contains(k)) continue;
    // A file that both saves wrote shows up once more under a ' (2)' name; stripping that must
    // lead back to an expected file with the same bytes.
    const std::string plain = std::regex_replace(k, std::regex(R"( \(2\))"), "");
    ASSERT_TRUE(want.contains(plain)) << k;
    EXPECT_EQ(v, want.at(plain)) << k;
  }
  // This reduces to the copies of the first save plus those of the second: each copy is one file
  // on disk, e.g. 12 if both saves wrote all six.
  EXPECT_EQ(t.size(), want.size() + (r1->value().copied + r2->value().copied - want.size()));
}

TEST(Save, OnePartitionAndCarvedFilesGoDirectlyBelowTheDestination) {
  Fixture f;
  {
    std::lock_guard lock(f.built.scan->selection_lock);
    f.built.scan->selection[3] = f.built.scan->selection[4] = 0;  // FAT32 ids follow NTFS ones
  }
  test::TempDir dir;
  Events run;
  auto r = save_selection(f.scan(), dir / "out", "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r);
  std::vector<std::string> names;
  for (auto& [k, v] : tree(dir / "out")) names.push_back(k);
  // With only the NTFS partition and the carved files left, no P1 folder is made; the list is in
  // map order.
  EXPECT_EQ(names, (std::vector<std::string>{"CARVED/jpg/f0001.jpg", "DCIM/a.jpg", "DELETED/docs/b.txt", "c.bin"}));
}

// Damaged and partial files are saved under their own names; the result names them, the
// first save and a run again alike, and never a file that could not be written.
TEST(Save, NamesTheFilesSavedWithFaults) {
  // States are set on the scan before saving; volume 0 picks the a.jpg of the first volume, not
  // its namesake on FAT32.
  Fixture f;
  Scan& scan = *f.built.scan;
  for (ScanFile& file : scan.files) {
    if (file.name == "a.jpg" && file.volume == 0) file.state = FileState::Damaged;
    if (file.name == "e") file.state = FileState::Partial;  // streamed: more than the buffer
    if (file.name == "b.txt") file.state = FileState::Damaged;
  }
  test::TempDir dir;
  const std::string dest = dir / "out";
  // b.txt cannot be written: a folder stands where it goes.
  fs::create_directories(dest + "/P1/DELETED/docs/b.txt");
  const auto names = [](const SaveResult& r) {
    std::vector<std::pair<std::string, FileState>> out;
    for (const FaultyFile& x : r.faulty_files) out.emplace_back(x.name, x.state);
    std::sort(out.begin(), out.end());
    return out;
  };
  // Names are relative to the partition folder and use backslashes.
  const std::vector<std::pair<std::string, FileState>> want = {{"DCIM\\a.jpg", FileState::Damaged},
                                                               {"ORPHANS\\e", FileState::Partial}};
  auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{});
  ASSERT_TRUE(r) << r.error().detail;
  // b.txt cannot be written, so it is the one error and is left out of the faulty files even
  // though it is Damaged.
  EXPECT_EQ(r->errors, 1u);
  EXPECT_EQ(r->faulty, 2u);
  EXPECT_EQ(names(*r), want);
  const auto wire = save_result_value(*r);
  EXPECT_EQ(wire["faulty"], 2);
  ASSERT_EQ(wire["faulty_files"].size(), 2u);
  // On the wire the state is the lowercase word partial or damaged.
  for (const auto& x : wire["faulty_files"]) EXPECT_EQ(x["state"], x["name"] == "ORPHANS\\e" ? "partial" : "damaged") << x.dump();

  auto again = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{});
  ASSERT_TRUE(again);
  // The run again skips the five written files while b.txt still fails, and both faulty files are
  // named again.
  EXPECT_EQ(again->skipped, 5u);
  EXPECT_EQ(again->faulty, 2u);
  EXPECT_EQ(names(*again), want);
}

TEST(Save, NothingSelectedMakesNoFolder) {
  Fixture f;
  // An empty selection vector means nothing is selected.
  f.built.scan->selection.clear();
  test::TempDir dir;
  Events run;
  auto r = save_selection(f.scan(), dir / "out", "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r);
  EXPECT_FALSE(fs::exists(dir / "out"));
  // One event goes out even so, with all counts zero and an empty current name.
  ASSERT_EQ(run.events.size(), 1u);
  EXPECT_EQ(run.events[0].payload.dump(),
            R"({"files_done":0,"files_total":0,"bytes_done":0,"bytes_total":0,"current":""})");
  EXPECT_EQ(r->copied + r->skipped + r->errors, 0u);
}

TEST(Save, EmptyDestinationAndFolderThatCannotBeMade) {
  Fixture f;
  Events run;
  auto r = save_selection(f.scan(), "", "P{n}", CancelFlag{}, run.emit());
  ASSERT_FALSE(r);
  // An empty destination is refused before any event goes out.
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, "no folder was given"}));
  EXPECT_TRUE(run.events.empty());
  test::TempDir dir;
  // A file where the destination folder must go.
  std::FILE* blocker = std::fopen((dir / "out").c_str(), "w");
  ASSERT_NE(blocker, nullptr);
  std::fclose(blocker);
  r = save_selection(f.scan(), dir / "out", "P{n}", CancelFlag{}, run.emit());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, codes::device_lost);  // ENOTDIR, as every open below a file
  EXPECT_TRUE(run.events.empty());
}

TEST(Save, ExistingTargets) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out";
  fs::create_directories(dest + "/P1/DCIM");
  // P2's a.jpg meets this folder and fails. It is the one error, named DCIM\a.jpg because failed
  // names leave out the partition folder.
  fs::create_directories(dest + "/P2/DCIM/a.jpg");  // a folder at the target
  fs::create_directories(dest + "/P1/DELETED/docs");
  auto put = [](const std::string& p, const std::string& s) {
    std::FILE* o = std::fopen(p.c_str(), "wb");
    std::fwrite(s.data(), 1, s.size(), o);
    std::fclose(o);
  };
  // The user's own files at the names of the card's: never replaced nor counted as saved,
  // whatever their size; the card's files go beside them.
  put(dest + "/P1/DCIM/a.jpg", std::string(5000, 'u'));  // the same size
  put(dest + "/P1/DELETED/docs/b.txt", "short");          // another size
  put(dest + "/P1/c.bin.partial", "user's own");          // the plain temporary name
  Events run;
  auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->skipped, 0u);
  // The other five are all copied, two of them under ' (2)' names beside the user's files.
  EXPECT_EQ(r->copied, 5u);
  EXPECT_EQ(r->errors, 1u);
  EXPECT_EQ(r->failed, std::vector<std::string>{"DCIM\\a.jpg"});
  EXPECT_EQ(test::slurp(dest + "/P1/DCIM/a.jpg"), std::string(5000, 'u'));
  EXPECT_EQ(test::slurp(dest + "/P1/DCIM/a (2).jpg"), bytes_at(f.image, 0, 5000));
  EXPECT_EQ(test::slurp(dest + "/P1/DELETED/docs/b.txt"), "short");
  EXPECT_EQ(test::slurp(dest + "/P1/DELETED/docs/b (2).txt"), bytes_at(f.image, 8192, 3 << 20 >> 2));
  EXPECT_EQ(test::slurp(dest + "/P1/c.bin.partial"), "user's own");
  // No temporary file of the save is left behind; only the user's own c.bin.partial remains.
  for (auto& [k, v] : tree(dest)) EXPECT_FALSE(k.ends_with(".partial") && k != "P1/c.bin.partial") << k;

  // Run again: the card's files, now beside the user's, are found saved; the user's are not.
  auto again = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(again);
  // The five files written beside the user's ones are recognised, and the user's a.jpg of the same
  // size is still not taken for the card's.
  EXPECT_EQ(again->skipped, 5u);
  EXPECT_EQ(again->skipped_bytes, r->copied_bytes);
  EXPECT_EQ(again->copied, 0u);
  EXPECT_EQ(test::slurp(dest + "/P1/DCIM/a.jpg"), std::string(5000, 'u'));
}

TEST(Save, TheRecordIsBelievedOnlyForTheSameSourceAndFile) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out";
  const std::string record_path = dest + "/" + std::string(kSaveRecordName);
  // Each case turns the record of a fresh save into what the next run finds.
  struct Case {
    const char* name;
    std::function<std::string(std::string)> text;
    uint64_t skipped;
  };
  const Case cases[] = {
      {"its own record", [](std::string r) { return r; }, 6},
      {"another source's record",
       [](std::string r) {
         // Flips the first character of every line between '0' and '1', and the expectation of no
         // skips shows that no line then belongs to this source.
         for (size_t at = 0; at < r.size(); at = r.find('\n', at) + 1) {
           r[at] = r[at] == '0' ? '1' : '0';
           if (r.find('\n', at) == std::string::npos) break;
         }
         return r;
       },
       0},
      {"no record", [](std::string) { return std::string(); }, 0},
      {"garbage", [](std::string) { return std::string(100000, 'x') + "\n\0\n%%%\n"; }, 0},
      {"a line cut short", [](std::string r) { return r.substr(0, r.size() - 1); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty destination, so no case sees another's files.
    fs::remove_all(dest);
    ASSERT_TRUE(save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{}));
    const std::string text = c.text(test::slurp(record_path));
    std::ofstream(record_path, std::ios::binary | std::ios::trunc) << text;
    auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->skipped, c.skipped);
    // Whatever the record says, every file ends up either skipped or copied, never failed.
    EXPECT_EQ(r->copied + r->skipped, 6u);
    EXPECT_EQ(r->errors, 0u);
    // What was there stays; what is new went beside it.
    for (auto& [k, v] : expected_tree(f)) EXPECT_EQ(test::slurp(dest + "/" + k), v) << k;
  }
}

// A file counts as saved only while it is still the very file the save wrote at its name.
TEST(Save, ASkipMeansTheFileThereIsStillTheOneWritten) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out";
  const std::string at = dest + "/P1/DCIM/a.jpg";
  const std::string record_path = dest + "/" + std::string(kSaveRecordName);
  struct Case {
    const char* name;
    std::function<void()> change;
    uint64_t skipped;
    // The ' (2)' files that the second run must write next to those already there.
    std::vector<std::string> beside;  // files the save put beside the one there
  };
  const Case cases[] = {
      {"untouched", [] {}, 6, {}},
      {"replaced by another file of the same size and time",
       [&] {
         // A 5000-byte file with a's time is renamed over it: same size and time, yet not the file
         // written, so the card's a.jpg is written again beside it.
         std::ofstream(at + ".new", std::ios::binary) << std::string(5000, 'o');
         fs::last_write_time(at + ".new", fs::last_write_time(at));
         fs::rename(at + ".new", at);
       },
       5,
       {"P1/DCIM/a (2).jpg"}},
      {"given a second name", [&] { fs::create_hard_link(at, dest + "/elsewhere"); }, 5, {"P1/DCIM/a (2).jpg"}},
      {"gone", [&] { fs::remove(at); }, 5, {}},
      {"lines of an older save, written before their files took their names",
       [&] {
         std::string text = test::slurp(record_path), out;
         std::istringstream in(text);
         for (std::string line; std::getline(in, line);) {
           std::vector<std::string> w;
           std::istringstream words(line);
           for (std::string x; words >> x;) w.push_back(x);
           // Keeps only words 0, 2, 3 and 6 of each line, with ' + ' in place of word 1; lines of
           // this form are not believed, so all six files are written again beside the old ones.
           out += w[0] + " + " + w[2] + " " + w[3] + " " + w[6] + "\n";
         }
         std::ofstream(record_path, std::ios::binary | std::ios::trunc) << out;
       },
       0,
       {"P1/DCIM/a (2).jpg", "P1/DELETED/docs/b (2).txt", "P1/c (2).bin", "P2/DCIM/a (2).jpg", "P2/ORPHANS/e (2)",
        "CARVED/jpg/f0001 (2).jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    ASSERT_TRUE(save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{}));
    c.change();
    auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->skipped, c.skipped);
    EXPECT_EQ(r->copied, 6 - c.skipped);
    EXPECT_EQ(r->errors, 0u);
    auto want = expected_tree(f);
    for (const std::string& b : c.beside) {
      // The plain path is the beside path without its ' (2)'.
      const std::string own = b.substr(0, b.find(" (2)")) + b.substr(b.find(" (2)") + 4);
      want[b] = want[own];
      // In the replaced case the plain name now holds the 5000 'o' bytes.
      if (std::string(c.name).starts_with("replaced")) want[own] = std::string(5000, 'o');
    }
    // The hard link shows up as a regular file holding a's bytes.
    if (std::string(c.name).starts_with("given")) want["elsewhere"] = want["P1/DCIM/a.jpg"];
    EXPECT_EQ(tree(dest), want);
    // Run a third time: what the second run wrote is found again, nothing more is written.
    auto third = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{});
    ASSERT_TRUE(third);
    EXPECT_EQ(third->copied, 0u);
  }
}

// Unfinished files of a killed save of the same source go; other sources' and the user's stay.
TEST(Save, LeftoversOfThisSourceAreRemovedAtTheStart) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out";
  ASSERT_TRUE(save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{}));
  // A partial name made from this scan's source id, one made from another id, and a temporary name
  // of the plain form.
  const std::string mine = partial_name(save_source_id(f.scan()), "0000000000000000", 3);
  const std::string theirs = partial_name(std::string(32, 'f'), "0000000000000000", 3);
  for (const std::string& n : {mine, theirs, std::string("a.jpg.1234.partial")})
    std::ofstream(dest + "/P1/DCIM/" + n, std::ios::binary) << "unfinished";
  auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, EventFn{});
  ASSERT_TRUE(r);
  // The leftovers do not disturb the record: all six files are still found saved.
  EXPECT_EQ(r->skipped, 6u);
  EXPECT_FALSE(fs::exists(dest + "/P1/DCIM/" + mine));
  EXPECT_TRUE(fs::exists(dest + "/P1/DCIM/" + theirs));
  EXPECT_TRUE(fs::exists(dest + "/P1/DCIM/a.jpg.1234.partial"));
}

// A reader that hands over data then calls `hook` between pieces, or fails from a file on.
class ScriptedReader final : public EntryReader {
 public:
  // Called once per file in place of reading the image; it writes into the sink itself and returns
  // the status the save sees.
  std::function<IoStatus(const EntryData&, DataSink&)> fn;
  IoStatus read_entry_data(const EntryData& d, DataSink& s) const override { return fn(d, s); }
};

std::shared_ptr<Scan> numbered_files(size_t n, uint64_t size, std::shared_ptr<ScriptedReader> reader) {
  std::vector<test::ListedFile> entries;
  // Names from f1000 onward sort in the order they are made.
  for (size_t i = 0; i < n; ++i) entries.push_back(file_at({"d", "f" + std::to_string(1000 + i)}, size));
  ScanVolume v = volume_of("FAT32", entries);
  v.reader = std::move(reader);
  // One volume only, so files go straight below the destination under d; the reader makes up the
  // data, so the 4096-byte image only fills the call.
  auto b = build_scan({std::move(v)}, std::nullopt, std::vector<uint8_t>(4096));
  select_all(*b.scan);
  return b.scan;
}

TEST(Save, StopDuringAFile) {
  CancelFlag flag;
  auto reader = std::make_shared<ScriptedReader>();
  int calls = 0;
  reader->fn = [&](const EntryData&, DataSink& s) -> IoStatus {
    // Each file takes two 4096-byte pieces. The third call cancels after its first piece, so the
    // third file is abandoned midway.
    std::vector<uint8_t> piece(4096, 1);
    if (auto w = s.write(piece); !w) return w;
    if (++calls == 3) flag.cancel();
    return s.write(piece);
  };
  auto scan = numbered_files(5, 8192, reader);
  test::TempDir dir;
  Events run;
  auto r = save_selection(*scan, dir / "out", "P{n}", flag, run.emit());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->cancelled);
  EXPECT_EQ(r->copied, 2u);
  EXPECT_EQ(r->errors, 0u);
  EXPECT_TRUE(r->failed.empty());
  auto t = tree(dir / "out");
  // Only the two finished files are there: the abandoned one is neither saved nor failed, and it
  // is not left as a partial file.
  EXPECT_EQ(t.size(), 2u);
  EXPECT_TRUE(t.contains("d/f1000") && t.contains("d/f1001"));
  EXPECT_EQ(run.events.back().payload["files_done"], 2);
  EXPECT_EQ(run.events.back().payload["files_total"], 5);
}

TEST(Save, FullDiskOnTheFifthFile) {
  auto reader = std::make_shared<ScriptedReader>();
  int calls = 0;
  reader->fn = [&](const EntryData&, DataSink& s) -> IoStatus {
    // The fifth read fails with ENOSPC: the save stops there, sets disk_full and names that file
    // as failed without counting it as an error.
    if (++calls == 5) return os_fail(ENOSPC);
    return s.write(std::vector<uint8_t>(10, 2));
  };
  auto scan = numbered_files(8, 10, reader);
  test::TempDir dir;
  Events run;
  auto r = save_selection(*scan, dir / "out", "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->disk_full);
  EXPECT_EQ(r->failed, std::vector<std::string>{"d\\f1004"});
  EXPECT_EQ(r->errors, 0u);
  EXPECT_EQ(r->copied, 4u);
  // No file after the fifth is read.
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(tree(dir / "out").size(), 4u);
  EXPECT_EQ(run.events.back().payload["files_done"], 4);
}

TEST(Save, ManyUnreadableFiles) {
  auto reader = std::make_shared<ScriptedReader>();
  reader->fn = [](const EntryData&, DataSink&) -> IoStatus { return os_fail(EIO); };
  auto scan = numbered_files(250, 10, reader);
  test::TempDir dir;
  Events run;
  auto r = save_selection(*scan, dir / "out", "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->errors, 250u);
  // All 250 failures are counted, but only the first 200 names are listed, in order, f1000 to
  // f1199.
  ASSERT_EQ(r->failed.size(), 200u);
  EXPECT_EQ(r->failed.front(), "d\\f1000");
  EXPECT_EQ(r->failed.back(), "d\\f1199");
  EXPECT_TRUE(tree(dir / "out").empty());
}

TEST(Save, RunningEventsAtMostEvery250ms) {
  auto reader = std::make_shared<ScriptedReader>();
  reader->fn = [](const EntryData&, DataSink& s) -> IoStatus { return s.write(std::vector<uint8_t>(1, 3)); };
  auto scan = numbered_files(40, 1, reader);
  SaveOptions opt;
  auto t = SaveOptions::Clock::time_point{} + std::chrono::hours(1);
  opt.now = [&t] { return t += std::chrono::milliseconds(100); };  // every reading 100 ms later
  test::TempDir dir;
  Events run;
  auto r = save_selection(*scan, dir / "out", "P{n}", CancelFlag{}, run.emit(), opt);
  ASSERT_TRUE(r);
  // Two readings per file (the start takes one): an event every 3rd file, then the final one.
  std::vector<int> done;
  for (auto& e : run.events) done.push_back(e.payload["files_done"]);
  ASSERT_GE(done.size(), 3u);
  EXPECT_EQ(done.front(), 1);
  EXPECT_EQ(done.back(), 40);
  // The bound allows an event every second file plus two.
  EXPECT_LE(done.size(), 40u / 2 + 2);
}

TEST(Save, HostileNamesStayInsideAndAreAllAccountedFor) {
  std::vector<uint8_t> image = test::pattern(65536, 3);
  const std::string long_name = std::string(300, 'L') + ".txt";
  // File n, for n from 11 to 21, holds n bytes at offset (n - 11) * 100, so every saved file's
  // bytes are distinct and can be matched by content alone.
  std::vector<test::ListedFile> one = {
      file_at({"..", "up.txt"}, 11, 0),      file_at({"a/b", ".."}, 12, 100),
      file_at({"x"}, 13, 200),               file_at({"x", "inside"}, 14, 300),
      file_at({"Case.txt"}, 15, 400),        file_at({long_name}, 16, 500),
      file_at({std::string(300, 'D'), long_name}, 17, 600),
      file_at({std::string(300, 'D'), std::string(300, 'L') + "~2.txt"}, 18, 700),
  };
  // Case twins within the second volume, one of them equal to a name on the first volume, and a
  // file named '.'.
  std::vector<test::ListedFile> two = {file_at({"case.TXT"}, 19, 800), file_at({"Case.txt"}, 20, 900),
                                   file_at({"."}, 21, 1000)};
  auto b = build_scan({volume_of("NTFS", one, 0, 0, 1), volume_of("FAT32", two, 0, 0, 2)}, std::nullopt, image);
  select_all(*b.scan);
  test::TempDir dir;
  const std::string dest = dir / "out";
  // Whether a pattern names a fixed folder, tries to climb out or carries slashes, everything must
  // stay inside the destination.
  for (const char* pattern : {"Part", "../..", "/{n}/"}) {
    SCOPED_TRACE(pattern);
    Events run;
    auto r = save_selection(*b.scan, dest, pattern, CancelFlag{}, run.emit());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->copied, 11u) << r->failed.size();
    EXPECT_EQ(r->errors, 0u);
    auto t = tree(dest);
    EXPECT_EQ(t.size(), 11u);
    std::multiset<std::string> contents;
    for (auto& [k, v] : t) {
      contents.insert(v);
      for (auto& part : fs::path(k)) EXPECT_LE(part.string().size(), kMaxNameBytes) << k;
    }
    std::multiset<std::string> want;
    for (uint64_t at = 0, n = 11; n <= 21; at += 100, ++n) want.insert(bytes_at(image, at, n));
    EXPECT_EQ(contents, want);
    // Nothing beside the destination.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
    // Run again: the same names, so everything is skipped.
    auto again = save_selection(*b.scan, dest, pattern, CancelFlag{}, run.emit());
    ASSERT_TRUE(again);
    // The names chosen are the same on a run again, so all eleven are found saved.
    EXPECT_EQ(again->skipped, 11u);
    fs::remove_all(dest);
  }
}

// Nothing is reached by its whole path, so a folder path longer than Linux takes (PATH_MAX,
// 4096 bytes; NTFS allows far longer ones) is saved like any other.
TEST(Save, APathLongerThanLinuxTakesIsSaved) {
  std::vector<uint8_t> image = test::pattern(8192, 5);
  Path deep;
  // Twenty folders of 250 bytes make a 5000-byte folder path, past the 4096-byte limit.
  for (int i = 0; i < 20; ++i) deep.push_back(std::string(250, static_cast<char>('a' + i)));
  auto b = build_scan({volume_of("NTFS", {file_at(Path(deep, "x.txt"), 10, 0), file_at({"ok.txt"}, 20, 100)})},
                      std::nullopt, image);
  select_all(*b.scan);
  test::TempDir dir;
  Events run;
  auto r = save_selection(*b.scan, dir / "out", "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r) << r.error().detail;
  // x.txt at the end of that path counts among the two copied.
  EXPECT_EQ(r->copied, 2u);
  EXPECT_EQ(r->errors, 0u);
  EXPECT_EQ(test::slurp(dir / "out/ok.txt"), bytes_at(image, 100, 20));
}

// A link in the destination (at a folder the save makes, or at a file's name) is never
// followed: the folder's is an error naming it, the file's fails that file, and what the
// links point to stays as it was.
TEST(Save, LinksInTheDestinationAreNeverFollowed) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out", elsewhere = dir / "elsewhere", victim = dir / "victim";
  fs::create_directories(elsewhere);
  { std::ofstream(victim) << std::string(5000, 'v'); }
  fs::create_directories(dest);
  // P1 is a link to another folder: the whole save is refused with an error naming it, and nothing
  // is written through the link.
  fs::create_directory_symlink(elsewhere, dest + "/P1");
  Events run;
  auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, run.emit());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, dest + "/P1 is a symbolic link, which is never followed, not a folder"}));
  EXPECT_TRUE(fs::is_empty(elsewhere));

  fs::remove(dest + "/P1");
  fs::create_directories(dest + "/P1/DCIM");
  // With a link at a file's name, pointing to a 5000-byte file like a.jpg, that file fails and
  // both the link and its target stay as they were.
  fs::create_symlink(victim, dest + "/P1/DCIM/a.jpg");  // the size of the file saved there
  r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, run.emit());
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->failed, std::vector<std::string>{"DCIM\\a.jpg"});
  EXPECT_EQ(r->copied, 5u);
  // The link is not taken for an earlier saved copy, so nothing is skipped.
  EXPECT_EQ(r->skipped, 0u);
  EXPECT_TRUE(fs::is_symlink(dest + "/P1/DCIM/a.jpg"));
  EXPECT_EQ(test::slurp(victim), std::string(5000, 'v'));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A folder swapped for a link while the save runs: the save holds what it opened, and a new
// walk meets the link; nothing lands where the link points.
TEST(Save, AFolderSwappedForALinkDuringTheSave) {
  Fixture f;
  test::TempDir dir;
  const std::string dest = dir / "out", elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  SaveOptions opt;
  bool swapped = false;
  // Gets each folder's path relative to the destination. It acts once, for P1/DCIM, which exists
  // by then, and puts a link in its place.
  opt.after_folder = [&](const std::string& rel) {
    if (rel != "P1/DCIM" || swapped) return;
    swapped = true;
    fs::rename(dest + "/P1/DCIM", dest + "/P1/DCIM.real");
    fs::create_directory_symlink(elsewhere, dest + "/P1/DCIM");
  };
  Events run;
  auto r = save_selection(f.scan(), dest, "P{n}", CancelFlag{}, run.emit(), opt);
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_TRUE(swapped);
  // a.jpg in P1/DCIM is the one file that fails; the other five are saved, and the link's target
  // stays empty.
  EXPECT_EQ(r->failed, std::vector<std::string>{"DCIM\\a.jpg"});
  EXPECT_EQ(r->copied, 5u);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_symlink(dest + "/P1/DCIM"));
}

// The destination is judged before anything is made on it: refused, a missing destination and
// its missing parents are never made.
TEST(SaveFolders, TheNearestFolderThereIsJudgedBeforeAnyIsMade) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string dest;
  };
  const Case cases[] = {
      {"missing destination", dir / "out"},
      {"missing parents", dir / "a/b/out"},
      {"trailing slash", dir / "c/out/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int judged = 0;
    // The judge refuses every folder; it must be called exactly once, before anything is made.
    SaveFolders refusing(c.dest, [&](const os::FolderHandle&) -> std::expected<void, CommandError> {
      ++judged;
      return std::unexpected(CommandError{codes::destination_on_source, {}});
    });
    auto r = refusing.enter("", true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, codes::destination_on_source);
    EXPECT_EQ(judged, 1);
    // After the refusal the temporary folder is still empty: neither the destination nor its
    // parents were made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 0);
    // A null judge accepts, and the destination is then made with all its missing parents,
    // trailing slash included.
    SaveFolders accepting(c.dest, nullptr);
    ASSERT_TRUE(accepting.enter("", true));
    EXPECT_TRUE(fs::is_directory(c.dest));
    // Removes whatever each case made, so the next starts from an empty folder.
    fs::remove_all(dir / "out");
    for (const char* top : {"a", "c"}) fs::remove_all(dir / top);
  }
}

}  // namespace
}  // namespace dm
