// The page's build output, stored in the program: one brotli stream per file, keyed by the
// file's path from the page's root. The table itself is generated at build time.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dm::window {

struct PageFile {
  std::string_view path;     // "/index.html", "/assets/index-3f2a.js"
  std::string_view mime;     // exact Content-Type
  std::size_t size;          // bytes once decompressed
  std::string_view brotli;   // the compressed stream
};

// Sorted by path, byte by byte.
std::span<const PageFile> page_files();

// The file served for a request path: "/" is the start page; nothing else is guessed.
const PageFile* find_page_file(std::string_view path);

// The file's bytes, or nothing when the stored stream does not decompress to exactly `size`
// bytes (a damaged build, never a normal outcome).
std::optional<std::string> decompress(const PageFile& file);

}  // namespace dm::window
