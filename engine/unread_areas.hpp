// The areas of a copied disk that the copy never read. A copy holds zeros there in place of
// the disk's bytes, so a reader must not take them for data: a zeroed folder entry there is not
// a folder's end, a zeroed sector 0 is not an empty partition table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "source.hpp"

namespace dm {

// Sorted, disjoint, non-empty byte ranges.
class UnreadAreas {
 public:
  UnreadAreas() = default;
  // Any ranges: sorted, merged and empty ones dropped here.
  explicit UnreadAreas(std::vector<Extent> areas);

  bool empty() const { return areas_.empty(); }
  const std::vector<Extent>& areas() const { return areas_; }
  // Whether any byte of [offset, offset + len) lies in an unread area.
  bool touches(uint64_t offset, uint64_t len) const;
  // The unread parts of [offset, offset + len), in order.
  std::vector<Extent> within(uint64_t offset, uint64_t len) const;
  // How many bytes of [offset, offset + len) were not read.
  uint64_t bytes_within(uint64_t offset, uint64_t len) const;

 private:
  std::vector<Extent> areas_;
};

// An image read together with its map: the bytes are the image's, and unread_in tells which of
// them stand for sectors the copy could not (or did not yet) read.
class MappedImageSource final : public Source {
 public:
  MappedImageSource(std::shared_ptr<const Source> image, UnreadAreas unread)
      : image_(std::move(image)), unread_(std::move(unread)) {}
  uint64_t length() const override { return image_->length(); }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    return image_->read_at(offset, buf);
  }
  bool concurrent_reads() const override { return image_->concurrent_reads(); }
  bool has_unread() const override { return !unread_.empty(); }
  std::vector<Extent> unread_in(uint64_t offset, uint64_t len) const override { return unread_.within(offset, len); }

 private:
  std::shared_ptr<const Source> image_;
  UnreadAreas unread_;
};

}  // namespace dm
