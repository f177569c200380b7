#include "fat_walk.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_set>

#include "../path_filter.hpp"
#include "../plan/sanitize_file_name.hpp"
#include "../plan/unicode_lower.hpp"
#include "../plan/unique_name.hpp"
#include "../work_pool.hpp"
#include "cluster_chain.hpp"
#include "dir_entry.hpp"
#include "exfat_entry_set.hpp"

namespace dm::fat {

namespace {

// The largest folder each format allows: FAT ends a folder at 65,536 entries of 32 bytes,
// exFAT at 256 MiB. What lies beyond is not read, and the folder counts as incomplete, as does
// a folder cut short: its chain broken, or its clusters past the end of a cut image.
constexpr uint64_t kMaxFatDirBytes = 2ull << 20;
constexpr uint64_t kMaxExFatDirBytes = 256ull << 20;
// Folders are read and decoded this much at a time, so that a folder of a hundred thousand
// files never lies whole in memory, nor do all of its decoded entries.
constexpr uint64_t kDirPieceBytes = 2ull << 20;
constexpr uint64_t kMaxWalkDepth = 255;
constexpr uint64_t kDeletedDirClusters = 4;
// A live folder's size is not recorded: its chain says where it ends.
constexpr uint64_t kSizeOfChain = UINT64_MAX;

enum class DirSource : uint8_t {
  Chain = 0,      // a chain read up to min(size, the format's largest folder)
  FixedRoot = 1,  // the FAT12/16 root region
};

struct FolderJob;

struct DirItem {
  DirSource source = DirSource::Chain;
  uint64_t size = 0;
  uint32_t first_cluster = 0;
  ChainMode mode = ChainMode::ByFat;
  Path path;
  bool deleted = false;
  uint64_t depth = 0;
  bool lost = false;  // found by its content, its entry lost: listed under the orphans folder
  std::shared_ptr<FolderJob> job;  // the folder read ahead, when it was
};

// One entry of a folder with everything about it that does not depend on the entries before
// it: its name as it would be if no other entry owned it yet, that name's key, and a file's
// clusters.
struct DecodedEntry {
  FatEntry entry;
  std::string name;
  std::string key;  // the name lower-cased
  bool moved_to_deleted = false;  // a deleted entry of a live folder: listed under the deleted folder
  ChainExtents chain;
  ChainMode mode = ChainMode::ByFat;
  bool size_cut = false;  // the recorded size was more than the volume holds
};

// What one piece of a folder gave.
struct DecodedPiece {
  std::vector<DecodedEntry> entries;
  size_t consumed = 0;  // bytes done with; the rest begins the next piece
  bool ended = false;   // the folder's end entry was met
};

// Where a folder's bytes lie, and how far it has been read.
struct DirStream {
  std::vector<Extent> extents;  // the folder's bytes in order, at most its format's largest folder
  uint64_t len = 0;             // their total
  bool beyond_limit = false;    // the folder goes on past that
  bool cut = false;             // the folder goes on, but its chain or the image ends first
  uint64_t pos = 0;             // bytes read so far
  size_t next_extent = 0;
  uint64_t in_extent = 0;       // bytes of extents[next_extent] read so far
  bool ended = false;           // its end entry was met
  // A live folder is read to its chain's end: a zeroed entry may hide the entries after it.
  bool past_end = false;
  // A folder found by its content holds only entries as sound as those past an end entry.
  bool strict = false;
  // The parts of the bytes read and not yet decoded that the copy never read, as offsets into
  // them; and whether any part of the folder so far was one.
  std::vector<Extent> unread;
  bool touched_unread = false;

  bool done() const { return (ended && !past_end) || pos >= len; }

