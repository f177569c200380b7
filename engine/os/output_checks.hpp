// The checks every output shares: how a name is opened, judged and refused, and whether a file
// found at a name of ours is the user's own. For output_file, folder_handle and reserved_file
// alone.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "../io_error.hpp"
#include "folder_handle.hpp"
#include "output_file.hpp"

namespace dm::os::detail {

inline constexpr uint64_t kMsdosMagic = 0x4d44;
inline constexpr uint64_t kExfatMagic = 0x2011BAB0;
inline constexpr uint64_t kFuseMagic = 0x65735546;

int openat_retrying(int dir, const std::string& name, int flags, mode_t mode);
IoStatus fsync_fd(int fd);
IoResult<OpenedPlace> opened_place(int fd);
// A name is one component: never empty, ".", "..", nor holding a "/" or a NUL.
bool is_plain_name(std::string_view name);
std::unexpected<IoError> not_a_name(std::string_view name);
EntryInfo entry_of(const struct stat& st);
// Why something at `path` cannot be used as `wanted` ("a file" or "a folder").
std::unexpected<IoError> refuse_entry(const std::string& path, EntryKind kind, std::string_view wanted);
// The file system's type (statfs f_type) of the one `fd_on_it` lies on; 0 when unknown.
uint64_t fs_type(int fd_on_it);
// File systems that keep no owner per file (FAT, exFAT, NTFS through the kernel): every file
// shows the owner the mount was given, so the owner tells nothing of who made it.
bool keeps_no_owners(int fd_on_it);
// The rule of check_own for a file's stat; `fd_on_it` is any descriptor on its file system.
IoStatus own_file(const std::string& path, const struct stat& st, bool one_link, int fd_on_it);

}  // namespace dm::os::detail
