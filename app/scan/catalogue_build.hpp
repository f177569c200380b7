// The catalogue pass of an analysis: one walk over every listing entry of every volume that
// builds the folder rows and the files, gives each file its kind and its state against the
// map, and then sorts the tree and sets the first selection.
#pragma once

#include <string_view>

#include "engine/progress.hpp"
#include "scan.hpp"

namespace dm {

// The lower-cased text after the last dot when the dot is not the name's first byte and
// fewer than 9 bytes follow it; else empty.
std::string file_extension(std::string_view name);
FileKind kind_of_extension(std::string_view ext);

// Fills the rows, files, folder index and selection of a Scan whose volumes, map and image
// are in place (the files' names point into the volumes' listings, which must not change
// afterwards). deleted_dir is the deleted-files folder's name, which no live entry at a volume's root holds. Sends
// "check" events through progress, the last with done = total. Cannot fail.
void build_catalogue(Scan& scan, std::string_view deleted_dir, const ProgressFn& progress);

}  // namespace dm