  // The first `n` bytes read are decoded and go.
  void drop_front(uint64_t n) {
    std::erase_if(unread, [n](const Extent& e) { return e.offset + e.len <= n; });
    for (Extent& e : unread) {
      const uint64_t gone = n > e.offset ? n - e.offset : 0;
      e.offset = e.offset > n ? e.offset - n : 0;
      e.len -= gone;
    }
  }
};

// What decodes a folder's bytes: everything but the walk's own state, so that it can run on
// any thread.
struct FolderDecoder {
  const FatGeometry& g;
  std::span<const uint32_t> fat;
  const CatalogueOptions& options;
  bool exfat;
  // No file holds more than its volume: a larger recorded size is damage, and would be
  // delivered as endless zeros.
  uint64_t volume_len;

  // An empty result for a deleted FAT folder whose first cluster no longer starts with its
  // "." entry: it now holds something else.
  // A FAT folder is always one piece; last says whether more of an exFAT folder follows.
  DecodedPiece decode(const DirItem& item, Bytes bytes, const DirStream& stream) const {
    DecodedPiece piece;
    piece.consumed = bytes.size();
    if (item.deleted && !exfat && !bytes_equal(bytes, 0, ".          ")) return piece;
    const DirScan scan{.unread = stream.unread,
                       .past_end = stream.past_end,
                       .ended_before = stream.ended || stream.strict,
                       .cluster_count = g.cluster_count,
                       .max_size = volume_len};
    std::vector<FatEntry> entries;
    if (exfat) {
      ExFatDirPiece p = parse_exfat_dir_piece(bytes, stream.pos >= stream.len, scan);
      entries = std::move(p.entries);
      piece.consumed = p.consumed;
      piece.ended = p.ended;
    } else {
      DirEntries p = parse_fat_dir(bytes, scan);
      entries = std::move(p.entries);
      piece.ended = p.ended;
    }
    std::vector<DecodedEntry>& out = piece.entries;
    out.reserve(entries.size());
    for (FatEntry& e : entries) {
      DecodedEntry& d = out.emplace_back();
      const bool deleted = e.deleted || item.deleted;
      d.name = sanitize_file_name(e.name);
      d.moved_to_deleted = e.deleted && !item.deleted;
      d.key = d.name;
      unicode_fold_in_place(d.key);
      d.mode = deleted ? ChainMode::ContiguousFree : e.no_fat_chain ? ChainMode::Contiguous : ChainMode::ByFat;
      if (!e.is_dir) {
        if (e.size > volume_len) {
          e.size = volume_len;
          d.size_cut = true;
        }
        d.chain = fat_chain_extents(g, fat, e.first_cluster, std::min(e.size, e.valid_size), d.mode);
      }
      d.entry = std::move(e);
    }
    return piece;
  }
};

// A folder whose first piece the walk read ahead, decoded by a worker thread while the walk
// goes on.
struct FolderJob final : WorkPool::Job {
  const FolderDecoder* decoder = nullptr;
  DirItem item;  // without its job
  DirStream stream;
  std::vector<uint8_t> bytes;
  IoStatus read;
  DecodedPiece decoded;

  void run() override {
    if (read) decoded = decoder->decode(item, bytes, stream);
  }
};

struct Walk {
  Walk(const FatVolume& v, const CatalogueOptions& options, unsigned workers)
      : volume(v),
        filter(build_path_filter(options.filter)),
        decoder{v.geometry(), v.fat(), options, v.geometry().kind == FatKind::ExFat, v.window().length()},
        readable(readable_length(v.window())) {
    if (workers > 0) {
      pool.emplace(workers, WorkPool::Order::Newest);
      read_ahead = 2 * size_t{workers};
    }
  }

