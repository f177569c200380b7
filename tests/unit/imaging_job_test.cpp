#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "engine/imaging/imaging_job.hpp"
#include "engine/imaging/mapfile.hpp"
#include "engine/os/output_file.hpp"
#include "test_support.hpp"

// What flock answers while a test asks for a failure (0: the real flock). The image's lock is
// the program's only flock, and no file system here refuses one.
static int g_flock_errno = 0;

extern "C" int flock(int fd, int operation) noexcept {
  if (g_flock_errno != 0) {
    errno = g_flock_errno;
    return -1;
  }
  static const auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
  return real(fd, operation);
}

namespace dm::imaging {
namespace {

namespace fs = std::filesystem;

void spill(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string text_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A folder of its own, a source file in it, and an environment whose clock moves 100 ms at
// every look and whose sleep never waits.
struct JobFixture : ::testing::Test {
  void SetUp() override {
    source = dir + "/source.bin";
    data = test::pattern(300 * 1024 + 512, 7);
    spill(source, text_of(data));
    env.host = &host;
    env.emit = [this](const CopySnapshot& s) { events.push_back(s); };
    env.clock = [this] { return now += std::chrono::milliseconds(100); };
    env.sleep = [](std::chrono::nanoseconds) {};
    env.plan_areas = [](const Source&) { return std::vector<Extent>{{0, 4096}}; };
  }

  std::expected<CopyResult, CommandError> run(const std::string& image, CancelFlag cancel = {}) {
    return run_imaging(source, image, false, cancel, env);
  }

  test::TempDir tmp;
  std::string dir = tmp.path(), source;
  std::vector<uint8_t> data;
  os::DiskHost host;
  ImagingEnv env;
  Instant now{};
  std::vector<CopySnapshot> events;
};

TEST(ImagingJob, DeviceImagePaths) {
  const std::pair<const char*, bool> cases[] = {
      {"\\\\.\\PhysicalDrive1", true}, {"\\\\.\\", true},  {"\\\\.", false},       {"/dev", true},
      {"/dev/sdb", true},              {"//dev/x", true},  {"\\dev\\x", true},     {"/devices/x", false},
      {"/tmp/dev/x", false},           {"dev/x", false},   {"/home/u/x.img", false}, {"", false},
  };
  for (const auto& [path, device] : cases) EXPECT_EQ(is_device_image_path(path), device) << path;
}

TEST_F(JobFixture, CopiesAndReportsTheSavedMap) {
  std::string image = dir + "/new/folder/copy.img";
  auto r = run(image);
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->outcome, CopyOutcome::Completed);
  EXPECT_EQ(outcome_word(r->outcome), "completed");
  EXPECT_EQ(r->image, image);
  EXPECT_EQ(test::slurp(image), text_of(data));
  EXPECT_EQ(r->last.phase, "finished");
  EXPECT_EQ(r->last.finished, data.size());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), r->last);  // the final event and the reply carry one snapshot
  // elapsed runs to the end of the job; last_good stays at the latest tick.
  EXPECT_GT(r->last.elapsed_secs, r->last.last_good_secs);
  auto map = parse_mapfile(test::slurp(image + ".map"), data.size());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->current_phase, ImagingPhase::Finished);
}

TEST_F(JobFixture, FinishedMapReadsNothing) {
  std::string image = dir + "/copy.img";
  std::string other(data.size() + 4096, 'x');  // longer than the source, and not its bytes
  spill(image, other);
  spill(image + ".map", "0x0 + 1\n0x0 " + std::to_string(data.size()) + " +\n");
  auto r = run(image);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, CopyOutcome::Completed);
  EXPECT_EQ(test::slurp(image), other);  // nothing read, nothing written, not shortened
  EXPECT_EQ(parse_mapfile(test::slurp(image + ".map"), data.size())->current_phase, ImagingPhase::Finished);
}

