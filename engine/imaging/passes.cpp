/*
 * Drives the imaging of a source into its image. build_job checks and rounds the options;
 * ImagingRun holds the map, an aligned read buffer and the map as it stood at the last flush;
 * run_phases walks the phases in order. Every pass reads through read_chunk, records each result
 * in the map with set_range, then calls progress_tick, which sends throttled snapshots and saves
 * the mapfile on schedule. save_mapfile flushes the image before storing the map, and when the
 * flush fails it rolls back the areas finished since the last good flush. A stop returned by any
 * step is passed straight up, so the map stays as it was after the last recorded read.
 */
#include "passes.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../bytes.hpp"
#include "../command_error.hpp"
#include "../os/liveness.hpp"
#include "mapfile.hpp"

namespace dm::imaging {

namespace {

// Upper limits used by build_job: 64 KiB for a sector, and 16 MiB for a copy chunk.
constexpr uint64_t kMaxSector = 64 << 10;
constexpr uint64_t kMaxCopyBlock = 16 << 20;
// The buffer's alignment, and the unit its allocation is rounded up to.
constexpr size_t kBufferAlign = 4096;
constexpr auto kEmitEvery = std::chrono::milliseconds(250);

// m must be nonzero; build_job rejects a zero sector size before its first call. Example:
// round_down(70000, 4096) = 65536.
uint64_t round_down(uint64_t v, uint64_t m) { return v - v % m; }

// Errors that can only come from how we asked, never from the disk's surface: they end the
// run as an error rather than pass for a bad chunk.
bool is_request_error(const IoError& e) {
  return e.is_os() && (e.os_code == EINVAL || e.os_code == EFAULT || e.os_code == EBADF);
}

bool is_storage_full(const IoError& e) { return e.kind == IoKind::StorageFull; }

// A failed save or room check on a full destination stops as destination-full without an error;
// any other failure carries its error.
RunOutcome stop_for_save_error(const IoError& e) {
  if (is_storage_full(e)) return RunOutcome::halt(StopKind::DestinationFull);
  return RunOutcome::halt(StopKind::IoError, e);
}

}  // namespace

ImagingOptions imaging_options(bool fragile, uint64_t sector_size, std::vector<Extent> areas, CancelFlag cancel) {
  ImagingOptions o;
  o.areas = std::move(areas);
  o.sector_size = sector_size;
  o.cancel = std::move(cancel);
  // Only the fragile set changes these four fields; everything else keeps the ImagingOptions
  // defaults.
  if (fragile) {
    o.retry_delay = std::chrono::milliseconds(500);
    o.save_interval = std::chrono::seconds(10);
    o.skip_initial = 1 << 20;
    o.scrape = false;
  }
  return o;
}

IoResult<ImagingJob> build_job(const ImagingOptions& o) {
  uint64_t s = o.sector_size;
  if (s == 0 || s > kMaxSector || (s & (s - 1)) != 0)
    return io_fail(IoKind::InvalidInput, "sector size must be a power of two up to 64 KiB");
  ImagingJob j;
  j.areas = o.areas;
  j.retry_delay = o.retry_delay;
  j.save_interval = o.save_interval;
  j.sector_size = s;
  // Example with 4096-byte sectors: a copy_block of 100000 stays within [4096, 16 MiB] and rounds
  // down to 98304, and a copy_block of 0 becomes one sector.
  j.copy_block = round_down(std::clamp<uint64_t>(o.copy_block, s, kMaxCopyBlock), s);
  // The first jump is at least one sector and skip_max is never below it, so the doubling in
  // copy_pass moves forward in whole sectors.
  j.skip_initial = round_down(std::max(o.skip_initial, s), s);
  j.skip_max = round_down(std::max(o.skip_max, j.skip_initial), s);
  j.cancel = o.cancel;
  j.retry_passes = o.retry_passes;
  j.trim = o.trim;
  j.scrape = o.scrape;
  return j;
}

ProgressContext make_progress_context(Instant started, uint64_t size, SnapshotSink emit) {
  ProgressContext c;
  c.started = started;
  // last_emit is backdated by one interval, so the first tick sends a snapshot.
  c.last_emit = started - kEmitEvery;
  c.size = size;
  c.emit = std::move(emit);
  return c;
}

LivenessFn device_liveness(const DeviceSource& source) {
  const os::File* file = &source.file();
  uint64_t len = source.length();
  // The lambda keeps the file by pointer and the length read now, and hands both to
  // os::device_is_lost on each call.
  return [file, len] { return os::device_is_lost(*file, len); };
}

// flushed_ starts as a copy of the loaded map, so the map a run resumes from counts as already on
// disk; map is declared before flushed_ and so is set first.
ImagingRun::ImagingRun(ImagingMap m, std::string mapfile_path, const Source& src, LivenessFn lost_fn,
                       ImagingJob j, ImageTarget& img, Clock clk, SleepFn sleep_fn)
    : map(std::move(m)),
      mapfile(std::move(mapfile_path)),
      source(src),
      lost(std::move(lost_fn)),
      job(std::move(j)),
      image(img),
      clock(std::move(clk)),
      sleep(std::move(sleep_fn)),
      flushed_(map) {
  // The first timed save comes one save_interval after construction.
  last_save = clock();
  size_t len = static_cast<size_t>(job.copy_block);
  // aligned_alloc wants a size that is a multiple of the alignment. A copy_block of 66048 bytes
  // allocates 69632, while buffer() still spans only 66048.
  size_t alloc = (len + kBufferAlign - 1) / kBufferAlign * kBufferAlign;
  void* p = std::aligned_alloc(kBufferAlign, alloc);
  // When the allocation fails, buffer_ stays null and buffer_len_ stays 0; read_chunk then halts
  // instead of reading.
  if (p != nullptr) {
    std::memset(p, 0, alloc);
    buffer_ = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(p), std::free);
    buffer_len_ = len;
  }
}

