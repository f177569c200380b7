// Which disk a copy is of. The mapfile records it in comment lines (ddrescue and its tools
// skip comments), so that a copy is never resumed from, overwritten with or taken for another
// disk: behind one card reader two cards of one size share the reader's model and serial, and
// only their own sectors tell them apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../disks/disk_list.hpp"
#include "../os/disk_host.hpp"
#include "../source.hpp"

namespace dm::imaging {

struct SourceIdentity {
  std::optional<uint64_t> size;
  std::string model;   // empty: unknown
  std::string serial;  // empty: unknown
  // "sha256:" and 64 hexadecimal digits of the sectors that identify the medium; empty when
  // they could not be read.
  std::string medium;
  // A comment line of ours that could not be read: nothing can match it.
  bool damaged = false;

  bool recorded() const { return size || !model.empty() || !serial.empty() || !medium.empty() || damaged; }
  bool operator==(const SourceIdentity&) const = default;
};

// The comment lines, each ended by a line feed: "# source size: N", "# source model: T",
// "# source serial: T", "# source medium: sha256:H", the empty fields left out. Texts have
// control characters and "%" written as "%" and two upper-case hexadecimal digits.
std::string identity_comment_lines(const SourceIdentity& id);

// The identity from the comment lines before the mapfile's first data line (where
// identity_comment_lines puts them). Lines of other comments are ignored; a "# source ..."
// line that does not read marks the identity damaged.
SourceIdentity parse_identity_comments(std::string_view text);

// Why `current` is another disk than `recorded` ("" when nothing known on both sides differs).
std::string identity_mismatch(const SourceIdentity& recorded, const SourceIdentity& current);

// recorded with the fields it lacks taken from current: a mapfile made before the medium could
// be read (or by an older version) learns it.
SourceIdentity merged_identity(SourceIdentity recorded, const SourceIdentity& current);

// The hash of the sectors that tell one medium from another of the same make: the first 64 KiB
// of the disk and of each of its first 16 volumes (their boot sectors hold the serial numbers
// given at formatting). None when any of them cannot be read.
std::optional<std::string> medium_fingerprint(const Source& source);

// Whether `disk`, as the disk list gives it now, may be the disk that `recorded` names: every
// one of model, serial and size that both sides know is the same, and the record names the disk
// by a model or a serial at all (a size alone, or a medium, which would mean reading every
// disk, names none). A damaged record names none.
bool identity_names_disk(const SourceIdentity& recorded, const DiskRecord& disk);

// What the machine says of the disk at `path` (its model and serial, by exact path from the
// disk list) and its length; the medium from its sectors.
SourceIdentity source_identity(const os::DiskHost& host, const std::string& path, const Source& source);

}  // namespace dm::imaging
