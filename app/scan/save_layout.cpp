/*
 * Builds the names a save writes under: single components cut to kMaxNameBytes with a hash tag,
 * numbered alternatives " (k)", partition folders from a pattern and the names of unfinished
 * files. TargetClaims gives out file names through claim_file, which tries nth_name in order until
 * a folded path's hash is new, so one save's folders and files must all be claimed through one
 * instance.
 */
#include "save_layout.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/plan/sanitize_file_name.hpp"
#include "engine/plan/unicode_lower.hpp"

namespace dm {

namespace {

// Extensions longer than this are cut with the stem rather than kept.
constexpr size_t kMaxKeptExtension = 32;

uint64_t fnv1a(std::string_view s) {
  // The 64-bit FNV-1a offset basis and prime.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The longest prefix of s of at most `max` bytes that does not end inside a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view s, size_t max) {
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// The extension from the last ".", when there is one that is not the first character.
size_t extension_start(std::string_view name) {
  size_t dot = name.rfind('.');
  // The distance includes the dot: ".bashrc" has no extension, and neither has a name whose last
  // dot is more than 32 bytes from its end.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxKeptExtension) return name.size();
  return dot;
}

}  // namespace

std::string name_with_suffix(std::string_view name, std::string_view suffix) {
  const size_t ext_at = extension_start(name);
  std::string_view stem = name.substr(0, ext_at);
  std::string_view ext = name.substr(ext_at);
  // Example: a 300-byte name ending ".jpg" with a 17-byte hash tag leaves 255 − 21 = 234 bytes of
  // stem.
  const size_t room = kMaxNameBytes - std::min(kMaxNameBytes, suffix.size() + ext.size());
  std::string out(utf8_prefix(stem, room));
  out += suffix;
  out += ext;
  return out;
}

std::string fit_name(std::string_view name) {
  if (name.size() <= kMaxNameBytes) return std::string(name);
  char tag[20];
  // "~" and 16 digits make 17 bytes, which the 20-byte buffer holds with its terminator.
  std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(fnv1a(name)));
  return name_with_suffix(name, tag);
}

std::string safe_component(std::string_view name) {
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  if (plain) return fit_name(name);
  return fit_name(sanitize_file_name(name));
}

std::string partition_folder(std::string_view pattern, uint32_t number) {
  std::string out;
  const std::string n = std::to_string(number);
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.substr(i, 3) == "{n}") {
      out += n;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  // sanitize_file_name makes "/" and "\" into "_", "" and runs of dots into "_": one component
  // below the destination, whatever the page sent.
  return fit_name(sanitize_file_name(out));
}

std::string partial_prefix(std::string_view source) {
  std::string out = ".dunmarrow-";
  out += source.substr(0, 16);
  out += '-';
  return out;
}

std::string partial_name(std::string_view source, std::string_view token, uint64_t n) {
  std::string out = partial_prefix(source);
  out += token;
  out += '-';
  out += std::to_string(n);
  out += kPartialSuffix;
  return out;
}

std::string nth_name(std::string_view base, uint64_t k) {
  // k = 0 is treated like k = 1; "a.jpg" with k = 3 gives "a (3).jpg".
  if (k <= 1) return std::string(base);
  return name_with_suffix(base, " (" + std::to_string(k) + ")");
}

std::string relative_name(const Path& path) {
  std::string out;
  for (std::string_view c : path) {
    if (!out.empty()) out += '\\';
    out += c;
  }
  return out;
}

bool TargetClaims::insert(std::string_view rel_folder, std::string_view name) {
  key_.assign(rel_folder);
  // A folder is claimed with an empty name, so its key is rel itself: folder "a/b" and file "b" in
  // folder "a" share a key, and only one of them can be given out.
  if (!key_.empty() && !name.empty()) key_ += '/';
  key_ += name;
  unicode_fold_in_place(key_);
  return claimed_.insert(fnv1a(key_)).second;
}

void TargetClaims::claim_folder(std::string_view rel) { insert(rel, {}); }

std::string TargetClaims::claim_file(std::string_view rel_folder, const std::string& name, uint64_t from,
                                     uint64_t* k) {
  // A from of 0 is taken as 1. Once "x.jpg" is claimed, the next call for it returns "x (2).jpg"
  // with k = 2.
  for (uint64_t n = std::max<uint64_t>(from, 1);; ++n) {
    std::string other = nth_name(name, n);
    if (insert(rel_folder, other)) {
      if (k != nullptr) *k = n;
      return other;
    }
  }
}

}  // namespace dm
