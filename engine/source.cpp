/*
 * Reads byte ranges from a disk or image file through os::File, from a memory buffer, or through a
 * window onto an offset range of a FileSource. Each read_at clips the request at its source's
 * length and returns the count delivered, 0 at or past the end. fill_exact loops such reads to
 * fill a whole buffer, and read_exact_at, read_to_vec and read_range build on it. copy_runs
 * streams a window's extents into a DataSink in pieces of at most kMaxPiece and pads with zeros up
 * to the wanted size.
 */
#include "source.hpp"
#include "source_from_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dm {
namespace {

// Fills buf from offset by repeated reads of `read`; 0 bytes ends with zeros, errors pass on.
template <typename ReadFn>
IoStatus fill_exact(ReadFn&& read, uint64_t offset, std::span<uint8_t> buf) {
  size_t done = 0;
  while (done < buf.size()) {
    auto n = read(offset + done, buf.subspan(done));
    if (!n) {
      // An interrupted read is retried at the same position without advancing done.
      if (n.error().is_interrupted()) continue;
      return std::unexpected(n.error());
    }
    if (*n == 0) break;
    done += static_cast<size_t>(*n);
  }
  std::fill(buf.begin() + static_cast<std::ptrdiff_t>(done), buf.end(), 0);
  return {};
}

uint64_t round_down(uint64_t v, uint64_t a) { return v - v % a; }

}  // namespace

IoStatus Source::read_exact_at(uint64_t offset, std::span<uint8_t> buf) const {
  return fill_exact([this](uint64_t o, std::span<uint8_t> b) { return read_at(o, b); }, offset, buf);
}

IoResult<std::vector<uint8_t>> Source::read_to_vec(uint64_t offset, uint64_t len) const {
  std::vector<uint8_t> v(len);
  if (len == 0) return v;
  if (auto r = read_exact_at(offset, v); !r) return std::unexpected(r.error());
  return v;
}

// ---- DeviceSource ----

IoResult<DeviceSource> open_source(const std::string& path, bool direct) {
  auto f = os::File::open_read_only(path);
  if (!f) return std::unexpected(f.error());
  if (direct) {
    auto info = f->info();
    if (!info) return std::unexpected(info.error());
    // Only a disk is read unbuffered; an image file keeps the page cache.
    direct = info->type == os::FileType::BlockDevice;
    if (direct) {
      auto d = os::File::open_read_only(path, true);
      if (!d) return std::unexpected(d.error());
      f = std::move(d);
    }
  }
  return source_from_file(std::move(*f), direct);
}

IoResult<uint64_t> DeviceSource::read_aligned(uint64_t offset, std::span<uint8_t> buf) const {
  if (!direct_) return file_.pread_full(offset, buf);
  // O_DIRECT needs the memory aligned as well as the offset and length; we never let our own
  // buffer placement be the cause of an EINVAL.
  constexpr size_t kAlign = 4096;
  if (reinterpret_cast<uintptr_t>(buf.data()) % kAlign == 0) return file_.pread_full(offset, buf);
  auto& b = *bounce_;
  // The bounce buffer is rounded up to whole 4096-byte units and kept for later reads until a
  // larger one is needed; a 5000-byte read allocates 8192.
  if (b.size < buf.size()) {
    size_t want = (buf.size() + kAlign - 1) / kAlign * kAlign;
    void* p = std::aligned_alloc(kAlign, want);
    if (!p) return io_fail(IoKind::Other, "out of memory for a read buffer");
    b.data = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(p), std::free);
    b.size = want;
  }
  auto n = file_.pread_full(offset, std::span<uint8_t>(b.data.get(), buf.size()));
  if (n) std::memcpy(buf.data(), b.data.get(), static_cast<size_t>(*n));
  return n;
}

IoResult<uint64_t> DeviceSource::read_at(uint64_t pos, std::span<uint8_t> buf) const {
  if (pos >= len_ || buf.empty()) return 0;
  uint64_t want = std::min<uint64_t>(buf.size(), len_ - pos);
  uint64_t end = pos + want;
  // The request is widened to whole sectors: with 512-byte sectors, pos 700 and 100 bytes read
  // from 512 up to 1024 and skip 188.
  uint64_t start = round_down(pos, sector_size_);
  uint64_t stop = len_;
  // If end plus sector_size_ - 1 overflows, stop stays at the source length; otherwise it is also
  // capped there, so a last partial sector is never read past the end.
  if (auto up = checked_add(end, sector_size_ - 1)) stop = std::min(len_, round_down(*up, sector_size_));
  // A request already on sector boundaries reads straight into the caller's buffer with no copy.
  if (start == pos && stop == end) return read_aligned(pos, buf.first(static_cast<size_t>(want)));

  std::vector<uint8_t> tmp(static_cast<size_t>(stop - start));
  auto n = read_aligned(start, tmp);
  if (!n) return n;
  uint64_t skip = pos - start;
  // Only bytes the device delivered are handed on: a short read is never padded with zeros
  // that would pass for data.
  if (*n <= skip) return 0;
  // The device may return less than stop - start, so out is capped by what came back past skip.
  uint64_t out = std::min(want, *n - skip);
  std::memcpy(buf.data(), tmp.data() + skip, static_cast<size_t>(out));
  return out;
}

// ---- FileSource ----