  const FatVolume& volume;
  std::optional<std::string> filter;
  FolderDecoder decoder;
  uint64_t readable;  // bytes of the volume that its image holds
  UniqueNames names;
  std::unordered_set<uint32_t> visited;
  // FAT: first clusters that a live entry names; a chain that starts at none of them lost its
  // entry. exFAT, whose files need no chain: every cluster of the live files and folders.
  std::vector<bool> reached;
  bool searched_lost = false;
  uint64_t next_id = 1;
  // Deleted folders wait until every live one is walked: a deleted folder whose clusters now
  // hold a live folder would otherwise claim that folder first and list its files as deleted.
  std::vector<DirItem> live_dirs, deleted_dirs;
  VolumeListing listing;
  // Workers decode the newest jobs first: the walk takes folders from the top of its stack,
  // so the folder pushed last is the one it needs first.
  std::optional<WorkPool> pool;
  size_t read_ahead = 0;  // folders at the top of the stack to read ahead

  // Folder buffers are reused: a fresh one per folder would be fresh memory (a page fault per
  // 4 KiB) each time, and a card holds thousands of folders. dir_buf serves the folders read in
  // turn, spare_bufs those read ahead.
  std::vector<uint8_t> dir_buf;
  std::vector<std::vector<uint8_t>> spare_bufs;

  // Bytes of a window that its source holds: a partition may be recorded as longer than what
  // was copied of it. Past that, reads give zeros, which would end a folder as if it were whole.
  static uint64_t readable_length(const WindowSource& w) {
    const uint64_t held = w.file()->length();
    return held > w.offset() ? std::min(w.length(), held - w.offset()) : 0;
  }

  // Whether a chain that gave less than the folder's size ended where the folder does not.
  // exFAT records a folder's length, and its chain must reach it. A FAT folder (and the exFAT
  // root) is as long as its chain, which must end on an end-of-chain mark: a bad cluster, a
  // free one, one outside the volume or one met before (a loop) cut the folder short.
  bool chain_cut_short(const DirItem& item, const std::vector<Extent>& extents) const {
    if (item.size != kSizeOfChain || extents.empty()) return true;
    const FatGeometry& g = decoder.g;
    const Extent& end = extents.back();
    const uint64_t last = (end.offset + end.len - 1 - g.data_offset) / g.cluster_size + 2;
    return last >= decoder.fat.size() || decoder.fat[last] <= end_of_chain_limit(g.kind);
  }

  // Where the folder lies. Its chain is followed one byte further than the format allows,
  // which tells whether it goes on past that.
  DirStream open_dir(const DirItem& item) const {
    const FatGeometry& g = decoder.g;
    DirStream s;
    if (item.source == DirSource::FixedRoot) {
      s.extents.push_back({g.root_offset, g.root_size});
      s.len = g.root_size;
      s.past_end = true;
      return s;
    }
    const uint64_t limit = decoder.exfat ? kMaxExFatDirBytes : kMaxFatDirBytes;
    ChainExtents chain = fat_chain_extents(g, volume.fat(), item.first_cluster, std::min(item.size, limit + 1), item.mode);
    s.extents = std::move(chain.extents);
    // A deleted folder's clusters may since hold anything: it ends at its end entry.
    s.past_end = !item.deleted;
    s.strict = item.lost;
    // A deleted FAT folder's size is our guess: where it ends says nothing.
    const bool size_guessed = item.deleted && !decoder.exfat;
    s.cut = !size_guessed && !chain.complete && chain_cut_short(item, s.extents);
    for (size_t i = 0; i < s.extents.size(); ++i) {
      Extent& e = s.extents[i];
      // Past the image's end the folder cannot be read. An entry the end splits is read as
      // before, its missing bytes as zeros.
      if (e.offset + e.len > readable) {
        const uint64_t held = e.offset < readable ? (readable - e.offset + 31) / 32 * 32 : 0;
        if (held < e.len) {
          s.cut = s.cut || !size_guessed;
          e.len = held;
          s.extents.resize(held > 0 ? i + 1 : i);
          if (held == 0) break;
        }
      }
      const uint64_t room = limit - s.len;
      if (e.len > room) {
        s.beyond_limit = true;
        e.len = room;
        s.extents.resize(room > 0 ? i + 1 : i);
        s.len = limit;
        break;
      }
      s.len += e.len;
    }
    return s;
  }