IoStatus save_mapfile(ImagingRun& run) {
  // The flush comes first, so a stored mapfile never calls finished what the image has not
  // flushed.
  if (auto f = run.image.flush(); !f) {
    struct Change {
      uint64_t pos, len;
      BlockStatus status;
    };
    // The changes are gathered first and applied after the walk, so set_range never alters the map
    // while for_each_block is visiting it.
    std::vector<Change> back;
    run.map.for_each_block([&](const MapBlock& b) {
      if (b.status != BlockStatus::Finished) return;
      uint64_t end = b.pos + b.size;
      // Inside each finished block, the parts that flushed_ did not hold as finished get their old
      // status back; parts finished at the last flush are left alone.
      run.flushed_.for_each_block_in(b.pos, end, [&](const MapBlock& d) {
        if (d.status == BlockStatus::Finished) return;
        uint64_t from = std::max(b.pos, d.pos);
        uint64_t to = std::min(end, d.pos + d.size);
        back.push_back(Change{from, to - from, d.status});
      });
    });
    for (const Change& c : back) run.map.set_range(c.pos, c.len, c.status);
    return f;
  }
  // flushed_ is taken before the store: the flush succeeded, so the image holds these finished
  // areas even if the store below fails.
  run.flushed_ = run.map;
  if (auto s = run.store ? run.store(run.map) : store_mapfile(run.map, run.mapfile); !s) return s;
  // last_save moves only after a store succeeds.
  run.last_save = run.clock();
  return {};
}

