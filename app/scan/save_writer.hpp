// Saved files on their way to their own names. A file is written under a temporary name; it
// takes its own name only once its bytes are on the device, so that neither a crash nor a
// power loss can leave a name over bytes that were never written. Its record line follows the
// rename, noting which file took the name, and it counts as saved only once a second flush has
// made the name and the line durable: a destination that stops accepting writes midway never
// has files counted that are not there after a remount.
//
// A file of its own made durable costs a cache flush of the device and a journal commit:
// for 10,000 small files that is most of the save. So files are made durable in groups: while
// the save writes the next files, a second thread flushes the whole destination file system
// once (syncfs) for every file written since its last flush, gives each its name, writes
// their lines and flushes again. A group is what arrived while the previous flush ran, so slow
// disks get larger groups by themselves.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/cancel_flag.hpp"
#include "engine/io_error.hpp"
#include "engine/listing.hpp"
#include "engine/os/folder_handle.hpp"
#include "engine/os/output_file.hpp"
#include "engine/source.hpp"
#include "save_record.hpp"

namespace dm {

struct SaveBatchLimits {
  // A group waits for the flush before it when it reaches either limit: bounds what a stop
  // has to wait for. A group is flushed no sooner than `interval` after the previous one
  // started: every flush costs a journal commit and a flush of the device's cache, however
  // little it writes.
  std::chrono::milliseconds interval{100};
  size_t files = 8192;
  uint64_t bytes = uint64_t{256} << 20;
  // fsync of each file before its rename, on the save's own thread: for measuring what the
  // groups save.
  bool each_file = false;
};

inline constexpr size_t kSaveBufferBytes = size_t{1} << 20;

// Delivers an entry's bytes to the open file through one 1 MiB buffer; fails with the kind
// Cancelled as soon as the flag is set. The buffer is reused from file to file.
class SaveSink final : public DataSink {
 public:
  explicit SaveSink(CancelFlag cancel);
  // Starts a new file; nothing of the previous one may be left in the buffer.
  void reset(const os::OutputFile* file);
  IoStatus write(Bytes piece) override;
  // Writes out what the buffer holds.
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

// Gathers a small file's bytes whole, for the crew; fails with the kind Cancelled as soon as
// the flag is set.
class GatherSink final : public DataSink {
 public:
  GatherSink(CancelFlag cancel, std::vector<uint8_t>& out) : cancel_(std::move(cancel)), out_(out) {}
  IoStatus write(Bytes piece) override;

 private:
  CancelFlag cancel_;
  std::vector<uint8_t>& out_;
};

class SaveWriter {
 public:
  struct Outcome {
    const ListingEntry* entry = nullptr;
    IoStatus status;  // the first failure of close, the flush or the rename
  };

  explicit SaveWriter(SaveBatchLimits limits) : limits_(limits) {}
  // Every file that took its name is written into the record, so that a save run again knows
  // it; a file whose line cannot be written (a full disk) fails and loses its name again.
  // None: no record.
  void keep_record(SaveRecord* record) { record_ = record; }
  // Waits for a flush under way; files not yet named lose their temporary files.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Called for the folder a file is about to be created in, before any of its bytes is written:
  // from here on, a failure to write them back to the device is seen by the flush.
  void watch(const std::shared_ptr<const os::FolderHandle>& folder);
  // Where a file goes: its name in its folder (nth_name(base, k)), its path below the save
  // folder and its key for the record.
  struct Target {
    std::string name;
    std::string rel;
    uint64_t key = 0;
    std::string base;
    uint64_t k = 1;
  };
  // A fully written file in a folder watched before, under the name `partial` there; it takes
  // the name target.name in the same folder, or, should another file have taken that name
  // meanwhile, the next free name of the same sequence (the one a save run again looks
  // through): never another's. Its temporary name is removed if it never reaches a name of
  // its own.
  void add(os::OutputFile file, std::shared_ptr<const os::FolderHandle> folder, std::string partial, Target target,
           const ListingEntry* entry);
  // The same for a file written and closed elsewhere (and made durable, when each_file says so).
  void add_closed(std::shared_ptr<const os::FolderHandle> folder, std::string partial, Target target,
                  const ListingEntry* entry);
  bool syncs_each_file() const { return limits_.each_file; }
  // Every file added is durable and named, or failed.
  void finish();
  // The outcomes known so far, in the order the files were added; each is given once.
  std::vector<Outcome> take();

 private:
  struct Pending {
    std::shared_ptr<const os::FolderHandle> folder;
    std::string partial;
    Target target;
    const ListingEntry* entry;
  };
  // The pending file's name given; `line` then says which file took which name.
  static IoStatus name_file(Pending& p, SavedLine& line);
  struct Batch {
    std::vector<Pending> files;
    uint64_t bytes = 0;
  };
  // Starts the flush of the files waiting when none runs; `wait` waits for the one under way.
  void pump(bool wait);
  struct Folders {
    std::mutex lock;  // the map only; each handle is used by one flush at a time
    std::map<uint64_t, std::shared_ptr<const os::FolderHandle>> by_device;
  };
  static std::vector<Outcome> flush(Batch batch, Folders* folders, SaveRecord* record);

  SaveBatchLimits limits_;
  SaveRecord* record_ = nullptr;
  Batch waiting_;
  std::chrono::steady_clock::time_point last_start_{};
  std::future<std::vector<Outcome>> running_;
  std::vector<Outcome> ready_;
  // One open folder per destination file system, opened before the first byte of any file
  // on it is written (a flush reports only the write-back errors after its handle's opening).
  std::unique_ptr<Folders> folders_ = std::make_unique<Folders>();
};

}  // namespace dm
