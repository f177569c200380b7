/*
 * Decides whether the page may have a folder or file written at a path once writes are bound to
 * choices. The path's nearest existing ancestor is resolved to its real, link-free place and the
 * parts still to be made are appended. That real place is refused when it is the home folder
 * itself or lies in a hidden folder of the home. Otherwise it is accepted when an ancestor of the
 * resolved folder was noted as chosen, or when it has the shape of one of the program's own
 * folders under a listed destination. note_chosen_folder records picks by identity key, and the
 * check matches against those keys.
 */
#include "chosen_places.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "app/scan/save_record.hpp"
#include "engine/disks/disk_entries.hpp"
#include "engine/disks/path_components.hpp"

namespace dm::command {
namespace {

// Every refusal carries the invalid code, with the path first and then the reason.
std::unexpected<CommandError> refuse(const std::string& path, std::string_view why) {
  return std::unexpected(CommandError{codes::invalid, path + " " + std::string(why)});
}

std::vector<std::string> components(std::string_view path) {
  const std::vector<std::string_view> parts = path_components(path);
  return {parts.begin(), parts.end()};
}

// Rebuilds an absolute path from the first count parts: {a,b,c} with count 2 gives "/a/b", and
// count 0 gives "/".
std::string joined(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
  return out.empty() ? "/" : out;
}

// Empty when the path is not an existing folder; below then matches nothing against it.
std::string real_folder(const std::string& path) {
  auto id = os::identify_path(path);
  return id && id->kind == os::PathKind::Folder ? id->real : std::string();
}

// The parts of `path` below `folder` (both absolute and free of links); nothing when it is not
// below it. `folder` itself gives an empty list.
std::optional<std::vector<std::string>> below(const std::string& path, const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  if (path == folder) return std::vector<std::string>{};
  // The trailing slash keeps folder /mnt/a from matching path /mnt/ab, and the root already serves
  // as its own prefix.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  if (!path.starts_with(prefix)) return std::nullopt;
  return components(std::string_view(path).substr(prefix.size()));
}

bool plain(const std::string& name) { return !name.empty() && name[0] != '.'; }

// TARGET/<own>/<dated> for a folder, TARGET/<own> for an image's folder.
bool own_folder(const std::vector<std::string>& rest, WritePlace what) {
  // A folder must be exactly two plain parts below the destination, such as {"Recovered by
  // Dunmarrow", "run"}; an image's folder must be a single part.
  const size_t depth = what == WritePlace::Folder ? 2 : 1;
  if (rest.size() != depth || !std::all_of(rest.begin(), rest.end(), plain)) return false;
  // Only the first part must carry the mark, and it may appear anywhere in that part, with case
  // counting.
  return rest[0].find(kOwnFolderMark) != std::string::npos;
}

}  // namespace

void note_chosen_folder(Shared& shared, const std::string& folder) {
  auto id = os::identify_path(folder);
  // Only an existing folder is noted, and it is noted by the key identify_path gives, not by its
  // text.
  if (id && id->kind == os::PathKind::Folder) shared.note_chosen(id->key);
}

std::expected<void, CommandError> check_chosen_place(const Shared& shared, const std::vector<std::string>& targets,
                                                     const std::string& home, const std::string& path,
                                                     WritePlace what) {
  // When writes are not bound, every path passes unchecked.
  if (!shared.writes_bound()) return {};
  if (!path.starts_with("/")) return refuse(path, "is not an absolute path");
  std::vector<std::string> parts = components(path);
  if (std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p == "." || p == ".."; }))
    return refuse(path, "names . or .., which the program never sends");
  // For a file, its own name must be plain; it is then dropped, so the checks below judge the
  // folder that will hold it.
  if (what == WritePlace::File) {
    if (parts.empty() || !plain(parts.back())) return refuse(path, "is no name for a file of the program's own");
    parts.pop_back();
  }
  // The folder's real place: its nearest existing ancestor with every link followed, and the
  // parts still to be made below it. A link named like the program's folder and pointing into
  // ~/.config counts as ~/.config.
  size_t existing = parts.size();
  os::PathIdentity found;
  // Walks up from the full path, with existing counting the leading parts tried; 0 tries "/".
  // Example: for /media/x/new/dir where only /media/x exists, the walk stops at existing 2.
  for (;; --existing) {
    auto id = os::identify_path(joined(parts, existing));
    if (id && id->kind == os::PathKind::Folder && !id->real.empty()) {
      found = *id;
      break;
    }
    // The test follows the lookup, so "/" is tried before giving up and existing never wraps below
    // zero.
    if (existing == 0) return refuse(path, "lies in no folder that can be found");
  }
  std::string real = found.real;
  // The parts not yet made are appended to the real ancestor, so a new folder is judged where it
  // will appear.
  for (size_t i = existing; i < parts.size(); ++i) real += (real == "/" ? "" : "/") + parts[i];

  // An empty home, or one that is not a folder, gives an empty real_home, which below never
  // matches, so the home checks are skipped.
  const std::string real_home = home.empty() ? std::string() : real_folder(home);
  if (auto rest = below(real, real_home)) {
    if (rest->empty())
      return refuse(path, what == WritePlace::Folder
                              ? "is the home folder itself: the page writes into a folder of its own"
                              : "lies in the home folder itself: the page writes into a folder of its own");
    // A hidden part at any depth below the home refuses: both ~/.config/autostart and ~/docs/.x.
    if (!std::all_of(rest->begin(), rest->end(), plain))
      return refuse(path, "lies in a hidden folder of the home, where the user's settings and programs are");
  }
  // A folder the user picked, or one below it.
  for (std::string at = found.real;;) {
    auto id = os::identify_path(at);
    if (id && shared.was_chosen(id->key)) return {};
    if (at == "/") break;
    const size_t slash = at.rfind('/');
    at = slash == 0 ? std::string("/") : at.substr(0, slash);
  }
  // A listed destination accepts only a path of its own-folder shape below it.
  for (const std::string& target : targets)
    if (auto rest = below(real, real_folder(target)); rest && own_folder(*rest, what)) return {};
  return refuse(path, "was never chosen: it is neither below a folder picked in this run nor a folder of the "
                      "program's own on a listed destination");
}

std::expected<void, CommandError> check_chosen_place(const Shared& shared, const os::DiskHost& host,
                                                     const std::string& path, WritePlace what) {
  if (!shared.writes_bound()) return {};
  std::vector<std::string> folders;
  for (const TargetEntry& t : run_targets(host, std::nullopt))
    if (!t.folder.empty()) folders.push_back(t.folder);
  // An unset $HOME means no home checks.
  const char* home = std::getenv("HOME");
  return check_chosen_place(shared, folders, home != nullptr ? home : "", path, what);
}

std::string_view save_folder_holds(const std::string& path, const std::optional<std::string>& source) {
  struct stat st {};
  // A folder owned by another user than the effective one is "other" before anything else; if stat
  // fails or the path is no folder, folder_holds answers.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid != ::geteuid()) return "other";
  return folder_holds(path, source);
}

}  // namespace dm::command
