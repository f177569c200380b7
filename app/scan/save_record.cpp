/*
 * Keeps a record file in the destination of the files a save wrote, one text line each, tagged
 * with a source id from save_source_id so that saves of different scans can share the file.
 * SaveRecord::open reads its source's lines into held_, keyed by hash_of, and keeps the file for
 * appending. holds checks a file on disk against that map, add appends "=" lines under lock_, and
 * sync flushes them.
 */
#include "save_record.hpp"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/imaging/source_identity.hpp"
#include "engine/sha256.hpp"
#include "scan.hpp"

namespace dm {

namespace {

constexpr size_t kReadBytes = size_t{1} << 20;

void put_u64(std::string& out, uint64_t v) {
  // Little-endian whatever the host, so the same scan hashes alike on every machine.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

uint64_t fnv1a(std::string_view s, uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Space, control bytes, DEL and "%" itself are written as %XX, so a target holds no space or line
// end and each record stays one line.
bool escaped(unsigned char c) { return c <= 0x20 || c == '%' || c == 0x7F; }

void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (escaped(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      // A raw byte of the escaped set is rejected, so only text in append_escaped's form is
      // accepted.
      if (escaped(static_cast<unsigned char>(s[i]))) return std::nullopt;
      out += s[i];
      continue;
    }
    // Two more bytes are needed: "a%4" is rejected, while "a%41" gives "aA".
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

template <typename T>
bool number(std::string_view s, T& out, int base) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // The whole field must be the number: "12x" is rejected.
  return ec == std::errc{} && end == s.data() + s.size();
}

std::string_view field(std::string_view& line) {
  const size_t sp = line.find(' ');
  std::string_view f = line.substr(0, sp);
  // With no space left, the rest of the line is used up. Two spaces in a row give an empty field,
  // which every caller's check rejects.
  line = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
  return f;
}

enum class LineOp : uint8_t { Written, Intended, GivenBack };

struct ParsedLine {
  std::string_view source;
  LineOp op = LineOp::Written;
  SavedLine saved;
};

// Accepts "<32-char source> <op> <16 hex digits key> <size>", then "<inode> <mtime seconds>" for
// "=", then the escaped target as the rest of the line, e.g. "… = 0000000000000abc 512 77 1234
// DCIM%20x.jpg".
std::optional<ParsedLine> parse_line(std::string_view line) {
  ParsedLine p;
  p.source = field(line);
  const std::string_view op = field(line);
  const std::string_view key = field(line);
  const std::string_view size = field(line);
  if (p.source.size() != 32 || key.size() != 16) return std::nullopt;
  if (op == "=") p.op = LineOp::Written;
  else if (op == "+") p.op = LineOp::Intended;
  else if (op == "-") p.op = LineOp::GivenBack;
  else return std::nullopt;
  if (!number(key, p.saved.key, 16) || !number(size, p.saved.size, 10)) return std::nullopt;
  if (p.op == LineOp::Written) {
    const std::string_view ino = field(line);
    const std::string_view mtime = field(line);
    if (!number(ino, p.saved.ino, 10) || !number(mtime, p.saved.mtime_secs, 10)) return std::nullopt;
  }
  auto target = unescape(line);
  if (!target || target->empty()) return std::nullopt;
  p.saved.target = std::move(*target);
  return p;
}

// Every line of the record, at most kMaxSaveRecordBytes of it, handed to `take`; an over-long
// line and a last line without its end are passed over. `read` is a pread.
template <typename Read, typename Take>
IoStatus each_line(const Read& read, const Take& take) {
  std::vector<uint8_t> buf(kReadBytes);
  std::string line;
  bool overlong = false;
  // Each read asks for at most what is left of kMaxSaveRecordBytes, so nothing past that limit is
  // read.
  for (uint64_t at = 0; at < kMaxSaveRecordBytes;) {
    auto n = read(at, std::span<uint8_t>(buf.data(), static_cast<size_t>(std::min<uint64_t>(buf.size(), kMaxSaveRecordBytes - at))));
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    for (size_t i = 0; i < *n; ++i) {
      const char c = static_cast<char>(buf[i]);
      if (c == '\n') {
        // A line marked overlong is dropped whole at its end, never passed on cut.
        if (!overlong) take(std::string_view(line));
        line.clear();
        overlong = false;
      } else if (line.size() < kMaxSaveRecordLine) {
        line += c;
      } else {
        overlong = true;
      }
    }
    at += *n;
  }
  // Bytes after the last line end are dropped here, whether a crash or the size limit cut them.
  return {};
}

}  // namespace

std::string save_source_id(const Scan& scan) {
  Sha256 hash;
  // A versioned header; without an image, no length is added and the fingerprint is empty.
  std::string piece = "dunmarrow save source 1\n";
  if (scan.image) {
    put_u64(piece, scan.image->length());
    piece += imaging::medium_fingerprint(*scan.image).value_or("");
  }
  piece += '\n';
  hash.update(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
  // The deep search's finds are left out: a search run or stopped at another point is the
  // same card.
  for (const ScanVolume& v : scan.volumes) {
    if (v.is_carved()) continue;
    piece.clear();
    piece += v.fs;
    put_u64(piece, v.offset);
    put_u64(piece, v.size);
    for (const ListingEntry& e : v.listing.entries) {
      put_u64(piece, e.size);
      put_u64(piece, e.mtime);
      // The name's length before its bytes keeps names apart: "ab" then "c" and "a" then "bc" hash
      // differently.
      put_u64(piece, e.name().size());
      piece += e.name();
      if (piece.size() >= 64 * 1024) {
        hash.update(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        piece.clear();
      }
    }
    hash.update(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
  }
  // 128 bits as 32 hex characters, the length parse_line requires of a source.
  return hash.finish_hex().substr(0, 32);
}

std::string_view folder_holds(const std::string& path, const std::optional<std::string>& source) {
  auto folder = os::FolderHandle::open(path);
  if (!folder) return folder.error().os_code == ENOENT ? "nothing" : "other";
  // A record naming this source decides, even when other files are present.
  if (source && SaveRecord::names_source(*folder, *source)) return "this-source";
  auto other = folder->holds_other_than(kSaveRecordName);
  // A folder holding nothing but the record counts as nothing; an error while looking counts as
  // other.
  return other && !*other ? "nothing" : "other";
}

uint64_t saved_file_key(uint32_t volume, const ListingEntry& e) {
  std::string id;
  put_u64(id, volume);
  put_u64(id, e.size);
  put_u64(id, e.mtime);
  id += e.path().text();
  return mix(fnv1a(id));
}

uint64_t SaveRecord::hash_of(const SavedLine& line) {
  // Target, key and size are mixed separately, so a "-" line cancels an "=" line only when all
  // three match.
  return mix(fnv1a(line.target) ^ mix(line.key) ^ mix(line.size + 0x9e3779b97f4a7c15ull));
}

std::unique_ptr<SaveRecord> SaveRecord::open(const os::FolderHandle& folder, std::string source) {
  auto record = std::make_unique<SaveRecord>();
  record->source_ = std::move(source);
  auto file = folder.open_own_record(kSaveRecordName);
  // Without a record file, file_ stays null: add and sync do nothing and empty answers false.
  if (!file) return record;
  const os::OutputFile& f = *file;
  auto read = each_line([&f](uint64_t at, std::span<uint8_t> b) { return f.pread_some(at, b); },
                        [&record](std::string_view text) { record->take_line(text); });
  // A record that cannot be read is not believed, nor written to after a line it may cut.
  if (!read) {
    // file_ stays unset too, so nothing is appended after a line the failed read may have cut.
    record->held_.clear();
    return record;
  }
  // A line cut short by a full disk or a crash: the next line starts on a line of its own.
  auto length = f.length();
  if (!length) return record;
  if (*length > 0) {
    uint8_t last = 0;
    auto got = f.pread_some(*length - 1, std::span<uint8_t>(&last, 1));
    // A failed read of the last byte also counts as torn; add then starts with a line end.
    record->torn_ = !got || *got != 1 || last != '\n';
  }
  auto lock = f.try_lock();
  // sole_ is set only when try_lock reports Held; an error or any other state leaves it false.
  record->sole_ = lock && *lock == os::LockState::Held;
  record->file_ = std::move(*file);
  return record;
}

std::unique_ptr<SaveRecord> SaveRecord::from_text(std::string_view text, std::string source) {
  auto record = std::make_unique<SaveRecord>();
  record->source_ = std::move(source);
  auto read = [text](uint64_t at, std::span<uint8_t> b) -> IoResult<uint64_t> {
    if (at >= text.size()) return 0;
    const size_t n = std::min<size_t>(b.size(), text.size() - static_cast<size_t>(at));
    std::copy_n(text.data() + at, n, b.data());
    return n;
  };
  (void)each_line(read, [&record](std::string_view line) { record->take_line(line); });
  return record;
}

void SaveRecord::take_line(std::string_view text) {
  auto p = parse_line(text);
  if (!p || p->source != source_) return;
  // A line written before its file took its name tells nothing of the file there.
  switch (p->op) {
    // A later "=" line with the same hash replaces the earlier inode and time.
    case LineOp::Written: held_[hash_of(p->saved)] = Written{p->saved.ino, p->saved.mtime_secs}; break;
    case LineOp::GivenBack: held_.erase(hash_of(p->saved)); break;
    case LineOp::Intended: break;
  }
}

bool SaveRecord::names_source(const os::FolderHandle& folder, std::string_view source) {
  auto file = folder.open_read(kSaveRecordName);
  if (!file) return false;
  bool found = false;
  (void)each_line([&file](uint64_t at, std::span<uint8_t> b) { return file->pread_some(at, b); },
                  [&](std::string_view text) {
                    if (found) return;
                    auto p = parse_line(text);
                    // Any "=" or "+" line of the source counts, even one a later "-" took back.
                    // After the first match, later lines are not parsed.
                    found = p && p->op != LineOp::GivenBack && p->source == source;
                  });
  return found;
}

bool SaveRecord::holds(const SavedLine& line, const os::EntryInfo& there, bool inodes) const {
  if (there.kind != os::EntryKind::Regular || there.size != line.size) return false;
  const auto it = held_.find(hash_of(line));
  if (it == held_.end()) return false;
  // The inode is compared only when the caller sets inodes.
  return it->second.mtime_secs == there.mtime_secs && (!inodes || it->second.ino == there.ino);
}

IoStatus SaveRecord::add(std::span<const SavedLine> lines) {
  if (lines.empty()) return {};
  std::lock_guard guard(lock_);
  if (!file_) return {};
  std::string text;
  // Ends a line a failed write left cut, so this batch's first line parses.
  if (torn_) text += '\n';
  char num[24];
  for (const SavedLine& l : lines) {
    text += source_;
    text += " = ";
    auto [k_end, k_ec] = std::to_chars(num, num + sizeof num, l.key, 16);
    // to_chars writes no leading zeros; padding gives every key the 16 characters parse_line
    // requires, e.g. 0xabc becomes "0000000000000abc".
    text.append(16 - static_cast<size_t>(k_end - num), '0');
    text.append(num, k_end);
    auto put = [&](auto v) {
      text += ' ';
      text.append(num, std::to_chars(num, num + sizeof num, v).ptr);
    };
    put(l.size);
    put(l.ino);
    put(l.mtime_secs);
    text += ' ';
    append_escaped(text, l.target);
    text += '\n';
  }
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // O_APPEND: every write lands at the end, whatever offset it is given.
  while (!bytes.empty()) {
    auto n = file_->pwrite_some(0, bytes);
    if (!n && n.error().is_interrupted()) continue;
    if (!n || *n == 0) {
      torn_ = true;
      if (!n) return std::unexpected(n.error());
      // A write of zero bytes is reported as a full disk; torn_ makes the next add begin on a
      // fresh line.
      return os_fail(ENOSPC);
    }
    bytes = bytes.subspan(static_cast<size_t>(*n));
  }
  torn_ = false;
  return {};
}

bool SaveRecord::empty() {
  std::lock_guard guard(lock_);
  if (!file_) return false;
  auto length = file_->length();
  // A length that cannot be read counts as not empty.
  return length && *length == 0;
}

IoStatus SaveRecord::sync() {
  std::lock_guard guard(lock_);
  if (!file_) return {};
  return file_->sync();
}

}  // namespace dm
