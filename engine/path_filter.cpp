/*
 * Normalises an optional path prefix into the form path_key builds (backslash separators, no outer
 * backslashes, case-folded), then tests each listed path's key against it as a plain string
 * prefix.
 */
#include "path_filter.hpp"

#include "plan/unique_name.hpp"
#include "plan/unicode_lower.hpp"

namespace dm {

std::optional<std::string> build_path_filter(const std::optional<std::string>& filter) {
  if (!filter) return std::nullopt;
  std::string f = *filter;
  for (char& c : f)
    if (c == '/') c = '\\';
  size_t start = f.find_first_not_of('\\');
  // A filter of separators only, such as "/", becomes empty, and every key starts with an empty
  // filter.
  if (start == std::string::npos) return std::string();
  size_t end = f.find_last_not_of('\\');
  // Compared with path keys, folded as names are.
  std::string folded = f.substr(start, end - start + 1);
  unicode_fold_in_place(folded);
  return folded;
}

bool path_filter_matches(const std::optional<std::string>& filter, const Path& path) {
  if (!filter) return true;
  return path_key(path).starts_with(*filter);
}

}  // namespace dm
