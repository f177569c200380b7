// The save's record of what it wrote. A folder can hold files of the user, of another card
// saved there the same day, and of this card saved before; a file is counted as already saved
// only when this record says that this same source's same file was written at that name. The
// record lies in the save's own folder; it is read from a folder anyone may have written in,
// so it is bounded, parsed line by line, and believed only when it is the user's own file with
// a single link (any owner on a volume that keeps none).
//
// A line states a fact: it is written only after its file took its name, and it notes which
// file that was, so that a file replaced since, or a name another save took meanwhile, is
// never taken for this one. One line per file: the source, "=", the file's key, its size, the
// inode and modification time (seconds) the destination showed once it was named, and its
// path below the save folder with bytes below "!", "%" and DEL written as %XX. Lines with "+"
// (an older save's, written before the rename) only tell that the folder holds this source's
// save; "-" takes back a line of the same file and name.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/io_error.hpp"
#include "engine/listing.hpp"
#include "engine/os/folder_handle.hpp"
#include "engine/os/output_file.hpp"

namespace dm {

struct Scan;

inline constexpr std::string_view kSaveRecordName = ".dunmarrow-save";
// Past this many bytes a record is read no further: the files named later are saved again
// beside themselves rather than believed.
inline constexpr uint64_t kMaxSaveRecordBytes = uint64_t{512} << 20;
// A longer line is no line of ours.
inline constexpr size_t kMaxSaveRecordLine = 64 * 1024;

// Who the files came from, as 32 hexadecimal digits: the medium's own sectors (the boot
// sectors that hold the serial numbers given at formatting, the start of each volume), its
// length, and the names, sizes and times of the files its file systems list. Two cards of one
// model behind one reader differ; the same card analysed again does not.
std::string save_source_id(const Scan& scan);

// What a folder holds for a save of `source` (none: no source): "nothing" (missing, or empty
// but for a record), "this-source" (a save of this source, whatever else), "other".
std::string_view folder_holds(const std::string& path, const std::optional<std::string>& source);

// The file within its source: its volume, path, size and time.
uint64_t saved_file_key(uint32_t volume, const ListingEntry& e);

struct SavedLine {
  uint64_t key = 0;
  uint64_t size = 0;
  std::string target;  // "/"-joined below the save folder
  // The file the destination showed at the target once it was named.
  uint64_t ino = 0;
  int64_t mtime_secs = 0;
};

class SaveRecord {
 public:
  SaveRecord() = default;
  SaveRecord(const SaveRecord&) = delete;
  SaveRecord& operator=(const SaveRecord&) = delete;
  // The record in `folder` read for the lines of `source`, and kept open to append to. A
  // record that is not the user's own is neither believed nor written: the save goes on
  // without one.
  static std::unique_ptr<SaveRecord> open(const os::FolderHandle& folder, std::string source);
  // The record's text as it would be read from a folder, never to be written (for the fuzz
  // target and tests).
  static std::unique_ptr<SaveRecord> from_text(std::string_view text, std::string source);
  // What the record of a folder says without opening it for writing: whether it holds lines
  // of `source`. Nothing there, or no such lines: false.
  static bool names_source(const os::FolderHandle& folder, std::string_view source);

  // The file `there`, found at line.target, is the one a save of this source wrote there for
  // line.key with line.size: same size and modification time, and the same inode where the
  // volume keeps inodes across mounts (`inodes`).
  bool holds(const SavedLine& line, const os::EntryInfo& there, bool inodes) const;
  bool writable() const { return file_.has_value(); }
  // No other save writes into the folder now: this one holds the record's lock. A save that
  // started first holds it; its unfinished files are its own business.
  bool sole() const { return sole_; }
  // Appends the lines in one write; safe from any thread.
  IoStatus add(std::span<const SavedLine> lines);
  // The lines on the device.
  IoStatus sync();
  // Open, and not one line in it: nothing was saved with it.
  bool empty();

 private:
  struct Written {
    uint64_t ino = 0;
    int64_t mtime_secs = 0;
  };
  static uint64_t hash_of(const SavedLine& line);
  void take_line(std::string_view text);
  std::string source_;
  std::unordered_map<uint64_t, Written> held_;
  std::optional<os::OutputFile> file_;
  std::mutex lock_;
  bool torn_ = false;  // the last append was cut short: the next starts a new line
  bool sole_ = false;
};

}  // namespace dm