  // Appends the folder's next piece to buf.
  IoStatus read_piece(DirStream& s, std::vector<uint8_t>& buf) const {
    uint64_t want = std::min(kDirPieceBytes, s.len - s.pos);
    while (want > 0 && s.next_extent < s.extents.size()) {
      const Extent& e = s.extents[s.next_extent];
      const uint64_t len = std::min(want, e.len - s.in_extent);
      const size_t at = buf.size();
      buf.resize(at + static_cast<size_t>(len));
      if (auto r = volume.window().read_exact_at(e.offset + s.in_extent, std::span(buf.data() + at, static_cast<size_t>(len))); !r) return r;
      for (const Extent& u : volume.window().unread_in(e.offset + s.in_extent, len)) {
        s.unread.push_back({at + (u.offset - (e.offset + s.in_extent)), u.len});
        s.touched_unread = true;
      }
      s.pos += len;
      want -= len;
      s.in_extent += len;
      if (s.in_extent == e.len) {
        ++s.next_extent;
        s.in_extent = 0;
      }
    }
    return {};
  }

  // Opens the folder and reads its first piece into buf.
  IoStatus read_first_piece(const DirItem& item, DirStream& s, std::vector<uint8_t>& buf) const {
    s = open_dir(item);
    buf.clear();
    return read_piece(s, buf);
  }

  // A folder being walked: its path as it is and with the deleted folder in front, each with
  // its key's number and the listing's copy, made when first needed.
  struct Place {
    const Path* path = nullptr;
    std::optional<uint32_t> key;
    const Path* listed = nullptr;
  };

  Place& place_of(const DirItem& item, Place (&places)[2], bool moved_to_deleted) {
    Place& p = places[moved_to_deleted];
    if (!p.key) {
      if (moved_to_deleted) {
        Path moved = item.path;
        moved.push_front(decoder.options.deleted_dir);
        p.listed = listing.add_entry_folder(std::move(moved));
        p.path = p.listed;
      } else {
        p.path = &item.path;
      }
      p.key = names.folder(*p.path);
    }
    return p;
  }

  void add_entry(const DirItem& item, Place (&places)[2], DecodedEntry& d) {
    const FatEntry& e = d.entry;
    uint64_t id = next_id++;
    bool deleted = e.deleted || item.deleted;
    if (!deleted && e.first_cluster < reached.size()) reached[e.first_cluster] = true;
    if (!deleted && decoder.exfat) mark_reached(d.chain.extents);
    Place& place = place_of(item, places, d.moved_to_deleted);
    std::string name = names.claim(*place.key, d.key, id) == id ? std::move(d.name)
                                                                : unique_name(names, *place.key, std::move(d.name), id);
    if (e.is_dir) {
      const FatGeometry& g = decoder.g;
      if (item.depth <= kMaxWalkDepth && e.first_cluster >= 2 && e.first_cluster - 2 < g.cluster_count) {
        DirItem child;
        child.source = DirSource::Chain;
        child.size = decoder.exfat ? e.size : deleted ? kDeletedDirClusters * g.cluster_size : kSizeOfChain;
        child.first_cluster = e.first_cluster;
        child.mode = d.mode;
        child.path = Path(*place.path, name);
        child.deleted = deleted;
        child.depth = item.depth + 1;
        (deleted ? deleted_dirs : live_dirs).push_back(std::move(child));
      } else if (decoder.exfat && e.size > 0 && item.depth <= kMaxWalkDepth) {
        ++listing.incomplete;  // a folder of recorded length whose chain cannot even start
        listing.incomplete_folders.emplace_back(*place.path, name);
      }
      Path path(*place.path, name);
      if (path_filter_matches(filter, path)) listing.folders.push_back(std::move(path));
      return;
    }
    if (filter && !path_filter_matches(filter, Path(*place.path, name))) return;
    if (!d.chain.complete || d.size_cut) ++listing.incomplete;
    listing.total_bytes = saturating_add(listing.total_bytes, e.size);
    if (!place.listed) place.listed = listing.add_entry_folder(*place.path);
    const PackedData data = pack_entry_data(ExtentsData{std::move(d.chain.extents), e.size}, listing.bytes);
    listing.add(place.listed, listing.bytes.store(name), data, id, e.size, e.mtime);
  }

