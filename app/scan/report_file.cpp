#include "report_file.hpp"

#include <cstdio>
#include <span>

#include "engine/imaging/imaging_job.hpp"
#include "engine/os/folder_handle.hpp"
#include "engine/plan/sanitize_file_name.hpp"

namespace dm {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Byte length of a character at s[i] that must not reach the reader as it is: a control
// character (C0 but line feed and tab, DEL, C1), a bidirectional embedding, override or isolate
// (U+202A to U+202E, U+2066 to U+2069) or a direction mark (U+200E, U+200F, U+061C), which
// would let a file name from a damaged disk reorder the text around it. 0 for any other
// character.
size_t hidden_control_at(std::string_view s, size_t i) {
  auto u = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = u(i);
  if (c < 0x20) return c == '\n' || c == '\t' ? 0 : 1;
  if (c == 0x7F) return 1;
  if (c == 0xC2 && i + 1 < s.size() && u(i + 1) >= 0x80 && u(i + 1) <= 0x9F) return 2;
  if (c == 0xD8 && i + 1 < s.size() && u(i + 1) == 0x9C) return 2;
  if (c == 0xE2 && i + 2 < s.size()) {
    if (u(i + 1) == 0x80 && (u(i + 2) == 0x8E || u(i + 2) == 0x8F)) return 3;
    if (u(i + 1) == 0x80 && u(i + 2) >= 0xAA && u(i + 2) <= 0xAE) return 3;
    if (u(i + 1) == 0x81 && u(i + 2) >= 0xA6 && u(i + 2) <= 0xA9) return 3;
  }
  return 0;
}

}  // namespace

std::string report_file_content(std::string_view text) {
  std::string out = "\xEF\xBB\xBF";
  out.reserve(3 + text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size();) {
    if (size_t n = hidden_control_at(text, i); n > 0) {
      out += kReplacement;
      i += n;
      continue;
    }
    if (text[i] == '\n') out += '\r';
    out += text[i];
    ++i;
  }
  return out;
}

std::expected<std::string, CommandError> write_report_file(std::string_view dest, std::string_view name,
                                                           std::string_view text) {
  // An empty dest would mean the program's own current folder, and a report has no business
  // among the devices.
  if (dest.empty()) return std::unexpected(CommandError{codes::invalid, "no folder was given for the report"});
  if (imaging::is_device_image_path(dest))
    return std::unexpected(CommandError{codes::invalid, std::string(dest) + " is not a folder for files"});
  auto folder = os::FolderHandle::open(std::string(dest));
  if (!folder) {
    if (folder.error().os_code == ENOTDIR)
      return std::unexpected(CommandError{codes::invalid, std::string(dest) + " is not a folder"});
    return std::unexpected(error_from_io(folder.error()));
  }
  const std::string file_name = sanitize_file_name(name) + ".txt";
  const std::string content = report_file_content(text);
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  // A report of the same name is replaced whole, through a temporary file of a name no user
  // file has; whatever else is at the name is refused by the replace.
  char token[40];
  std::snprintf(token, sizeof token, ".%016llx.report.tmp", static_cast<unsigned long long>(os::random_u64()));
  auto there = folder->entry(file_name);
  if (!there) return std::unexpected(error_from_io(there.error()));
  if (there->kind != os::EntryKind::Missing && there->kind != os::EntryKind::Regular)
    return std::unexpected(CommandError{codes::invalid, folder->path_of(file_name) + " is not a file"});
  if (auto w = folder->replace_file(file_name, token, bytes, os::kUserFileMode); !w)
    return std::unexpected(error_from_io(w.error()));
  return folder->path_of(file_name);
}

}  // namespace dm
