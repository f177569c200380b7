#pragma once

namespace dm::os {

// The processors this process may run on (its affinity mask, which a container or taskset
// narrows), at least 1. The count of online processors overstates it there.
unsigned usable_cores();

}  // namespace dm::os
