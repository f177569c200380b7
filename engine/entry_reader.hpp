// A volume that delivers one listed entry's bytes, in order, to a sink.
#pragma once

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

}  // namespace dm