TEST_F(JobFixture, NonTriedBytesUnderALaterPhaseAreCopiedFirst) {
  std::string image = dir + "/copy.img";
  spill(image, std::string(data.size(), '\0'));
  // Phase trimming, yet the second half was never tried.
  uint64_t half = data.size() / 2 / 512 * 512;
  spill(image + ".map", "0x0 * 1\n0x0 " + std::to_string(half) + " ?\n" + std::to_string(half) + " " +
                            std::to_string(data.size() - half) + " ?\n");
  auto r = run(image);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, CopyOutcome::Completed);
  EXPECT_EQ(test::slurp(image), text_of(data));
}

TEST_F(JobFixture, CancelledRunSavesThePhaseThatWasRunning) {
  std::string image = dir + "/copy.img";
  CancelFlag cancel;
  cancel.cancel();
  auto r = run(image, cancel);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, CopyOutcome::Cancelled);
  EXPECT_EQ(outcome_word(r->outcome), "cancelled");
  EXPECT_EQ(r->last.phase, "copying");
  EXPECT_EQ(r->last.non_tried, data.size());
  auto copy = existing_copy(image);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->finished, 0u);
  EXPECT_EQ(copy->size, data.size());
  EXPECT_FALSE(copy->complete);
}

TEST_F(JobFixture, MapfileOfAnotherDiskIsRefusedAndKept) {
  std::string image = dir + "/copy.img";
  spill(image, std::string(data.size(), '\0'));
  for (uint64_t end : {data.size() - 512, data.size() + 512, uint64_t{0}}) {
    std::string text = "0x0 ? 1\n";
    if (end > 0) text += "0x0 " + std::to_string(end) + " +\n";
    spill(image + ".map", text);
    auto r = run(image);
    ASSERT_FALSE(r) << end;
    EXPECT_EQ(r.error().code, codes::invalid);
    EXPECT_EQ(test::slurp(image + ".map"), text);
  }
  for (std::string text : {std::string("0x0 ? 1\n0x0 12 q\n"), std::string("0x0 ? 1\n\xff\xfe\n")}) {
    spill(image + ".map", text);
    auto r = run(image);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, codes::invalid);
    EXPECT_EQ(test::slurp(image + ".map"), text);
    EXPECT_FALSE(existing_copy(image));
  }
  EXPECT_EQ(mapfile_blocks_end("0x0 ? 1\n0x0 0x200 +\n0x400 0 ?\n0x200 0x200 -\n"), std::optional<uint64_t>(0x400));
}

TEST_F(JobFixture, SecondRunOnTheSameImageIsRefused) {
  std::string image = dir + "/copy.img";
  auto holder = os::OutputFile::open_read_write(image);
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->try_lock().value(), os::LockState::Held);
  auto r = run(image);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, image + " is being written by another copy"}));
  EXPECT_FALSE(fs::exists(image + ".map"));
  EXPECT_EQ(fs::file_size(image), 0u);
}

// A file system without locks (a network share answering ENOLCK) lets the copy go on unlocked;
// any other failure of the lock ends the job before anything is written.
TEST_F(JobFixture, ImageLockUnsupportedGoesOnAndAFailedLockIsAnError) {
  struct FlockAnswer {
    explicit FlockAnswer(int e) { g_flock_errno = e; }
    ~FlockAnswer() { g_flock_errno = 0; }
  };
  std::string image = dir + "/copy.img";
  {
    FlockAnswer unsupported(ENOLCK);
    auto r = run(image);
    ASSERT_TRUE(r) << r.error().detail;
    EXPECT_EQ(r->outcome, CopyOutcome::Completed);
  }
  EXPECT_EQ(test::slurp(image), text_of(data));
  std::string other = dir + "/other.img";
  {
    FlockAnswer failing(EINVAL);
    auto r = run(other);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), error_from_io(IoError::from_errno(EINVAL)));
  }
  EXPECT_FALSE(fs::exists(other + ".map"));
  EXPECT_EQ(fs::file_size(other), 0u);
}

