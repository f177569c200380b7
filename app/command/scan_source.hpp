// Which disks a save must keep off, from the program's own state: the disk an analysis read,
// or the disk whose copy the analysed image is (copied in this run, or named by its mapfile).
// The page's avoidDisk only adds to them: a page that leaves it out cannot save onto the source.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shared_state.hpp"
#include "engine/os/disk_host.hpp"

namespace dm::command {

// Where the analysis of `image` reads from, asked before it opens it. The mapfile is read only
// for its "# source" lines, which stand at its top: its first 64 KiB.
ScanOrigin scan_origin_of(const std::string& image);

// The disks to keep the save off, each once, the program's own first: the disk analysed, the
// disk copied into the image in this run, the listed disks that the image's mapfile names, then
// the page's avoidDisk.
std::vector<std::string> disks_to_avoid(const Shared& shared, const ScanOrigin& origin,
                                        const std::optional<std::string>& page_disk, const os::DiskHost& host);

}  // namespace dm::command
