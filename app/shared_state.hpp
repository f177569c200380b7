// The one application state that every command reaches: the stop flag of the most recently
// started cancellable job, the result of the last analysis and where it read from, and what
// this run wrote and copied. Each slot has its own lock, held only to swap or copy a value.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/cancel_flag.hpp"
#include "engine/command_error.hpp"
#include "engine/imaging/source_identity.hpp"
#include "engine/os/path_identity.hpp"

namespace dm {

struct Scan;  // the result of an analysis

// Where an analysis read from: a disk itself, or an image file and what its mapfile says of the
// disk it is a copy of. The save keeps off those disks whatever the page sends.
struct ScanOrigin {
  std::optional<std::string> disk;      // the kernel's name of the block device analysed
  std::optional<os::FileKey> image;     // the image file analysed
  imaging::SourceIdentity recorded;     // its mapfile's "# source" lines; none recorded when absent
};

// What the program wrote in this run, which the page may ask to open or show.
enum class Written : uint8_t {
  Folder,  // a save's destination, an image's folder
  Report,  // a report file (a ".txt" the program named itself)
  Image,   // an image file: shown in its folder, never opened (its name came from the page and
           // its bytes from the disk)
};

struct WrittenPlace {
  std::string text;  // the path as the program gave it to the page
  os::FileKey key;
  Written what = Written::Folder;
};

class Shared {
 public:
  // A fresh flag for a job that is starting; `stop` reaches only the newest.
  CancelFlag new_cancel_flag();
  // Sets the flag in the slot, if any job ever put one there.
  void stop();
  std::expected<std::shared_ptr<Scan>, CommandError> current_scan() const;
  void set_scan(std::shared_ptr<Scan> scan);
  void clear_scan();
  // An analysis starts: the slot is emptied, and the returned ticket later lets it store its
  // result. Analyses may overlap; only the one started last may fill the slot, so an older
  // one that ends late never replaces the newer one's result (or its absence).
  // `previous`, when given, receives the Scan the slot held: a catalogue of millions of files
  // takes a while to free, and the caller (the window's thread) hands it to the job to free.
  uint64_t begin_analysis(std::shared_ptr<Scan>* previous = nullptr);
  // Stores scan when no analysis has started after the one holding ticket; false otherwise.
  bool store_analysis(uint64_t ticket, std::shared_ptr<Scan> scan);
  // Where the analysis holding ticket reads from; kept when no analysis has started since. Set
  // before that analysis stores its Scan, so that a save never sees the Scan without it.
  void set_analysis_origin(uint64_t ticket, ScanOrigin origin);
  // The current Scan and where it was read from (nothing known for a Scan set without an
  // analysis, or whose analysis set no origin).
  struct CurrentScan {
    std::shared_ptr<Scan> scan;
    ScanOrigin origin;
  };
  std::expected<CurrentScan, CommandError> current_scan_with_origin() const;

  // A folder or file the program wrote, by the path it gave the page and by the file it is.
  void note_written(WrittenPlace place);
  // What was noted under exactly this path text; several when one text was noted for two
  // files (a report written again is another file).
  std::vector<WrittenPlace> written_at(const std::string& text) const;
  // The disk that start_copy copied into the image file `image` in this run, by its path.
  void note_copy(os::FileKey image, std::string source);
  std::optional<std::string> copy_source(os::FileKey image) const;

  // The page may write only where the user chose (app/command/chosen_places). The window binds
  // it; dm-cmd, run by the user at a terminal, never does and writes where it is told.
  void bind_writes_to_choices();
  bool writes_bound() const;
  // A folder the user picked in the native dialog in this run.
  void note_chosen(os::FileKey folder);
  bool was_chosen(const os::FileKey& folder) const;

 private:
  mutable std::mutex cancel_lock_;
  std::optional<CancelFlag> cancel_;
  mutable std::mutex scan_lock_;
  std::shared_ptr<Scan> scan_;
  uint64_t analyses_ = 0;      // analyses started; guarded by scan_lock_
  uint64_t scan_ticket_ = 0;   // the analysis whose Scan the slot holds; 0 for none or set_scan
  uint64_t origin_ticket_ = 0;
  ScanOrigin origin_;
  mutable std::mutex written_lock_;
  std::vector<WrittenPlace> written_;
  std::vector<std::pair<os::FileKey, std::string>> copies_;  // guarded by written_lock_
  bool bound_ = false;                                        // guarded by written_lock_
  std::vector<os::FileKey> chosen_;                           // guarded by written_lock_
};

}  // namespace dm