// The source itself at the image's name, through a symbolic link (never followed) or a hard
// link (the same file, whatever its name): it is never written.
TEST_F(JobFixture, ImageThatIsTheSourceFileIsRefused) {
  std::string link = dir + "/link.img";
  fs::create_symlink(source, link);
  auto r = run(link);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, link + " is a symbolic link, which is never followed, not a file"}));
  std::string hard = dir + "/hard.img";
  fs::create_hard_link(source, hard);
  spill(hard + ".map", mapfile_text(new_map(data.size())));
  r = run(hard);
  ASSERT_FALSE(r);
  // A second name of any file, the source's too, is never written through.
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, hard + " is not the user's own file: it has other names (hard "
                                                            "links) that would be written through"}));
  EXPECT_EQ(test::slurp(source), text_of(data));
  EXPECT_FALSE(fs::exists(link + ".map"));
}

// The path looked harmless when it was checked, but the folder opened lies on the source's disk
// (a link changed in between): the open folder itself is judged, before anything is made.
class MovedPathHost : public os::DiskHost {
 public:
  MovedPathHost(os::HostRoots roots, std::string source, os::DevNum source_dev)
      : os::DiskHost(std::move(roots)), source_(std::move(source)), source_dev_(source_dev) {}
  std::optional<os::DevNum> block_device_number(const std::string& path) const override {
    if (path == source_) return source_dev_;
    return std::nullopt;
  }
  IoResult<os::PathPlace> locate(const std::string& path) const override {
    return os::PathPlace{path, os::DevNum{250, 999}, std::nullopt};
  }

 private:
  std::string source_;
  os::DevNum source_dev_;
};

TEST_F(JobFixture, OpenedImageOnTheSourceDiskIsRefused) {
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  os::DevNum here{static_cast<uint32_t>(major(st.st_dev)), static_cast<uint32_t>(minor(st.st_dev))};
  fs::create_directories(dir + "/sys");
  spill(dir + "/mountinfo", "");
  os::HostRoots roots{dir + "/sys", dir + "/mountinfo", dir + "/by-label", dir + "/udev"};
  MovedPathHost moved(roots, source, here);
  env.host = &moved;
  std::string image = dir + "/copy.img";
  auto r = run(image);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, codes::destination_on_source);
  EXPECT_FALSE(fs::exists(image));  // the folder is judged before anything is made in it
  EXPECT_FALSE(fs::exists(image + ".map"));
}

// An image that cannot be opened is an error before anything is written.
TEST_F(JobFixture, ImageThatCannotBeOpenedIsAnErrorAndNoMapfileIsMade) {
  std::string folder = dir + "/a-folder.img";
  fs::create_directory(folder);
  std::string fifo = dir + "/a-pipe.img";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& image : {folder, fifo}) {
    auto r = run(image);
    ASSERT_FALSE(r) << image;
    EXPECT_EQ(r.error().code, codes::invalid) << image;
    EXPECT_FALSE(fs::exists(image + ".map")) << image;
    EXPECT_FALSE(fs::exists(image + ".map.tmp")) << image;
  }
}

// A file where the image's folder should be, or something other than a file in the mapfile's
// place (a pipe would block the read for ever): each ends the job with an error, before
// anything is written, and leaves what was there alone.
TEST_F(JobFixture, FoldersAndMapfilesThatCannotBeUsed) {
  spill(dir + "/plain", "x");
  auto r = run(dir + "/plain/sub/copy.img");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), error_from_io(IoError::from_errno(ENOTDIR)));
  EXPECT_EQ(test::slurp(dir + "/plain"), "x");

  std::string piped = dir + "/piped.img";
  ASSERT_EQ(::mkfifo((piped + ".map").c_str(), 0600), 0);
  std::string folder = dir + "/foldered.img";
  fs::create_directory(folder + ".map");
  for (const std::string& image : {piped, folder}) {
    auto e = run(image);
    ASSERT_FALSE(e) << image;
    EXPECT_EQ(e.error().code, codes::invalid) << image;
    EXPECT_FALSE(fs::exists(image)) << image << ": the image was made";
    EXPECT_FALSE(existing_copy(image)) << image;
  }
}

// The process may write no byte past `limit` in any file (as a quota on file size would):
// the image cannot be extended, or its writes past the limit fail with EFBIG.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t limit) {
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit lower = old;
    lower.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
  }
  rlimit old{};
  void (*old_handler)(int) = nullptr;
};