  IoStatus walk_one(DirItem& item) {
    if (item.source != DirSource::FixedRoot && !visited.insert(item.first_cluster).second) {
      // The job must be over before it goes; what it found is not wanted, nor whatever ended it.
      if (item.job) {
        try {
          pool->finish(*item.job);
        } catch (...) {
        }
      }
      return {};
    }
    if (item.lost) {
      if (path_filter_matches(filter, item.path)) listing.folders.push_back(item.path);
      ++listing.orphans;
    }
    DirStream stream;
    DecodedPiece piece;
    std::vector<uint8_t> buf;
    if (item.job) {
      FolderJob& job = *item.job;
      pool->finish(job);
      if (!job.read) return job.read;
      stream = std::move(job.stream);
      piece = std::move(job.decoded);
      buf = std::move(job.bytes);
    } else {
      buf = std::move(dir_buf);
      if (auto r = read_first_piece(item, stream, buf); !r) return r;
      piece = decoder.decode(item, buf, stream);
    }
    if (decoder.exfat && !item.deleted) mark_reached(stream.extents);
    Place places[2];
    IoStatus status;
    for (;;) {
      for (DecodedEntry& d : piece.entries) add_entry(item, places, d);
      stream.ended = stream.ended || piece.ended;
      if (stream.done()) break;
      // A set that the piece cut goes on in the next one.
      buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(piece.consumed));
      stream.drop_front(piece.consumed);
      if (status = read_piece(stream, buf); !status) break;
      piece = decoder.decode(item, buf, stream);
    }
    // One count for the folder, however it was cut; a folder whose end entry was met lost
    // nothing, unless part of it was never read: entries may have stood there.
    if (status && (stream.touched_unread || (!stream.ended && (stream.beyond_limit || stream.cut)))) {
      ++listing.incomplete;
      listing.incomplete_folders.push_back(item.path);
    }
    if (item.job)
      spare_bufs.push_back(std::move(buf));
    else
      dir_buf = std::move(buf);
    return status;
  }

  // Reads the folders the walk will take next and hands them to the workers. A folder already
  // walked is left alone (the walk will skip it), and so is one whose read failed: the walk
  // meets that error only if it reaches the folder, as it would have without reading ahead.
  void read_ahead_next() {
    auto& stack = live_dirs.empty() ? deleted_dirs : live_dirs;
    const size_t from = stack.size() > read_ahead ? stack.size() - read_ahead : 0;
    for (size_t i = stack.size(); i-- > from;) {
      DirItem& item = stack[i];
      if (item.job || (item.source != DirSource::FixedRoot && visited.contains(item.first_cluster))) continue;
      auto job = std::make_shared<FolderJob>();
      job->decoder = &decoder;
      if (!spare_bufs.empty()) {
        job->bytes = std::move(spare_bufs.back());
        spare_bufs.pop_back();
      }
      job->item.source = item.source;
      job->item.path = item.path;
      job->item.deleted = item.deleted;
      job->read = read_first_piece(item, job->stream, job->bytes);
      pool->submit(*job);
      item.job = std::move(job);
    }
  }

  // One past the last cluster whose bytes the image holds: a boot sector may claim billions of
  // clusters on a small image, and what lies past its end cannot be read anyway.
  uint64_t clusters_held() const {
    const FatGeometry& g = decoder.g;
    const uint64_t held = readable > g.data_offset && g.cluster_size > 0 ? (readable - g.data_offset) / g.cluster_size : 0;
    return std::min<uint64_t>(uint64_t{g.cluster_count}, held) + 2;
  }

