#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "commands.hpp"
#include "volumes.hpp"

namespace dm::inspect {
namespace {

bool parse_list_options(const Args& args, std::string& image, InspectOptions& o, std::vector<std::string>& rest) {
  o.catalogue.deleted_dir = "DELETED";
  o.catalogue.orphans_dir = "ORPHANS";
  o.catalogue.include_deleted = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--deleted-dir" || a == "--orphans-dir" || a == "--carved-dir") && i + 1 < args.size()) {
      std::string& dst = a == "--deleted-dir" ? o.catalogue.deleted_dir
                         : a == "--orphans-dir" ? o.catalogue.orphans_dir
                                                : o.carved_dir;
      dst = args[++i];
    } else if (image.empty()) {
      image = a;
    } else {
      rest.push_back(a);
    }
  }
  return !image.empty();
}

// The entry and folder lines are written by hand: building a Json object per line took a
// sixth of a large listing's time. The bytes are those Json::dump would give.
class LineWriter {
 public:
  ~LineWriter() { flush(); }

  void entry(uint32_t volume, const ListingEntry& e) {
    out_ += "{\"volume\":";
    number(volume);
    out_ += ",\"path\":";
    out_ += '[';
    bool first = true;
    components(e.folder(), first);
    out_ += first ? "" : ",";
    string(e.name());
    out_ += ']';
    out_ += ",\"id\":";
    number(e.id);
    out_ += ",\"size\":";
    number(e.size);
    out_ += ",\"mtime\":";
    number(e.mtime);
    end_line();
  }

  void folder(uint32_t volume, const Path& f) {
    out_ += "{\"volume\":";
    number(volume);
    out_ += ",\"folder\":";
    path(f);
    end_line();
  }

  void flush() {
    if (!out_.empty()) std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 private:
  void number(uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }

  void path(const Path& p) {
    out_ += '[';
    bool first = true;
    components(p, first);
    out_ += ']';
  }

  // The components of p as JSON strings, each after a "," unless it is the first.
  void components(const Path& p, bool& first) {
    if (p.empty()) return;
    if (!first) out_ += ',';
    first = false;
    // A path of printable ASCII (the common case) is its text with each 0-byte separator
    // written as "," between quotes.
    const std::string_view text = p.text();
    bool plain = true;
    for (char c : text) plain &= c == '\0' || kPlain[static_cast<unsigned char>(c)];
    if (plain) {
      out_ += '"';
      for (size_t from = 0;;) {
        const size_t zero = text.find('\0', from);
        out_.append(text.substr(from, zero - from));
        if (zero == std::string_view::npos) break;
        out_ += "\",\"";
        from = zero + 1;
      }
      out_ += '"';
    } else {
      bool lead = true;
      for (std::string_view c : p) {
        if (!lead) out_ += ',';
        lead = false;
        string(c);
      }
    }
  }

  void string(std::string_view s) {
    // Printable ASCII other than the quote and the backslash is written as it is; anything
    // else (escapes, UTF-8, invalid bytes) goes through the JSON library.
    const bool plain = std::all_of(s.begin(), s.end(), [](char c) { return kPlain[static_cast<unsigned char>(c)]; });
    if (!plain) {
      out_ += Json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
    out_ += '"';
    out_ += s;
    out_ += '"';
  }

  void end_line() {
    out_ += "}\n";
    if (out_.size() >= kFlushAt) flush();
  }

  static constexpr size_t kFlushAt = 1 << 16;
  // Bytes a JSON string holds as they are: printable ASCII other than the quote and the
  // backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x7F; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return t;
  }();
  std::string out_;
};

int cmd_list(const Args& args) {
  std::string image;
  InspectOptions o;
  std::vector<std::string> rest;
  if (!parse_list_options(args, image, o, rest) || !rest.empty()) {
    std::fprintf(stderr, "usage: dm-inspect list IMAGE [--deleted-dir NAME] [--orphans-dir NAME]\n");
    return 2;
  }
  auto src = FileSource::open(image);
  if (!src) return fail(image, src.error());
  std::shared_ptr<const Source> img = *src;
  auto parts = detect_partitions(*img, DetectDepth::Copy);
  if (!parts) return fail(image, parts.error());
  for (const Partition& p : *parts) {
    auto v = open_partition(img, p, o);
    if (!v) return fail(image, v.error());
    Json head;
    head["volume"] = p.number;
    if (!v->opened) {
      head["unsupported"] = fs_kind_name(p.fs_kind);
      print_line(head);
      continue;
    }
    const VolumeListing& l = v->listing;
    head["fs"] = v->fs;
    head["entries"] = l.entries.size();
    head["folders"] = l.folders.size();
    head["orphans"] = l.orphans;
    head["deleted_skipped"] = l.deleted_skipped;
    head["encrypted_skipped"] = l.encrypted_skipped;
    head["system_skipped"] = l.system_skipped;
    head["damaged_records"] = v->damaged_records;
    Json fb = Json::array();
    for (Fallback f : v->fallbacks) fb.push_back(fallback_name(f));
    head["fallbacks"] = fb;
    head["incomplete"] = l.incomplete;
    print_line(head);
    LineWriter lines;
    for (const ListingEntry& e : l.entries) lines.entry(p.number, e);
    for (const Path& f : l.folders) lines.folder(p.number, f);
    lines.flush();
    // The listing is left for the process's exit to release: freeing hundreds of thousands
    // of small blocks one by one takes longer than writing them out. It stays reachable, so
    // leak checkers do not count it.
    static auto* const kept = new std::vector<InspectVolume>;
    kept->push_back(std::move(*v));
  }
  return 0;
}

// dm-inspect cat IMAGE VOLUME ID: VOLUME is a partition number as `list` prints it, or
// "carved" for the deep search's finds (ID as `carve` numbers them).
int cmd_cat(const Args& args) {
  std::string image;
  InspectOptions o;
  std::vector<std::string> rest;
  if (!parse_list_options(args, image, o, rest) || rest.size() != 2) {
    std::fprintf(stderr, "usage: dm-inspect cat IMAGE VOLUME ID\n");
    return 2;
  }
  uint64_t id = std::strtoull(rest[1].c_str(), nullptr, 10);
  auto src = FileSource::open(image);
  if (!src) return fail(image, src.error());
  std::shared_ptr<const Source> img = *src;
  IoResult<InspectVolume> v = InspectVolume{};
  if (rest[0] == "carved") {
    auto it = volume_openers().find("carved");
    if (it == volume_openers().end()) {
      std::fprintf(stderr, "dm-inspect: no deep search in this build\n");
      return 1;
    }
    v = it->second(img, Partition{0, img->length(), 0, FsKind::Unknown, PartitionScheme::Whole}, o);
  } else {
    v = open_volume_number(img, static_cast<uint32_t>(std::strtoul(rest[0].c_str(), nullptr, 10)), o);
  }
  if (!v) return fail(image, v.error());
  if (!v->opened || !v->reader) {
    std::fprintf(stderr, "dm-inspect: volume %s cannot be read\n", rest[0].c_str());
    return 1;
  }
  for (const ListingEntry& e : v->listing.entries) {
    if (e.id != id) continue;
    FileSink sink(stdout);
    auto r = v->reader->read_entry_data(e.data(), sink);
    if (!r) return fail(image, r.error());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "dm-inspect: no entry %s in volume %s\n", rest[1].c_str(), rest[0].c_str());
  return 1;
}

}  // namespace

const Command list_command("list", cmd_list);
const Command cat_command("cat", cmd_cat);

}  // namespace dm::inspect