// The new image's mapfile is made before the image grows, so a run stopped there leaves a copy
// that says whose it is and is resumed, never a file that no mapfile describes.
TEST_F(JobFixture, ImageThatCannotBeExtendedIsAnErrorAndLeavesAResumableCopy) {
  std::string image = dir + "/copy.img";
  std::expected<CopyResult, CommandError> r;
  {
    FileSizeLimit limit(64 << 10);
    r = run(image);
  }
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, codes::io);
  EXPECT_NE(r.error().detail.find("too large"), std::string::npos) << r.error().detail;
  EXPECT_EQ(fs::file_size(image), 0u);
  auto map = parse_mapfile(test::slurp(image + ".map"), data.size());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->bytes_with(BlockStatus::NonTried), data.size());
  auto again = run(image);
  ASSERT_TRUE(again) << again.error().detail;
  EXPECT_EQ(test::slurp(image), text_of(data));
}

// A write error other than a full disk ends the job with that error, after one more save of
// the mapfile: what was copied before it is kept, and the run can be resumed.
TEST_F(JobFixture, ImageWriteErrorEndsTheJobAfterALastSave) {
  std::string image = dir + "/copy.img";
  spill(image, std::string(data.size(), '\0'));  // no extension needed
  spill(image + ".map", mapfile_text(new_map(data.size())));
  const uint64_t limit = 128 << 10;
  std::expected<CopyResult, CommandError> r;
  {
    FileSizeLimit cap(limit);
    r = run(image);
  }
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, codes::io);
  auto map = parse_mapfile(test::slurp(image + ".map"), data.size());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->current_phase, ImagingPhase::Copying);
  EXPECT_EQ(map->bytes_with(BlockStatus::Finished), limit);
  EXPECT_EQ(map->bytes_with(BlockStatus::NonTried), data.size() - limit);
  EXPECT_EQ(test::slurp(image).substr(0, limit), text_of(data).substr(0, limit));
  // Resumed without the limit, the copy completes.
  auto again = run(image);
  ASSERT_TRUE(again) << again.error().detail;
  EXPECT_EQ(again->outcome, CopyOutcome::Completed);
  EXPECT_EQ(test::slurp(image), text_of(data));
}

// A link at the mapfile's temporary name (to a file of the user's, or to /dev/full) is never
// followed: the job ends with an error naming it, and what it points to keeps its bytes.
TEST_F(JobFixture, LinkAtTheTemporaryMapfileIsNeverFollowed) {
  const std::string victim = dir + "/victim";
  spill(victim, "the user's own bytes");
  for (const std::string& target : {victim, std::string("/dev/full")}) {
    SCOPED_TRACE(target);
    std::string image = dir + "/copy" + std::to_string(target.size()) + ".img";
    fs::create_symlink(target, image + ".map.tmp");
    auto r = run(image);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              (CommandError{codes::invalid, image + ".map.tmp is a symbolic link, which is never followed, not a file"}));
    EXPECT_TRUE(fs::is_symlink(image + ".map.tmp"));
    EXPECT_FALSE(fs::exists(image + ".map"));
  }
  EXPECT_EQ(test::slurp(victim), "the user's own bytes");
}

