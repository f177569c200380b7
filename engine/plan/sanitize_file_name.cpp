/*
 * Rewrites one file name so that Windows accepts it. A quick scan passes an already valid name
 * through as a copy. Any other name has each forbidden byte replaced by an underscore and its
 * trailing spaces and dots dropped. Last, a reserved device stem gets a leading underscore.
 */
#include "sanitize_file_name.hpp"

#include <array>

namespace dm {
namespace {

constexpr std::array<bool, 256> kForbidden = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = true;
  for (unsigned char c : std::string_view("<>:\"/\\|?*")) t[c] = true;
  return t;
}();

bool forbidden(char c) { return kForbidden[static_cast<unsigned char>(c)]; }
bool trimmed_at_end(char c) { return c == ' ' || c == '.'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool is_reserved_stem(std::string_view stem) {
  if (stem.size() != 3 && stem.size() != 4) return false;
  char a = upper(stem[0]), b = upper(stem[1]), c = upper(stem[2]);
  auto is = [&](const char* three) { return a == three[0] && b == three[1] && c == three[2]; };
  if (stem.size() == 3) return is("CON") || is("PRN") || is("AUX") || is("NUL");
  return (is("COM") || is("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  // Nearly every name is valid already: it is copied once, and only a name that needs a change
  // is rebuilt.
  std::string out;
  bool valid = !name.empty() && !trimmed_at_end(name.back());
  for (size_t i = 0; valid && i < name.size(); ++i) valid = !forbidden(name[i]);
  if (valid) {
    out.assign(name);
  } else {
    out.reserve(name.size());
    for (char ch : name) out += forbidden(ch) ? '_' : ch;
    while (!out.empty() && trimmed_at_end(out.back())) out.pop_back();
    // A name made only of spaces and dots, such as "..", trims to nothing and becomes "_".
    if (out.empty()) return "_";
  }
  // The stem runs to the first dot, so "con.tar.gz" has stem "con" and becomes "_con.tar.gz",
  // while "console" is too long to be reserved.
  std::string_view stem = std::string_view(out).substr(0, out.find('.'));
  if (is_reserved_stem(stem)) out.insert(out.begin(), '_');
  return out;
}

}  // namespace dm
