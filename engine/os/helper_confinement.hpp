// What the disk helper keeps of root once it runs: the two capabilities its disk queries need,
// no way to gain others, and a filter of the system calls it makes. A helper that a hostile
// request or a bug took over could then still open a whole disk read-only and ask for its
// health records, and little else: no writing a file, no reading one outside /dev, /sys and its
// own process files, no mounting, no starting a program, no loading a module, no signalling
// another of root's processes.
#pragma once

#include <cstdint>

#include "../io_error.hpp"

namespace dm::os {

// The capabilities kept, as bits of the kernel's capability sets (CapEff in /proc/PID/status):
// CAP_SYS_RAWIO for SG_IO with ATA pass-through, CAP_SYS_ADMIN for the NVMe admin commands.
// Opening a disk's node needs none: udev makes them root's, so uid 0 opens them as their owner.
uint64_t helper_capabilities();

// The exit code of a helper that made a system call outside its filter; it says which on
// standard error first.
inline constexpr int kRefusedCallExit = 159;

// Drops every capability but helper_capabilities() from the effective, permitted, inheritable,
// ambient and bounding sets, sets no-new-privileges, makes the process undumpable, limits its
// opens by place (Landlock; a kernel without it is told on standard error) and installs the
// filter on every thread. Call it once, early, while the process has one thread (the
// capability sets are per thread). A process that is not root keeps what little it has.
// An error means the helper must not go on: it would serve unconfined.
IoStatus confine_disk_helper();

}  // namespace dm::os