  void mark_reached(const std::vector<Extent>& extents) {
    const FatGeometry& g = decoder.g;
    for (const Extent& x : extents) {
      if (x.len == 0 || x.offset < g.data_offset) continue;
      const uint64_t first = (x.offset - g.data_offset) / g.cluster_size + 2;
      const uint64_t end = std::min<uint64_t>((x.offset + x.len - 1 - g.data_offset) / g.cluster_size + 3, reached.size());
      for (uint64_t c = first; c < end; ++c) reached[c] = true;
    }
  }

  // The exFAT allocation bitmap, one bit per cluster from cluster 2, from the entry that the
  // root folder's first cluster holds for it. Where that entry cannot be read, the bitmap is
  // looked for where formatters put it, at cluster 2, and taken only when it marks itself and
  // the root as used. Empty when it cannot be had; bits the copy never read count as free, so
  // that a damaged map costs no reads.
  IoResult<std::vector<bool>> read_allocation_bitmap() const {
    const FatGeometry& g = decoder.g;
    std::vector<bool> used;
    if (g.root_cluster < 2 || g.root_cluster - 2 >= g.cluster_count) return used;
    const uint64_t root_at = g.data_offset + (uint64_t{g.root_cluster} - 2) * g.cluster_size;
    const uint64_t whole = (clusters_held() + 5) / 8;
    if (root_at + g.cluster_size <= readable) {
      auto root = volume.window().read_to_vec(root_at, g.cluster_size);
      if (!root) return std::unexpected(root.error());
      const std::vector<Extent> root_unread = volume.window().unread_in(root_at, g.cluster_size);
      size_t hole = 0;
      for (size_t off = 0; off + 32 <= root->size(); off += 32) {
        if (touches_unread(root_unread, hole, root_at + off, 32)) continue;
        const Bytes e = Bytes(*root).subspan(off, 32);
        // The first bitmap: a second one exists only on volumes with two FATs, for the second.
        if (e[0] != 0x81 || (e[1] & 1) != 0) continue;
        return read_bitmap_at(le32(e, 20), std::min<uint64_t>(le64(e, 24), whole));
      }
    }
    auto guessed = read_bitmap_at(2, whole);
    if (!guessed) return guessed;
    if (guessed->size() <= g.root_cluster || !(*guessed)[2] || !(*guessed)[g.root_cluster]) return used;
    return guessed;
  }

  IoResult<std::vector<bool>> read_bitmap_at(uint32_t first, uint64_t len) const {
    const FatGeometry& g = decoder.g;
    std::vector<bool> used;
    if (first < 2 || first - 2 >= g.cluster_count) return used;
    const bool chained = first < decoder.fat.size() && decoder.fat[first] != 0;
    const ChainExtents chain = fat_chain_extents(g, decoder.fat, first, len, chained ? ChainMode::ByFat : ChainMode::Contiguous);
    used.assign(reached.size(), false);
    uint64_t bit = 0;
    for (const Extent& x : chain.extents) {
      if (x.offset >= readable) break;
      const uint64_t take = std::min(x.len, readable - x.offset);
      auto bytes = volume.window().read_to_vec(x.offset, take);
      if (!bytes) return std::unexpected(bytes.error());
      const std::vector<Extent> unread = volume.window().unread_in(x.offset, take);
      size_t h = 0;
      for (uint64_t i = 0; i < take; ++i, bit += 8) {
        if (touches_unread(unread, h, x.offset + i, 1)) continue;
        for (unsigned b = 0; b < 8; ++b)
          if ((*bytes)[i] & (1u << b) && bit + b + 2 < used.size()) used[bit + b + 2] = true;
      }
    }
    return used;
  }

