#include "report_file.hpp"

#include <span>

#include "engine/os/text_file.hpp"
#include "engine/plan/sanitize_file_name.hpp"

namespace dm {

std::string report_file_content(std::string_view text) {
  std::string out = "\xEF\xBB\xBF";
  out.reserve(3 + text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::expected<std::string, CommandError> write_report_file(std::string_view dest, std::string_view name,
                                                           std::string_view text) {
  std::string path(dest);
  if (!path.empty() && path.back() != '/') path += '/';
  path += sanitize_file_name(name);
  path += ".txt";
  const std::string content = report_file_content(text);
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  if (auto w = os::write_text_file(path, bytes); !w) return std::unexpected(error_from_io(w.error()));
  return path;
}

}  // namespace dm
