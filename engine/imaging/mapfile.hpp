// The mapfile: the imaging map as text in GNU ddrescue's mapfile format, so that a copy can
// be paused, resumed, and read by ddrescue's own tools. The mapfile holds no size: readers
// pass the source's or the image's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../io_error.hpp"
#include "map.hpp"

namespace dm::imaging {

inline constexpr std::string_view kMapfileCreator = "Mapfile. Created by Dunmarrow 0.1.1";

// A mapfile larger than this is not ours to parse: even a disk failing in millions of places
// gives a mapfile of a few hundred MiB.
inline constexpr uint64_t kMaxMapfileBytes = 1ull << 30;

// The image path with ".map" appended after any extension.
std::string mapfile_path(const std::string& image_path);

// The whole text, every line ended by a single line feed. `comments` (whole comment lines,
// each ended by a line feed: the source's identity) follow the header line.
std::string mapfile_text(const ImagingMap& map, std::string_view comments = {});

// The most bytes mapfile_text gives for a map of `blocks` blocks with `comments_size` bytes
// of comments, every number at its widest: the room a save of such a map needs.
uint64_t mapfile_text_bound(uint64_t blocks, uint64_t comments_size);

// The data lines: comments and blank lines dropped (anywhere), lines trimmed of white space,
// a carriage return before each line feed ignored.
std::vector<std::string_view> mapfile_lines(std::string_view text);

// "0x"/"0X" hexadecimal or decimal, each with an optional "+"; nothing else.
std::optional<uint64_t> parse_map_number(std::string_view token);

// The map described by the text against a source of `size` bytes, or none when any line is
// invalid: nothing partial is ever returned. With `blocks_end`, also where the text's block
// lines end (the end of the last non-empty block; 0 without block lines). A mapfile describes
// exactly one disk: blocks that end before or after a source's length belong to another disk.
std::optional<ImagingMap> parse_mapfile(std::string_view text, uint64_t size, uint64_t* blocks_end = nullptr);
// Where the block lines end (the largest pos + size of a non-empty block; 0 without block
// lines) whatever their order or status letters, or none when a block line cannot be read.
// Every text parse_mapfile accepts has an end, and it is the one parse_mapfile gives.
std::optional<uint64_t> mapfile_blocks_end(std::string_view text);
// The map of a mapfile's text as read from its file.
inline std::optional<ImagingMap> load_mapfile(std::string_view text, uint64_t size) {
  return parse_mapfile(text, size);
}

// Writes the text beside `path` ("path.tmp", mode 0600) and renames it over the mapfile (no
// flush of the image).
IoStatus store_mapfile(const ImagingMap& map, const std::string& path);

}  // namespace dm::imaging
