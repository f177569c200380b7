// The "copy" snapshot as the dm-inspect imaging commands print it: as the page receives it.
#pragma once

#include "app/command/copy_values.hpp"
#include "commands.hpp"
#include "engine/imaging/snapshot.hpp"

namespace dm::inspect {

inline Json snapshot_json(const imaging::CopySnapshot& s) { return command::copy_snapshot_value(s); }

}  // namespace dm::inspect