RunOutcome read_chunk(ImagingRun& run, uint64_t pos, uint64_t len, uint64_t& errors) {
  // A cancel, or a destination without room, stops the run before the disk is touched.
  if (run.job.cancel.is_cancelled()) return RunOutcome::halt(StopKind::Cancelled);
  if (run.make_room)
    if (auto r = run.make_room(run.map); !r) return stop_for_save_error(r.error());
  // The buffer is missing only when it could not be allocated; a read into nothing must
  // never pass for a chunk that was copied.
  if (len > run.buffer().size())
    return RunOutcome::halt(StopKind::IoError, IoError::make(IoKind::Other, "no buffer for a read of this size"));
  auto buf = run.buffer().first(static_cast<size_t>(len));
  uint64_t got = 0;
  std::optional<IoError> failure;
  // read_at may give fewer bytes than asked, so the loop reads on from where it got to; a 0-byte
  // return inside the range counts as a failed read.
  while (got < buf.size()) {
    auto n = run.source.read_at(pos + got, buf.subspan(static_cast<size_t>(got)));
    if (!n) {
      failure = n.error();
      break;
    }
    if (*n == 0) {
      failure = IoError::make(IoKind::UnexpectedEof, "short read inside the disk");
      break;
    }
    got += *n;
  }
  // The checks go from plainest to costliest: an error that already means a lost device, then a
  // request error, then the liveness test. Only what is left is a bad chunk, counted in errors.
  if (failure) {
    if (is_device_lost(*failure)) return RunOutcome::halt(StopKind::DeviceLost);
    if (is_request_error(*failure)) return RunOutcome::halt(StopKind::IoError, *failure);
    // A pulled USB disk on Linux mostly answers EIO; only the device's own state tells it
    // from a bad area.
    if (run.lost && run.lost()) return RunOutcome::halt(StopKind::DeviceLost);
    errors += 1;
    if (run.job.retry_delay.count() > 0 && run.sleep) run.sleep(run.job.retry_delay);
    return RunOutcome::go(false);
  }
  uint64_t put = 0;
  // Like the read loop, an interrupted write is retried and a short write continues from where it
  // stopped; a 0-byte write halts so the loop cannot spin.
  while (put < buf.size()) {
    auto n = run.image.write_some(pos + put, std::span<const uint8_t>(buf).subspan(static_cast<size_t>(put)));
    if (!n) {
      if (n.error().is_interrupted()) continue;
      if (is_storage_full(n.error())) return RunOutcome::halt(StopKind::DestinationFull);
      return RunOutcome::halt(StopKind::IoError, n.error());
    }
    if (*n == 0)
      return RunOutcome::halt(StopKind::IoError,
                              IoError::make(IoKind::Other, "the image could not be written (0 bytes written)"));
    put += *n;
  }
  return RunOutcome::go(true);
}

RunOutcome progress_tick(ImagingRun& run, ProgressContext& ctx) {
  Instant now = run.clock();
  // The time from started to now, floored at zero when the clock reads earlier than started.
  ctx.last_good = now > ctx.started ? now - ctx.started : std::chrono::nanoseconds(0);
  // The baseline is the finished byte count at the first tick, so the rate counts only what this
  // run copied, not what a resumed map already held.
  if (!ctx.baseline) ctx.baseline = run.map.bytes_with(BlockStatus::Finished);
  if (now - ctx.last_emit >= kEmitEvery) {
    ctx.last_emit = now;
    auto secs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(ctx.last_good).count());
    CopySnapshot snap = copy_progress_snapshot(run.map, ctx.size, ctx.started, now, *ctx.baseline, ctx.errors, secs);
    if (ctx.emit) ctx.emit(snap);
    ctx.last_snapshot = std::move(snap);
  }
  // The timed save goes through save_mapfile, so it flushes the image too; a failed save stops the
  // run.
  if (now - run.last_save >= run.job.save_interval) {
    if (auto s = save_mapfile(run); !s) return stop_for_save_error(s.error());
  }
  return RunOutcome::go();
}

