// Where the page may have files written: below a folder the user picked in the native dialog in
// this run, or in a folder of the program's own under a place `targets` lists. The web process
// decodes pictures from the disk, so a page taken over must not make the program write into
// the user's home (a shell's start file, an autostart entry, ~/bin). dm-cmd, run by the user,
// writes where it is told. Beside the written-places record that open_path uses: both say what
// the page may reach of the user's files.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shared_state.hpp"
#include "engine/command_error.hpp"
#include "engine/os/disk_host.hpp"

namespace dm::command {

// The program's own folders carry its name, in every language the page speaks ("Recovered by
// Dunmarrow", "Recuperados pelo Dunmarrow", the image folder "Dunmarrow").
inline constexpr std::string_view kOwnFolderMark = "Dunmarrow";

// What is written at the path.
enum class WritePlace : uint8_t {
  Folder,  // a save's or a report's folder; a program's own one is TARGET/<own>/<dated>
  File,    // an image, made in its folder; a program's own one is TARGET/<own>/<name>
};

// The window's dialog, or its automation stand-in, gave `folder`: it is noted as chosen.
void note_chosen_folder(Shared& shared, const std::string& folder);

// Ok where writes are not bound, or `path` lies where the user chose; else "invalid", the
// detail naming the path and why: the home folder itself, a hidden folder of the home (at its
// real place, links followed), or never chosen.
std::expected<void, CommandError> check_chosen_place(const Shared& shared, const os::DiskHost& host,
                                                     const std::string& path, WritePlace what);
// The same with the listed destinations' folders given (`targets`' `folder` of each volume)
// and the home as $HOME names it.
std::expected<void, CommandError> check_chosen_place(const Shared& shared, const std::vector<std::string>& targets,
                                                     const std::string& home, const std::string& path,
                                                     WritePlace what);

// What a folder holds for a save of `source`, as free_space tells the page: a folder of another
// user is "other" whatever it holds, since that user may replace what the save writes there.
std::string_view save_folder_holds(const std::string& path, const std::optional<std::string>& source);

}  // namespace dm::command