IoResult<std::shared_ptr<FileSource>> FileSource::open(const std::string& path) {
  auto f = os::File::open_read_only(path);
  if (!f) return std::unexpected(f.error());
  auto info = f->info();
  if (!info) return std::unexpected(info.error());
  uint64_t len = 0;
  // A regular file takes its length from the file info and a block device from its own size query;
  // anything else is refused.
  if (info->type == os::FileType::Regular) {
    len = info->size;
  } else if (info->type == os::FileType::BlockDevice) {
    auto size = f->block_device_size();
    if (!size) return std::unexpected(size.error());
    len = *size;
  } else {
    return io_fail(IoKind::InvalidInput, "not an image file");
  }
  return std::shared_ptr<FileSource>(new FileSource(std::move(*f), len, info->type == os::FileType::Regular));
}

IoResult<uint64_t> FileSource::read_at(uint64_t offset, std::span<uint8_t> buf) const {
  if (offset >= len_ || buf.empty()) return 0;
  uint64_t want = std::min<uint64_t>(buf.size(), len_ - offset);
  return file_.pread_full(offset, buf.first(static_cast<size_t>(want)));
}

// ---- MemorySource ----

IoResult<uint64_t> MemorySource::read_at(uint64_t offset, std::span<uint8_t> buf) const {
  if (offset >= data_.size() || buf.empty()) return 0;
  uint64_t n = std::min<uint64_t>(buf.size(), data_.size() - offset);
  std::memcpy(buf.data(), data_.data() + offset, static_cast<size_t>(n));
  return n;
}

// ---- WindowSource ----

IoResult<uint64_t> WindowSource::read_at(uint64_t pos, std::span<uint8_t> buf) const {
  if (pos >= len_ || buf.empty()) return 0;
  auto abs = checked_add(offset_, pos);
  // An absolute position that overflows reads as the end of data.
  if (!abs) return 0;
  uint64_t want = std::min<uint64_t>(buf.size(), len_ - pos);
  return file_->read_at(*abs, buf.first(static_cast<size_t>(want)));
}

std::vector<Extent> WindowSource::unread_in(uint64_t pos, uint64_t len) const {
  if (pos >= len_ || len == 0 || !file_->has_unread()) return {};
  auto abs = checked_add(offset_, pos);
  if (!abs) return {};
  std::vector<Extent> out = file_->unread_in(*abs, std::min(len, len_ - pos));
  // The file reports extents in absolute positions; they are shifted back into window coordinates.
  for (Extent& e : out) e.offset -= offset_;
  return out;
}

// ---- copy operations ----

IoStatus feed_zero_chunks(uint64_t n, DataSink& sink) {
  if (n == 0) return {};
  // A single zero buffer of at most kMaxPiece bytes is written again and again until n bytes have
  // gone out.
  std::vector<uint8_t> zeros(static_cast<size_t>(std::min(n, kMaxPiece)));
  while (n > 0) {
    uint64_t piece = std::min<uint64_t>(n, zeros.size());
    if (auto r = sink.write(Bytes(zeros.data(), static_cast<size_t>(piece))); !r) return r;
    n -= piece;
  }
  return {};
}

IoStatus copy_runs(const WindowSource& window, std::span<const Extent> extents, uint64_t size, DataSink& sink) {
  uint64_t delivered = 0;
  std::vector<uint8_t> buf;
  for (const Extent& e : extents) {
    uint64_t progress = 0;
    while (progress < e.len && delivered < size) {
      // Each piece is bounded by what is left of the extent, by what is left of size and by
      // kMaxPiece, so buf never grows past kMaxPiece.
      uint64_t piece = std::min({e.len - progress, size - delivered, kMaxPiece});
      if (buf.size() < piece) buf.resize(static_cast<size_t>(piece));
      std::span<uint8_t> out(buf.data(), static_cast<size_t>(piece));
      // A position that overflows lies past every window: it reads as zeros.
      auto pos = checked_add(e.offset, progress);
      if (pos) {
        if (auto r = window.read_exact_at(*pos, out); !r) return r;
      } else {
        std::fill(out.begin(), out.end(), 0);
      }
      if (auto r = sink.write(out); !r) return r;
      progress += piece;
      delivered += piece;
    }
    if (delivered >= size) break;
  }
  // Extents shorter in total than size leave a tail written as zeros: extents covering 100 bytes
  // for a size of 150 end with 50 zero bytes.
  return feed_zero_chunks(size - delivered, sink);
}

IoResult<std::vector<uint8_t>> read_range(const Source& source, uint64_t window_offset, uint64_t window_len,
                                          uint64_t offset, uint64_t len) {
  std::vector<uint8_t> v(len);
  if (len == 0) return v;
  // Each read is clipped to the window, so fill_exact zero-fills whatever part of the range lies
  // past the window's end.
  auto read = [&](uint64_t pos, std::span<uint8_t> b) -> IoResult<uint64_t> {
    if (pos >= window_len) return 0;
    auto abs = checked_add(window_offset, pos);
    if (!abs) return 0;
    uint64_t want = std::min<uint64_t>(b.size(), window_len - pos);
    return source.read_at(*abs, b.first(static_cast<size_t>(want)));
  };
  // offset is relative to the window; on success len bytes come back, with zeros wherever the
  // window or the source ends.
  if (auto r = fill_exact(read, offset, v); !r) return std::unexpected(r.error());
  return v;
}

}  // namespace dm
