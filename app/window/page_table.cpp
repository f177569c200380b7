#include "app/window/page_table.hpp"

#include <algorithm>
#include <cstdint>

#include <brotli/decode.h>

namespace dm::window {

const PageFile* find_page_file(std::string_view path) {
  if (path == "/") path = "/index.html";
  const auto files = page_files();
  const auto it = std::lower_bound(files.begin(), files.end(), path,
                                   [](const PageFile& f, std::string_view p) { return f.path < p; });
  if (it == files.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress(const PageFile& file) {
  std::string out(file.size, '\0');
  std::size_t out_size = out.size();
  // The buffer is exactly the recorded size: a stream that would grow past it fails rather
  // than being cut short.
  const auto result = BrotliDecoderDecompress(file.brotli.size(),
                                              reinterpret_cast<const std::uint8_t*>(file.brotli.data()),
                                              &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) return std::nullopt;
  return out;
}

}  // namespace dm::window
