#include "write_place.hpp"

#include "volume_list.hpp"

namespace dm {

WritePlace write_place(const os::DiskHost& host, const std::vector<VolumeRecord>& volumes, const VolumeRecord& volume) {
  if (host.writable(volume.root)) return {volume.root, true};
  auto home = host.environment("HOME");
  if (!home || home->empty() || home->front() != '/') return {volume.root, false};
  // The home's real place decides its volume (a home reached through a link lives where the
  // link points); the path shown stays the one the user knows. A home that does not exist
  // cannot take the folders.
  auto real = host.real_path(*home);
  if (!real) return {volume.root, false};
  const VolumeRecord* holder = volume_for_path(volumes, *real);
  if (holder == nullptr || holder->root != volume.root || !host.writable(*real)) return {volume.root, false};
  return {lexically_normal(*home), true};
}

}  // namespace dm