RunOutcome copy_pass(ImagingRun& run, uint64_t from, uint64_t to, bool skip, ProgressContext& ctx) {
  const uint64_t s = run.job.sector_size;
  const uint64_t cb = run.job.copy_block;
  // An area reaching past the disk is read only up to the map's size.
  uint64_t end = std::min(to, run.map.size());
  uint64_t pos = round_down(from, s);
  uint64_t jump = run.job.skip_initial;
  while (pos < end) {
    MapBlock here = run.map.block_at(pos);
    // When pos sits in a block that was already tried, the pass moves to the next non-tried block,
    // or ends if that block starts at or past end.
    if (here.status != BlockStatus::NonTried) {
      auto next = run.map.next_with_status(pos, BlockStatus::NonTried);
      if (!next || next->start >= end) break;
      pos = next->start;
      here = run.map.block_at(pos);
    }
    // Chunks stop at copy_block boundaries and at the block's end. Example: copy_block 65536 and
    // pos 70000 give at most 61072 bytes, ending at 131072, so later chunks are aligned.
    uint64_t len = std::min({end - pos, cb - pos % cb, here.pos + here.size - pos});
    RunOutcome r = read_chunk(run, pos, len, ctx.errors);
    if (r.stopped()) return r;
    uint64_t next = pos + len;
    if (r.ok) {
      run.map.set_range(pos, len, BlockStatus::Finished);
      jump = run.job.skip_initial;
    } else {
      // A failed chunk becomes non-trimmed for trim_pass. With skip, the next read starts jump
      // bytes past its end, rounded down to a sector, and jump doubles up to skip_max. Example:
      // skip_initial 64 KiB and a failed 64 KiB read at 1 MiB resume at 1152 KiB with a jump of
      // 128 KiB. The bytes jumped over stay non-tried.
      run.map.set_range(pos, len, BlockStatus::NonTrimmed);
      if (skip) {
        next = round_down(saturating_add(next, jump), s);
        jump = std::min(run.job.skip_max, saturating_add(jump, jump));
      }
    }
    // A skip can land past the disk's end, so current_pos is capped at the size.
    run.map.current_pos = std::min(run.map.size(), next);
    if (RunOutcome t = progress_tick(run, ctx); t.stopped()) return t;
    pos = next;
  }
  // After a skip the returned pos may lie past end; run_phases goes on searching from there.
  return RunOutcome::go(true, std::max(pos, end));
}

namespace {

// Reads [pos, pos+len), records the result in the map and ticks. ok tells whether it read.
RunOutcome sector_step(ImagingRun& run, uint64_t pos, uint64_t len, uint64_t new_pos, ProgressContext& ctx) {
  RunOutcome r = read_chunk(run, pos, len, ctx.errors);
  if (r.stopped()) return r;
  // A piece that fails here becomes bad outright; no smaller read of it follows in this pass.
  run.map.set_range(pos, len, r.ok ? BlockStatus::Finished : BlockStatus::Bad);
  run.map.current_pos = new_pos;
  if (RunOutcome t = progress_tick(run, ctx); t.stopped()) return t;
  return r;
}

}  // namespace

// Each non-trimmed block is read one sector at a time from its front until a read fails, then from
// its back until a read fails; whatever lies between the two failures becomes non-scraped.
RunOutcome trim_pass(ImagingRun& run, ProgressContext& ctx) {
  const uint64_t s = run.job.sector_size;
  // Every non-trimmed block before the one in hand has already been trimmed (trimming never
  // makes new ones), so the search goes on from the last block's end rather than from 0.
  uint64_t search_from = 0;
  for (;;) {
    auto blk = run.map.next_with_status(search_from, BlockStatus::NonTrimmed);
    if (!blk) return RunOutcome::go();
    uint64_t front = blk->start;
    const uint64_t end = blk->end;
    while (front < end) {
      uint64_t n = std::min(end - front, s);
      RunOutcome r = sector_step(run, front, n, front + n, ctx);
      if (r.stopped()) return r;
      front += n;
      // When the front loop reads the whole block, front reaches end and the back loop does not
      // run.
      if (!r.ok) break;
    }
    uint64_t back = end;
    bool first = true;
    while (back > front) {
      // The first step from the back takes the part past the last sector boundary, so later steps
      // end on boundaries. Example: end 10000 with 512-byte sectors reads [9728, 10000), then
      // [9216, 9728).
      uint64_t step = (first && end % s != 0) ? end % s : s;
      first = false;
      uint64_t start = back > step ? back - step : 0;
      // The back reads never go below front, so they never repeat what the front loop read.
      start = std::max(start, front);
      RunOutcome r = sector_step(run, start, back - start, start, ctx);
      if (r.stopped()) return r;
      back = start;
      if (!r.ok) break;
    }
    // front < back only when both loops stopped on a failure with unread bytes between them.
    if (front < back) run.map.set_range(front, back - front, BlockStatus::NonScraped);
    search_from = end;
  }
}

