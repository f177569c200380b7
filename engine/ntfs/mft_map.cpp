#include "mft_map.hpp"

#include <algorithm>
#include <utility>

namespace dm {

MftEntry& MftMap::operator[](uint64_t record) {
  if (held_ == 0 || record > blocks_.back().back().record) {
    MftEntry e;
    if (auto it = pending_.find(record); it != pending_.end()) {
      e = std::move(it->second);
      pending_.erase(it);
    }
    e.record = record;
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlockEntries);
    }
    blocks_.back().push_back(std::move(e));
    ++held_;
    return blocks_.back().back();
  }
  if (MftEntry* e = find(record)) return *e;
  MftEntry& e = pending_[record];
  e.record = record;
  return e;
}

MftEntry* MftMap::find(uint64_t record) {
  return const_cast<MftEntry*>(std::as_const(*this).find(record));
}

const MftEntry* MftMap::find(uint64_t record) const {
  if (held_ != 0) {
    // The block whose first record is the last one not above record (a taken entry keeps its
    // record number, so the first block still sorts by its first).
    auto b = std::upper_bound(blocks_.begin(), blocks_.end(), record,
                              [](uint64_t r, const Block& blk) { return r < blk.front().record; });
    if (b != blocks_.begin()) {
      --b;
      const size_t from = b == blocks_.begin() ? taken_ : 0;
      // The records are distinct and ascending, so a record lies at most (record - first)
      // places in; with no gaps before it, exactly there, which is the common case.
      const uint64_t most = record - b->front().record;
      if (most < b->size() && most >= from && (*b)[static_cast<size_t>(most)].record == record)
        return &(*b)[static_cast<size_t>(most)];
      auto it = std::lower_bound(b->begin() + static_cast<std::ptrdiff_t>(from), b->end(), record,
                                 [](const MftEntry& e, uint64_t r) { return e.record < r; });
      if (it != b->end() && it->record == record) return &*it;
    }
  }
  auto p = pending_.find(record);
  return p != pending_.end() ? &p->second : nullptr;
}

MftEntry MftMap::take_front() {
  finish();
  Block& b = blocks_.front();
  MftEntry e = std::move(b[taken_]);
  --held_;
  if (++taken_ == b.size()) {
    blocks_.pop_front();
    taken_ = 0;
  }
  return e;
}

bool MftMap::can_adopt(const std::vector<MftEntry>& block) const {
  return pending_.empty() && (held_ == 0 || block.empty() || block.front().record > blocks_.back().back().record);
}

void MftMap::adopt(std::vector<MftEntry>&& block) {
  if (block.empty()) return;
  held_ += block.size();
  blocks_.push_back(std::move(block));
}

void MftMap::finish() {
  if (pending_.empty()) return;
  std::deque<Block> merged;
  auto put = [&](MftEntry&& e) {
    if (merged.empty() || merged.back().size() == kBlockEntries) {
      merged.emplace_back();
      merged.back().reserve(kBlockEntries);
    }
    merged.back().push_back(std::move(e));
  };
  auto p = pending_.begin();
  for (MftEntry& e : *this) {
    for (; p != pending_.end() && p->first < e.record; ++p) put(std::move(p->second));
    put(std::move(e));
  }
  for (; p != pending_.end(); ++p) put(std::move(p->second));
  held_ += pending_.size();
  pending_.clear();
  blocks_ = std::move(merged);
  taken_ = 0;
}

}  // namespace dm
