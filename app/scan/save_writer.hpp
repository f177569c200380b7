// Saved files on their way to their own names. A file is written under a temporary name; it
// takes its own name only once its bytes are on the device, so that neither a crash nor a
// power loss can leave a name over bytes that were never written (a save run again would take
// such a file, by its size, for a finished one). Files are made durable in batches: their
// writeback is started as each one is finished, and one round of fsync at the end of a batch
// then mostly finds the work done, at the cost of a single journal commit where a file system
// keeps one for all files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cancel_flag.hpp"
#include "engine/io_error.hpp"
#include "engine/listing.hpp"
#include "engine/os/output_file.hpp"
#include "engine/source.hpp"

namespace dm {

struct SaveBatchLimits {
  // Open files are held until their batch ends: well below the usual limit of 1024 descriptors.
  size_t files = 128;
  uint64_t bytes = uint64_t{256} << 20;
};

// Delivers an entry's bytes to the open file through one 1 MiB buffer; fails with the kind
// Cancelled as soon as the flag is set. The buffer is reused from file to file.
class SaveSink final : public DataSink {
 public:
  explicit SaveSink(CancelFlag cancel);
  // Starts a new file; nothing of the previous one may be left in the buffer.
  void reset(const os::OutputFile* file);
  IoStatus write(Bytes piece) override;
  // Writes out what the buffer holds and starts the writeback of the rest of the file.
  IoStatus finish();
  uint64_t written() const { return written_; }

 private:
  IoStatus drain();
  IoStatus put(Bytes bytes);
  CancelFlag cancel_;
  const os::OutputFile* file_ = nullptr;
  std::vector<uint8_t> buf_;
  size_t used_ = 0;
  uint64_t written_ = 0;
  uint64_t kicked_ = 0;  // bytes whose writeback has been started
};

class SaveWriter {
 public:
  struct Outcome {
    const ListingEntry* entry = nullptr;
    IoStatus status;  // the first failure of fsync, close or rename
  };

  explicit SaveWriter(SaveBatchLimits limits) : limits_(limits) {}
  // Unfinished files still held (a save that ends on an exception) are removed.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // A fully written file for the next batch. Its temporary name is removed if it never reaches
  // its own name.
  void add(os::OutputFile file, std::string partial, std::string target, const ListingEntry* entry);
  bool batch_full() const { return pending_.size() >= limits_.files || bytes_ >= limits_.bytes; }
  bool empty() const { return pending_.empty(); }
  // fsync of every held file, then each one renamed to its own name; the outcomes come in the
  // order the files were added.
  std::vector<Outcome> flush();

 private:
  struct Pending {
    os::OutputFile file;
    std::string partial;
    std::string target;
    const ListingEntry* entry;
  };
  SaveBatchLimits limits_;
  std::vector<Pending> pending_;
  uint64_t bytes_ = 0;
};

}  // namespace dm