// Each block of the given status is read in pieces that end on sector boundaries, and each piece
// ends up finished or bad. The search resumes at each block's end, so one call visits each block
// once; in a retry pass, a sector that fails again stays bad.
RunOutcome sector_pass(ImagingRun& run, BlockStatus status, ProgressContext& ctx) {
  const uint64_t s = run.job.sector_size;
  uint64_t position = 0;
  for (;;) {
    auto blk = run.map.next_with_status(position, status);
    if (!blk) return RunOutcome::go();
    for (uint64_t pos = blk->start; pos < blk->end;) {
      // Example with 512-byte sectors: a block starting at 1000 is read as [1000, 1024) first,
      // then in whole sectors.
      uint64_t len = std::min(blk->end - pos, s - pos % s);
      RunOutcome r = sector_step(run, pos, len, pos + len, ctx);
      if (r.stopped()) return r;
      pos += len;
    }
    position = blk->end;
  }
}

RunOutcome run_phases(ImagingRun& run, ProgressContext& ctx) {
  // Before each phase, start asks make_room, records the phase in the map and saves it, so a
  // resume begins in the phase that was under way.
  auto start = [&](ImagingPhase p) -> RunOutcome {
    if (run.make_room)
      if (auto r = run.make_room(run.map); !r) return stop_for_save_error(r.error());
    run.map.current_phase = p;
    if (auto s = save_mapfile(run); !s) return RunOutcome::halt(StopKind::IoError, s.error());
    return RunOutcome::go();
  };
  // A map saved while copying re-enters the copy phase even with nothing non-tried left, and a map
  // with non-tried bytes re-enters it whatever phase was saved.
  if (run.map.current_phase == ImagingPhase::Copying || run.map.bytes_with(BlockStatus::NonTried) > 0) {
    if (auto r = start(ImagingPhase::Copying); r.stopped()) return r;
    for (const Extent& a : run.job.areas)
      if (auto r = copy_pass(run, a.offset, saturating_add(a.offset, a.len), false, ctx); r.stopped()) return r;
    // First a sweep that jumps away from errors, then one that reads what it jumped over.
    for (bool skip : {true, false}) {
      uint64_t position = 0;
      while (auto b = run.map.next_with_status(position, BlockStatus::NonTried)) {
        auto r = copy_pass(run, b->start, b->end, skip, ctx);
        if (r.stopped()) return r;
        // copy_pass returns where it stopped, at or past the block's end, so the skipping sweep
        // leaves the bytes it jumped over to the sweep after it.
        position = r.pos;
      }
    }
  }
  // Each later phase runs only when it is enabled and the map holds bytes of the status it works
  // on.
  if (run.job.trim && run.map.bytes_with(BlockStatus::NonTrimmed) > 0) {
    if (auto r = start(ImagingPhase::Trimming); r.stopped()) return r;
    if (auto r = trim_pass(run, ctx); r.stopped()) return r;
  }
  if (run.job.scrape && run.map.bytes_with(BlockStatus::NonScraped) > 0) {
    if (auto r = start(ImagingPhase::Scraping); r.stopped()) return r;
    if (auto r = sector_pass(run, BlockStatus::NonScraped, ctx); r.stopped()) return r;
  }
  // Each retry pass saves the phase again, and the loop stops early once no bad bytes remain.
  for (uint32_t done = 0; done < run.job.retry_passes && run.map.bytes_with(BlockStatus::Bad) > 0; ++done) {
    if (auto r = start(ImagingPhase::Retrying); r.stopped()) return r;
    if (auto r = sector_pass(run, BlockStatus::Bad, ctx); r.stopped()) return r;
  }
  // The finished phase is set in the map but not saved here.
  run.map.current_phase = ImagingPhase::Finished;
  return RunOutcome::go();
}

}  // namespace dm::imaging
