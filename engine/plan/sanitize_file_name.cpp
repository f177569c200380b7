#include "sanitize_file_name.hpp"

#include <cctype>

namespace dm {
namespace {

bool is_reserved_stem(std::string_view stem) {
  if (stem.size() != 3 && stem.size() != 4) return false;
  std::string up;
  for (char c : stem) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (up == "CON" || up == "PRN" || up == "AUX" || up == "NUL") return true;
  return up.size() == 4 && (up.starts_with("COM") || up.starts_with("LPT")) && up[3] >= '0' && up[3] <= '9';
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    bool bad = c < 0x20 || ch == '<' || ch == '>' || ch == ':' || ch == '"' || ch == '/' || ch == '\\' ||
               ch == '|' || ch == '?' || ch == '*';
    out += bad ? '_' : ch;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  if (out.empty()) return "_";
  auto dot = out.find('.');
  std::string_view stem = std::string_view(out).substr(0, dot);
  if (!stem.empty() && is_reserved_stem(stem)) out.insert(out.begin(), '_');
  return out;
}

}  // namespace dm
