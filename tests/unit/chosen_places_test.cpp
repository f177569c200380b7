// Where the page may have files written: a table of places in a made-up home, with a volume's
// folder beside it, as a taken-over page would name them and as the page's own flows do.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/command/chosen_places.hpp"
#include "test_support.hpp"

namespace dm::command {
namespace {

TEST(ChosenPlaces, ThePageWritesOnlyWhereTheUserChose) {
  test::TempDir dir;
  // The home and the volume are both targets, and the home is also passed as the user's home,
  // which is what lets the check refuse the home itself and its hidden folders.
  const std::string home = dir / "home";
  const std::string volume = dir / "stick";
  // .local/share/applications and the volume's program-named folder are left uncreated, so some
  // cases check paths that do not exist yet.
  for (const std::string& d : {home + "/.config/autostart", home + "/.ssh", home + "/bin", home + "/Pictures/Picked",
                               home + "/Recovered by Dunmarrow", volume + "/Recovered by Dunmarrow"})
    std::filesystem::create_directories(d);
  // A folder named as the program's, leading into the settings.
  std::filesystem::create_symlink(home + "/.config", home + "/Dunmarrow");
  // Shared carries the state the check reads: whether writes are bound to choices, and which
  // folders were noted as chosen.
  Shared shared;
  const std::vector<std::string> targets = {home, volume};
  // Fixes the shared state, the target list and the home, so each case passes only the path and
  // whether a file or a folder is to be written there.
  auto check = [&](const std::string& path, WritePlace what) {
    return check_chosen_place(shared, targets, home, path, what);
  };
  // dm-cmd: the user's own word at a terminal.
  EXPECT_TRUE(check(home, WritePlace::Folder));
  // Order matters. Before this call the home itself passes, as a terminal user's own choice. After
  // it, only noted choices and the program's own places pass, so the table below expects the same
  // home path to be refused.
  shared.bind_writes_to_choices();
  note_chosen_folder(shared, home + "/Pictures/Picked");

  // why is the reason the refusal's detail must start with, after the path and a space. A null why
  // means the write must be accepted.
  struct Case {
    const char* name;
    std::string path;
    WritePlace what;
    const char* why;  // nothing: written
  };
  // The case for the program's name linked into the settings is refused as a hidden folder,
  // although nothing in its text is hidden. A way out through .. is refused by its name alone. The
  // program's folder is accepted only one level down: the folder itself and a deeper folder are
  // refused. A translated recovery folder that was never created is still expected to pass.
  const Case cases[] = {
      {"the home", home, WritePlace::Folder, "is the home folder itself"},
      {"the home, spelt with a slash", home + "/", WritePlace::Folder, "is the home folder itself"},
      {"an image in the home", home + "/disk.img", WritePlace::File, "lies in the home folder itself"},
      {"the autostart folder", home + "/.config/autostart", WritePlace::Folder, "lies in a hidden folder of the home"},
      {"a new folder in the settings", home + "/.local/share/applications", WritePlace::Folder,
       "lies in a hidden folder of the home"},
      {"the program's name linked into the settings", home + "/Dunmarrow/autostart", WritePlace::Folder,
       "lies in a hidden folder of the home"},
      {"an image among the keys", home + "/.ssh/authorized_keys", WritePlace::File,
       "lies in a hidden folder of the home"},
      {"~/bin", home + "/bin", WritePlace::Folder, "was never chosen"},
      {"a folder of ~/bin", home + "/bin/x", WritePlace::Folder, "was never chosen"},
      {"an image in ~/bin", home + "/bin/x.img", WritePlace::File, "was never chosen"},
      {"a hidden image in the program's folder", volume + "/Dunmarrow/.x.img", WritePlace::File,
       "is no name for a file of the program's own"},
      {"a way out of a picked folder", home + "/Pictures/Picked/../../bin", WritePlace::Folder, "names . or .."},
      {"a relative path", "Pictures/Picked", WritePlace::Folder, "is not an absolute path"},
      {"the program's folder itself", volume + "/Recovered by Dunmarrow", WritePlace::Folder, "was never chosen"},
      {"too deep in the program's folder", volume + "/Recovered by Dunmarrow/a/b", WritePlace::Folder,
       "was never chosen"},
      {"a volume's root", volume, WritePlace::Folder, "was never chosen"},
      {"the picked folder", home + "/Pictures/Picked", WritePlace::Folder, nullptr},
      {"a dated folder in the picked folder", home + "/Pictures/Picked/Stick 2026-01-05 (2)", WritePlace::Folder,
       nullptr},
      {"an image in the picked folder", home + "/Pictures/Picked/disk.img", WritePlace::File, nullptr},
      {"the volume's dated folder", volume + "/Recovered by Dunmarrow/Stick 2026-01-05", WritePlace::Folder, nullptr},
      {"in another language", volume + "/Recuperados pelo Dunmarrow/Cartão 2026-01-05", WritePlace::Folder, nullptr},
      {"the home's dated folder", home + "/Recovered by Dunmarrow/Stick 2026-01-05", WritePlace::Folder, nullptr},
      {"the volume's image", volume + "/Dunmarrow/WD Elements-1234.img", WritePlace::File, nullptr},
      {"an image in the program's folder linked into the settings", home + "/Dunmarrow/WD.img", WritePlace::File,
       "lies in a hidden folder of the home"},
  };
  for (const Case& c : cases) {
    // Names the failing case in gtest's output, since the loop gives every case the same source
    // line.
    SCOPED_TRACE(c.name);
    auto r = check(c.path, c.what);
    if (c.why == nullptr) {
      // On an unexpected refusal, prints its detail.
      EXPECT_TRUE(r) << r.error().detail;
      continue;
    }
    // ASSERT rather than EXPECT: when the check passes there is no error, and reading error() on
    // the next lines would not be valid.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, codes::invalid);
    // The detail only has to begin with the path and the reason, so text the check adds after them
    // does not break the case.
    EXPECT_TRUE(r.error().detail.starts_with(c.path + " " + c.why)) << r.error().detail;
  }
}

// save_folder_holds is expected to answer "other" for a folder owned by another user, even when
// anyone may write there. It answers "nothing" for the test's own folder and for a path that does
// not exist.
TEST(ChosenPlaces, AnotherUsersFolderHoldsOther) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  test::TempDir dir;
  const std::string shared_folder = dir / "shared";
  const std::string own = dir / "own";
  std::filesystem::create_directories(shared_folder);
  std::filesystem::create_directories(own);
  // Hands the folder to uid and gid 65534, so its owner differs from the root user that runs the
  // test.
  ASSERT_EQ(::chown(shared_folder.c_str(), 65534, 65534), 0);
  // Mode 0777 lets anyone write there, so only ownership can tell the two folders apart.
  ASSERT_EQ(::chmod(shared_folder.c_str(), 0777), 0);
  EXPECT_EQ(save_folder_holds(shared_folder, std::nullopt), "other");
  EXPECT_EQ(save_folder_holds(own, std::nullopt), "nothing");
  EXPECT_EQ(save_folder_holds(dir / "missing", std::nullopt), "nothing");
}

}  // namespace
}  // namespace dm::command
