// The optional path prefix that limits a listing to one part of a volume.
#pragma once

#include <optional>
#include <string>

#include "listing.hpp"

namespace dm {

// "/" becomes "\", leading and trailing backslashes go, and the text is lower-cased.
std::optional<std::string> build_path_filter(const std::optional<std::string>& filter);

// True without a filter; else the path joined with "\" and lower-cased must start with it.
bool path_filter_matches(const std::optional<std::string>& filter, const Path& path);

}  // namespace dm