  // An exFAT folder whose entry was lost is known by an allocated cluster that no entry reached
  // and that starts with a whole entry set whose checksum holds. A folder chained by the FAT is
  // read along its chain; one that keeps no chain, whose length was in the entry that is lost,
  // as far as the used clusters that nothing else claims go. Only sets whose checksum holds
  // are taken from it: what follows may be a file's bytes.
  IoStatus find_lost_exfat_folders() {
    const FatGeometry& g = decoder.g;
    auto used = read_allocation_bitmap();
    if (!used) return std::unexpected(used.error());
    if (used->empty()) return {};
    std::vector<bool> has_previous(decoder.fat.size());
    const uint32_t bad = end_of_chain_limit(g.kind);
    for (size_t c = 2; c < decoder.fat.size(); ++c)
      if (decoder.fat[c] >= 2 && decoder.fat[c] < decoder.fat.size() && decoder.fat[c] < bad) has_previous[decoder.fat[c]] = true;
    constexpr size_t kLargestSet = 19 * 32;
    std::vector<uint8_t> head(std::min<uint64_t>(kLargestSet, g.cluster_size));
    std::vector<uint32_t> lost;
    for (size_t c = 2; c < used->size(); ++c) {
      if (!(*used)[c] || reached[c] || (c < has_previous.size() && has_previous[c])) continue;
      const uint64_t at = g.data_offset + (uint64_t{c} - 2) * g.cluster_size;
      if (at + head.size() > readable || volume.window().touches_unread(at, head.size())) continue;
      if (auto r = volume.window().read_exact_at(at, head); !r) return r;
      const Bytes h(head);
      if (h[0] != 0x85 && h[0] != 0x05) continue;
      const size_t secondaries = h[1];
      if (secondaries < 2 || (secondaries + 1) * 32 > h.size() || (h[32] & 0x7F) != 0x40) continue;
      if (exfat_set_checksum(h.first((secondaries + 1) * 32)) != le16(h, 2)) continue;
      lost.push_back(static_cast<uint32_t>(c));
    }
    // Folders are mostly made before what they hold: the lowest cluster is walked first, and
    // the folders inside it are reached from it, with their names.
    auto chained = [&](uint64_t c) { return c < decoder.fat.size() && decoder.fat[c] != 0; };
    for (auto it = lost.rbegin(); it != lost.rend(); ++it) {
      const uint32_t c = *it;
      // A folder that keeps no chain goes on over the clusters after it that are used, reached
      // by nothing, and start no folder of their own; up to a piece's length, since they may as
      // well be a lost file's bytes.
      uint64_t clusters = 1;
      while (!chained(c) && c + clusters < used->size() && clusters < std::max<uint64_t>(kDirPieceBytes / g.cluster_size, 1) &&
             (*used)[c + clusters] && !reached[c + clusters] && !chained(c + clusters) &&
             !std::binary_search(lost.begin(), lost.end(), c + clusters))
        ++clusters;
      DirItem item;
      item.source = DirSource::Chain;
      item.size = chained(c) ? kSizeOfChain : clusters * g.cluster_size;
      item.mode = chained(c) ? ChainMode::ByFat : ChainMode::Contiguous;
      item.first_cluster = c;
      item.path = Path{decoder.options.orphans_dir, std::to_string(c)};
      item.depth = 1;
      item.lost = true;
      live_dirs.push_back(std::move(item));
    }
    return {};
  }

