#include "written_places.hpp"

#include <algorithm>

namespace dm::command {
namespace {

// Whether s ends with suffix (written in lower case), ASCII letters compared without case.
bool ends_with_ascii_ci(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(s.end() - static_cast<std::ptrdiff_t>(suffix.size()), s.end(), suffix.begin(),
                    [&](char a, char lower) { return fold(a) == lower; });
}

// "https://…", "smb://…", "file:///…", "mailto:…": a URI scheme before the first "/".
bool is_address(const std::string& path) {
  const size_t colon = path.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const size_t slash = path.find('/');
  if (slash != std::string::npos && slash < colon) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(path[0])) return false;
  return std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

std::unexpected<CommandError> refuse(const std::string& path, std::string_view why) {
  return std::unexpected(CommandError{codes::invalid, path + " " + std::string(why)});
}

bool reachable(Written what, Reach reach) { return reach == Reach::Show || what != Written::Image; }

os::PathKind kind_of(Written what) { return what == Written::Folder ? os::PathKind::Folder : os::PathKind::Regular; }

}  // namespace

void note_written_path(Shared& shared, const std::string& text, Written what) {
  auto id = os::identify_path(text);
  if (!id || id->kind != kind_of(what)) return;
  shared.note_written(WrittenPlace{text, id->key, what});
}

std::expected<std::string, CommandError> written_place(const Shared& shared, const std::string& path, Reach reach) {
  if (is_address(path)) return refuse(path, "is an address, not a folder or file on this computer");
  if (ends_with_ascii_ci(path, ".desktop")) return refuse(path, "is a desktop entry, which would start a program");
  // By text first: a path the program never gave the page is not even looked up, so no name
  // the page makes up is ever opened, not even to be compared.
  const std::vector<WrittenPlace> noted = shared.written_at(path);
  auto allowed = [reach](const WrittenPlace& w) { return reachable(w.what, reach); };
  if (std::none_of(noted.begin(), noted.end(), allowed))
    return refuse(path, reach == Reach::Open ? "is no folder or report that the program wrote in this run"
                                             : "is no folder or file that the program wrote in this run");
  auto id = os::identify_path(path);
  if (id && !id->real.empty()) {
    for (const WrittenPlace& w : noted) {
      if (!allowed(w) || w.key != id->key || id->kind != kind_of(w.what)) continue;
      // A report is a ".txt" the program named; another file that took its place is not.
      if (w.what == Written::Report && !ends_with_ascii_ci(id->real, ".txt")) continue;
      return id->real;
    }
  }
  return refuse(path, "is no longer the folder or file that the program wrote there");
}

}  // namespace dm::command
