// A volume that delivers one listed entry's bytes, in order, to a sink.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "listing.hpp"
#include "source.hpp"

namespace dm {

class EntryReader {
 public:
  virtual ~EntryReader() = default;
  // On success the sink has received exactly the entry's bytes; the first read or sink error
  // ends the call, and the sink sees no further piece.
  virtual IoStatus read_entry_data(const EntryData& data, DataSink& sink) const = 0;
};

// For volumes whose entries are extents of `window`. Any other data is a caller's mix-up,
// refused with the message `other_data`.
inline IoStatus read_extents_entry(const WindowSource& window, const EntryData& data, DataSink& sink,
                                   std::string_view other_data) {
  if (const auto* e = std::get_if<ExtentsData>(&data)) return copy_runs(window, e->extents, e->len, sink);
  return io_fail(IoKind::InvalidInput, std::string(other_data));
}

}  // namespace dm
