// The window's own cache folder: made for the user alone, never through a link or into a folder
// that is not theirs; anything else at its name gives a private folder for the run instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/window/cache_folder.hpp"

namespace dm::window {
namespace {

namespace fs = std::filesystem;

// HOME and XDG_CACHE_HOME for one case, put back afterwards.
class Environment {
 public:
  Environment(const std::string& home, std::optional<std::string> cache) {
    for (const char* name : {"HOME", "XDG_CACHE_HOME"}) {
      const char* v = std::getenv(name);
      saved_.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("HOME", home.c_str(), 1);
    if (cache)
      ::setenv("XDG_CACHE_HOME", cache->c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
  }
  ~Environment() {
    const char* names[] = {"HOME", "XDG_CACHE_HOME"};
    for (size_t i = 0; i < 2; ++i) {
      if (saved_[i])
        ::setenv(names[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(names[i]);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

std::string cache_home() {
  const char* v = std::getenv("XDG_CACHE_HOME");
  return v != nullptr ? v : "";
}

TEST(CacheFolder, OwnFolderOrAPrivateOneForTheRun) {
  char pattern[] = "/tmp/dm-cache-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path top = pattern;
  struct Case {
    const char* name;
    std::function<void(const fs::path& home)> prepare;
    bool relative_xdg;  // XDG_CACHE_HOME set to a relative path, which does not count
    bool own;           // HOME/.cache/dunmarrow is used, else a private temporary folder
  };
  const Case cases[] = {
      {"a home without ~/.cache", [](const fs::path&) {}, false, true},
      {"a folder of ours left open to others is narrowed", [](const fs::path& h) {
         fs::create_directories(h / ".cache" / "dunmarrow");
         ::chmod((h / ".cache" / "dunmarrow").c_str(), 0777);
       },
       false, true},
      {"a relative XDG_CACHE_HOME is passed over", [](const fs::path&) {}, true, true},
      {"a link at the name is never followed", [](const fs::path& h) {
         fs::create_directories(h / ".cache");
         fs::create_directory_symlink(h, h / ".cache" / "dunmarrow");
       },
       false, false},
      {"a file at the name", [](const fs::path& h) {
         fs::create_directories(h / ".cache");
         std::ofstream(h / ".cache" / "dunmarrow") << "x";
       },
       false, false},
      {"a folder of someone else's", [](const fs::path& h) {
         fs::create_directories(h / ".cache" / "dunmarrow");
         ASSERT_EQ(::chown((h / ".cache" / "dunmarrow").c_str(), 65534, 65534), 0);
       },
       false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a folder of someone else's" && ::geteuid() != 0) continue;  // chown needs root
    const fs::path home = top / std::to_string(n++);
    fs::create_directories(home);
    c.prepare(home);
    const auto before = fs::symlink_status(home / ".cache" / "dunmarrow").type();
    Environment env(home, c.relative_xdg ? std::optional<std::string>("cache") : std::nullopt);
    const auto folder = use_own_cache_folder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(cache_home(), *folder);
    struct stat st {};
    ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (c.own) {
      EXPECT_EQ(*folder, (home / ".cache" / "dunmarrow").string());
    } else {
      EXPECT_TRUE(folder->starts_with(fs::temp_directory_path().string() + "/dunmarrow-cache-")) << *folder;
      // What stood at the name is left as it was.
      EXPECT_EQ(fs::symlink_status(home / ".cache" / "dunmarrow").type(), before);
      fs::remove(*folder);
    }
  }
  // XDG_CACHE_HOME, when absolute, is where the folder goes (made when missing).
  {
    const fs::path home = top / "xdg";
    fs::create_directories(home);
    Environment env(home, (top / "elsewhere").string());
    const auto folder = use_own_cache_folder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, (top / "elsewhere" / "dunmarrow").string());
    EXPECT_FALSE(fs::exists(home / ".cache"));
  }
  fs::remove_all(top);
}

}  // namespace
}  // namespace dm::window
