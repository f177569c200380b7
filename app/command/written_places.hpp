// What the page may have opened or shown: only folders and files that the program wrote in this
// run, named by the very path the program gave the page, and still the same folder or file.
// Anything else (a web address, a desktop entry, a file the program never wrote) goes to no
// opener: xdg-open would hand an address to a browser or a network client, and start the
// program a desktop entry names.
#pragma once

#include <expected>
#include <string>

#include "app/shared_state.hpp"
#include "engine/command_error.hpp"

namespace dm::command {

// Notes the folder or file at `text` as written by the program, when it is there now as the
// kind `what` needs (a folder for Folder, a regular file otherwise). Called by the job that
// wrote it, after writing.
void note_written_path(Shared& shared, const std::string& text, Written what);

enum class Reach : uint8_t {
  Open,  // open_path: a folder, or a report
  Show,  // show_path: any of them, the image too, shown selected in its folder
};

// The kernel's name (absolute, free of links) of the folder or file that `path` names, when
// the program wrote it in this run and `reach` allows it; else "invalid", the detail saying why.
// Handing on that name rather than the page's text, no link swapped in later is followed by
// the opener, and the opener never sees a text it could take for an address or an option.
std::expected<std::string, CommandError> written_place(const Shared& shared, const std::string& path, Reach reach);

}  // namespace dm::command