  // Folders whose entry was lost (in an unread area, or overwritten) still hold their files.
  // A FAT folder is known by its first cluster, which starts with its "." entry naming that
  // cluster and its ".." entry. Only the heads of chains that no live entry reached are looked
  // at, one small read each: on a sound volume there are none.
  IoStatus find_lost_folders() {
    const FatGeometry& g = decoder.g;
    const std::span<const uint32_t> fat = decoder.fat;
    if (decoder.exfat) return find_lost_exfat_folders();
    if (fat.size() <= 2) return {};
    const uint32_t bad = end_of_chain_limit(g.kind);
    std::vector<bool> has_previous(fat.size());
    for (size_t c = 2; c < fat.size(); ++c)
      if (fat[c] >= 2 && fat[c] < fat.size() && fat[c] < bad) has_previous[fat[c]] = true;
    struct Lost {
      uint32_t cluster;
      uint32_t parent;
    };
    std::vector<Lost> lost;
    std::unordered_set<uint32_t> lost_set;
    std::array<uint8_t, 64> head{};
    for (size_t c = 2; c < fat.size(); ++c) {
      if (fat[c] == 0 || fat[c] == bad || has_previous[c] || reached[c]) continue;
      const auto cluster = static_cast<uint32_t>(c);
      if (cluster == g.root_cluster || visited.contains(cluster)) continue;
      const uint64_t at = g.data_offset + (uint64_t{cluster} - 2) * g.cluster_size;
      if (at + head.size() > readable || volume.window().touches_unread(at, head.size())) continue;
      if (auto r = volume.window().read_exact_at(at, head); !r) return r;
      const Bytes h(head);
      auto cluster_of = [&](size_t off) { return (uint32_t{le16(h, off + 20)} << 16) | le16(h, off + 26); };
      if (!bytes_equal(h, 0, ".          ") || !bytes_equal(h, 32, "..         ") || !(h[11] & 0x10) ||
          !(h[32 + 11] & 0x10) || cluster_of(0) != cluster)
        continue;
      lost.push_back({cluster, cluster_of(32)});
      lost_set.insert(cluster);
    }
    // A lost folder inside another lost folder is walked from it, with its name: the outermost
    // go on the top of the stack, and the others, below, are passed over once walked.
    std::stable_partition(lost.begin(), lost.end(), [&](const Lost& l) { return lost_set.contains(l.parent) && l.parent != l.cluster; });
    for (const Lost& l : lost) {
      DirItem item;
      item.source = DirSource::Chain;
      item.size = kSizeOfChain;
      item.first_cluster = l.cluster;
      item.path = Path{decoder.options.orphans_dir, std::to_string(l.cluster)};
      item.depth = 1;
      item.lost = true;
      live_dirs.push_back(std::move(item));
    }
    return {};
  }

  IoStatus run() {
    reached.assign(decoder.exfat ? clusters_held() : decoder.fat.size(), false);
    DirItem root;
    if (decoder.g.kind == FatKind::Fat12 || decoder.g.kind == FatKind::Fat16) {
      root.source = DirSource::FixedRoot;
    } else {
      root.source = DirSource::Chain;
      root.size = kSizeOfChain;
      root.first_cluster = decoder.g.root_cluster;
    }
    live_dirs.push_back(std::move(root));
    while (!live_dirs.empty() || !deleted_dirs.empty() || !searched_lost) {
      if (live_dirs.empty() && !searched_lost) {
        searched_lost = true;
        if (auto r = find_lost_folders(); !r) return r;
        continue;
      }
      auto& stack = live_dirs.empty() ? deleted_dirs : live_dirs;
      DirItem item = std::move(stack.back());
      stack.pop_back();
      if (auto r = walk_one(item); !r) return r;
      if (pool) read_ahead_next();
    }
    pool.reset();
    sort_entries_by_path(listing.entries);
    sort_folder_paths(listing.folders);
    return {};
  }
};

}  // namespace

IoResult<VolumeListing> build_fat_listing(const FatVolume& volume, const CatalogueOptions& options) {
  // The calling thread walks, claims the names and builds the listing; the others decode the
  // folders it reads ahead.
  return build_fat_listing(volume, options, listing_workers());
}

IoResult<VolumeListing> build_fat_listing(const FatVolume& volume, const CatalogueOptions& options, unsigned workers) {
  Walk walk(volume, options, workers);
  if (auto r = walk.run(); !r) return std::unexpected(r.error());
  return std::move(walk.listing);
}

}  // namespace dm::fat