// A copy knows its disk. Another disk of the same size (another card behind the same reader)
// never resumes it, never overwrites it and never finds it complete; a mapfile without the
// identity (GNU ddrescue's) is judged as before.
TEST_F(JobFixture, AnotherDisksCopyIsNeverTakenForThisOne) {
  std::string image = dir + "/card.img";
  auto first = run(image);
  ASSERT_TRUE(first) << first.error().detail;
  const std::string map_text = test::slurp(image + ".map");
  // A disk's whole content is for its owner alone.
  for (const std::string& p : {image, image + ".map"})
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << p;
  EXPECT_NE(map_text.find("\n# source size: " + std::to_string(data.size()) + "\n"), std::string::npos) << map_text;
  EXPECT_NE(map_text.find("\n# source medium: sha256:"), std::string::npos) << map_text;

  const std::string other = dir + "/other.bin";
  std::vector<uint8_t> other_data = test::pattern(data.size(), 8);
  spill(other, text_of(other_data));
  auto r = run_imaging(other, image, false, CancelFlag{}, env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, image + " is taken: it is the copy of another disk (a medium "
                                                             "whose first sectors differ), never resumed or overwritten"}));
  EXPECT_EQ(test::slurp(image), text_of(data));
  EXPECT_EQ(test::slurp(image + ".map"), map_text);
  EXPECT_FALSE(existing_copy(image, other));
  auto mine = existing_copy(image, source);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->complete);
  EXPECT_TRUE(existing_copy(image));  // without a source nothing is compared

  // Each field the two sides both know is compared; an unknown one is no difference.
  struct Case {
    const char* what;
    SourceIdentity recorded;
    bool other;
  } cases[] = {
      {"same everything", {data.size(), "Generic Card", "0001", "", false}, false},
      {"unknown model and serial", {data.size(), "", "", "", false}, false},
      {"another model", {data.size(), "Other Card", "0001", "", false}, true},
      {"another serial", {data.size(), "Generic Card", "0002", "", false}, true},
      {"another size", {data.size() + 512, "", "", "", false}, true},
      {"an unreadable identity line", {std::nullopt, "", "", "", true}, true},
  };
  env.identify = [&](const std::string&, const Source& s) {
    return SourceIdentity{s.length(), "Generic Card", "0001", "", false};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string img = dir + "/" + c.what + ".img";
    const std::string text = "# Mapfile\n" + identity_comment_lines(c.recorded) + (c.recorded.damaged ? "# source size: x\n" : "") +
                             "0x0 + 1\n0x0 " + std::to_string(data.size()) + " +\n";
    spill(img, text_of(data));
    spill(img + ".map", text);
    auto res = run(img);
    EXPECT_EQ(res.has_value(), !c.other);
    if (!res) {
      EXPECT_TRUE(res.error().detail.starts_with(img + " is taken: it is the copy of another disk ("));
    }
    if (c.other) {
      EXPECT_EQ(test::slurp(img + ".map"), text);
    }
  }
  env.identify = nullptr;

  // GNU ddrescue's mapfile names no disk: judged by its length alone, resumed, and from then on
  // it names this one.
  const std::string theirs = dir + "/ddrescue.img";
  spill(theirs, text_of(other_data));
  spill(theirs + ".map", "# Mapfile. Created by GNU ddrescue version 1.27\n0x0 + 1\n0x0 " +
                             std::to_string(data.size()) + " +\n");
  auto resumed = run_imaging(other, theirs, false, CancelFlag{}, env);
  ASSERT_TRUE(resumed) << resumed.error().detail;
  EXPECT_NE(test::slurp(theirs + ".map").find("# source medium: sha256:"), std::string::npos);
  EXPECT_FALSE(run(theirs));
}

// A user's own file with the image's name is never made an image; an empty one is used.
TEST_F(JobFixture, UsersFileAtTheImageNameIsNeverOverwritten) {
  const std::string image = dir + "/My thesis.img";
  spill(image, "chapter one");
  auto r = run(image);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (CommandError{codes::invalid, image + " is taken: a file that no map file describes, never overwritten"}));
  EXPECT_EQ(test::slurp(image), "chapter one");
  EXPECT_FALSE(fs::exists(image + ".map"));
  spill(image, "");
  auto ok = run(image);
  ASSERT_TRUE(ok) << ok.error().detail;
  EXPECT_EQ(test::slurp(image), text_of(data));
}

TEST_F(JobFixture, ExistingCopyOfNothing) {
  EXPECT_FALSE(existing_copy(dir + "/none.img"));
  spill(dir + "/alone.img.map", "0x0 ? 1\n0x0 0x1000 +\n");
  auto c = existing_copy(dir + "/alone.img");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->finished, 0u);  // parsed against size 0
  EXPECT_EQ(c->size, 0u);
  EXPECT_FALSE(c->complete);
}

}  // namespace
}  // namespace dm::imaging
