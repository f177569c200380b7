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
#include "clock.hpp"
#include "image_target.hpp"
#include "map.hpp"

namespace dm::imaging {

inline constexpr std::string_view kMapfileCreator = "Mapfile. Created by Dunmarrow 0.1.1";

// The image path with ".map" appended after any extension.
std::string mapfile_path(const std::string& image_path);

// The whole text, every line ended by a single line feed.
std::string mapfile_text(const ImagingMap& map);

// The data lines: comments and blank lines dropped (anywhere), lines trimmed of white space,
// a carriage return before each line feed ignored.
std::vector<std::string_view> mapfile_lines(std::string_view text);

// "0x"/"0X" hexadecimal or decimal, each with an optional "+"; nothing else.
std::optional<uint64_t> parse_map_number(std::string_view token);

// The map described by the text against a source of `size` bytes, or none when any line is
// invalid: nothing partial is ever returned.
std::optional<ImagingMap> parse_mapfile(std::string_view text, uint64_t size);
// Where the text's block lines end (the largest pos + size of a non-empty block; 0 without
// block lines), or none when a block line cannot be read (every text parse_mapfile accepts
// has an end). A mapfile describes exactly one disk: blocks
// that end before or after a source's length belong to another disk.
std::optional<uint64_t> mapfile_blocks_end(std::string_view text);
// parse_mapfile of a text read only for this; the text is released.
std::optional<ImagingMap> load_mapfile(std::string text, uint64_t size);

// Writes the text beside `path` and renames it over the mapfile (no flush of the image).
IoStatus store_mapfile(const ImagingMap& map, const std::string& path);

// The save: flush the image, then store the mapfile, so that a mapfile never calls bytes
// finished that are not yet on the destination. Returns the instant of the save.
IoResult<Instant> write_mapfile(ImageTarget& image, const ImagingMap& map, const std::string& path,
                                const Clock& clock);

}  // namespace dm::imaging
