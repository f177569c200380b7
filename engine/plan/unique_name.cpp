#include "unique_name.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "unicode_lower.hpp"

namespace dm {

namespace {

// Writes the key of path into out, replacing what it held.
void write_path_key(const Path& path, std::string& out) {
  out.assign(path.text());
  std::replace(out.begin(), out.end(), '\0', '\\');
  unicode_fold_in_place(out);
}

}  // namespace

std::string path_key(const Path& path) {
  std::string key;
  write_path_key(path, key);
  return key;
}

uint64_t UniqueNames::hash_of(std::string_view name) { return std::hash<std::string_view>{}(name); }

size_t UniqueNames::slot_of(const Index& index, std::string_view name, uint64_t hash) const {
  const size_t mask = index.slots.size() - 1;
  const uint64_t tag = hash & 0xFFFFFFFF;
  for (size_t s = static_cast<size_t>(tag) & mask;; s = (s + 1) & mask) {
    const uint64_t slot = index.slots[s];
    if (slot == 0) return s;
    if (slot >> 32 != tag) continue;
    const Key& e = keys_[(slot & 0xFFFFFFFF) - 1];
    const std::string_view text(e.text, e.length & ~kNotLowered);
    if (e.length & kNotLowered) {
      // Reached only by an equal hash: nearly always the same key.
      std::string lowered(text);
      unicode_fold_in_place(lowered);
      if (lowered == name) return s;
    } else if (text == name) {
      return s;
    }
  }
}

uint32_t UniqueNames::folder(const Path& folder) {
  write_path_key(folder, scratch_);
  if (!folder.empty()) scratch_ += '\\';
  const auto [it, fresh] = folders_.try_emplace(scratch_, static_cast<uint32_t>(folders_.size()));
  if (fresh) indexes_.emplace_back();
  return it->second;
}

void UniqueNames::grow(Index& index) {
  // Four slots at first: most volumes have many folders of few files.
  std::vector<uint64_t> old = std::move(index.slots);
  index.slots.assign(old.empty() ? 4 : old.size() * 2, 0);
  const size_t mask = index.slots.size() - 1;
  for (uint64_t slot : old) {
    if (slot == 0) continue;
    size_t s = static_cast<size_t>(slot >> 32) & mask;
    while (index.slots[s] != 0) s = (s + 1) & mask;
    index.slots[s] = slot;
  }
}

const char* UniqueNames::store(std::string_view key) {
  if (key.empty()) return "";
  if (key.size() > kBlockBytes) {
    // A key longer than a block (a path hundreds of folders deep) gets a block of its own,
    // kept in front so that the block being filled stays the last.
    auto own = std::make_unique_for_overwrite<char[]>(key.size());
    std::copy(key.begin(), key.end(), own.get());
    blocks_.insert(blocks_.begin(), std::move(own));
    return blocks_.front().get();
  }
  if (key.size() > block_free_) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    block_free_ = kBlockBytes;
  }
  char* at = blocks_.back().get() + (kBlockBytes - block_free_);
  std::copy(key.begin(), key.end(), at);
  block_free_ -= key.size();
  return at;
}

std::optional<uint64_t> UniqueNames::owner(std::string_view key) const {
  const size_t cut = key.rfind('\\') + 1;  // 0 when there is none: a name in the root
  auto f = folders_.find(std::string(key.substr(0, cut)));
  if (f == folders_.end()) return std::nullopt;
  const std::string_view name = key.substr(cut);
  const Index& index = indexes_[f->second];
  if (index.slots.empty()) return std::nullopt;
  const uint64_t slot = index.slots[slot_of(index, name, hash_of(name))];
  if (slot == 0) return std::nullopt;
  return keys_[(slot & 0xFFFFFFFF) - 1].id;
}

uint64_t UniqueNames::at(std::string_view key) const {
  if (auto id = owner(key)) return *id;
  throw std::out_of_range("no entry owns this path key");
}

uint64_t UniqueNames::claim(uint32_t folder, std::string_view name, uint64_t id, std::string_view kept) {
  Index& index = indexes_.at(folder);
  // Kept at most three quarters full: the hash bits in each slot make a longer probe cheap.
  if ((index.used + 1) * 4 > index.slots.size() * 3) grow(index);
  const uint64_t hash = hash_of(name);
  const size_t s = slot_of(index, name, hash);
  if (index.slots[s] != 0) return keys_[(index.slots[s] & 0xFFFFFFFF) - 1].id;
  // A position takes 32 bits: 4 billion keys would need hundreds of GiB of listing first.
  index.slots[s] = (hash & 0xFFFFFFFF) << 32 | (keys_.size() + 1);
  ++index.used;
  if (!kept.empty() && kept.size() < kNotLowered)
    keys_.push_back({kept.data(), static_cast<uint32_t>(kept.size()) | kNotLowered, id});
  else
    keys_.push_back({store(name), static_cast<uint32_t>(name.size()), id});
  return id;
}

namespace {

std::string renamed(std::string_view name, uint64_t id, uint64_t round) {
  std::string tag = " (rec";
  tag += std::to_string(id);
  if (round) {
    tag += '-';
    tag += std::to_string(round);
  }
  tag += ')';
  auto dot = name.rfind('.');
  std::string out(name.substr(0, dot != std::string_view::npos && dot != 0 ? dot : name.size()));
  out += tag;
  if (dot != std::string_view::npos && dot != 0) out += name.substr(dot);
  return out;
}

}  // namespace

std::string unique_name(UniqueNames& names, uint32_t folder, std::string name, uint64_t id, std::string_view kept) {
  std::string& key = names.scratch_;
  key = name;
  unicode_fold_in_place(key);
  if (names.claim(folder, key, id, kept == name ? kept : std::string_view()) == id) return name;
  // The new name can itself be taken (a file really named "photo (rec9).jpg", or one renamed
  // before): two entries must never share a path, so keep trying until the key is free. The
  // first try is the plain "(recN)" name; later ones add a counter.
  for (uint64_t round = 0;; ++round) {
    std::string next = renamed(name, id, round);
    key = next;
    unicode_fold_in_place(key);
    if (names.claim(folder, key, id) == id) return next;
  }
}

Path unique_name(UniqueNames& names, Path path, uint64_t id) {
  if (path.empty()) {
    names.claim(names.folder(path), "", id);
    return path;
  }
  Path folder;
  size_t left = path.size() - 1;
  for (std::string_view c : path) {
    if (left-- == 0) break;
    folder.push_back(c);
  }
  const std::string name = unique_name(names, names.folder(folder), std::string(path.back()), id);
  if (name != path.back()) path.set_back(name);
  return path;
}

}  // namespace dm
