#include "report_file.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <span>

#include "engine/imaging/imaging_job.hpp"
#include "engine/os/folder_handle.hpp"
#include "engine/plan/sanitize_file_name.hpp"

namespace dm {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// " (2)" to " (999)", as an image or a save takes the next free name.
constexpr int kMaxReportNumber = 999;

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
  const std::string stem = sanitize_file_name(name);
  const std::string content = report_file_content(text);
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  // Written whole under a temporary name no user file has, then given the first free name:
  // a file already there (the user's notes, an earlier report) is never replaced.
  char token[40];
  std::snprintf(token, sizeof token, ".%016llx.report.tmp", static_cast<unsigned long long>(os::random_u64()));
  auto written = [&]() -> IoStatus {
    auto file = folder->create_new(token, os::kUserFileMode);
    if (!file) return std::unexpected(file.error());
    if (auto w = file->write_all(bytes); !w) return w;
    if (auto w = file->sync(); !w) return w;
    return file->close();
  }();
  if (!written) {
    (void)folder->remove(token);
    return std::unexpected(error_from_io(written.error()));
  }
  for (int n = 1; n <= kMaxReportNumber; ++n) {
    const std::string file_name = n == 1 ? stem + ".txt" : stem + " (" + std::to_string(n) + ").txt";
    auto named = folder->rename_new(token, file_name);
    if (named) {
      // The new name on the device too; a failure here leaves the report whole at its name.
      (void)folder->sync_filesystem();
      return folder->path_of(file_name);
    }
    if (named.error().os_code != EEXIST) {
      (void)folder->remove(token);
      return std::unexpected(error_from_io(named.error()));
    }
  }
  (void)folder->remove(token);
  return std::unexpected(CommandError{codes::invalid, std::string(dest) + " holds too many reports of that name"});
}

}  // namespace dm
