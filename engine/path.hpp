// A listing path: folder components then the file name.
//
// A volume lists hundreds of thousands of these and keeps them all, so a path is one string
// with its components separated by a 0 byte rather than a list of strings: one allocation
// instead of one per component and the list, and paths compare with one memcmp.
#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace dm {

class Path {
 public:
  // Walks the components as views into the path; any change to the path invalidates them.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return {at_, static_cast<size_t>(stop_ - at_)}; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return left_ == o.left_; }

   private:
    friend class Path;
    const_iterator(const char* at, const char* end, uint32_t left);
    const char* at_ = nullptr;    // start of the current component
    const char* stop_ = nullptr;  // its end
    const char* end_ = nullptr;   // end of the whole text
    uint32_t left_ = 0;           // components from the current one on
  };
  using iterator = const_iterator;
  using value_type = std::string_view;

  Path() = default;
  Path(std::initializer_list<std::string_view> components);
  // parent's components then name, in one allocation.
  Path(const Path& parent, std::string_view name);
  Path(const Path&) = default;
  Path(Path&&) noexcept = default;
  Path& operator=(const Path&) = default;
  Path& operator=(Path&&) noexcept = default;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t i) const;
  std::string_view front() const { return *begin(); }
  std::string_view back() const;
  const_iterator begin() const { return {text_.data(), text_.data() + text_.size(), count_}; }
  const_iterator end() const { return {}; }

  // A 0 byte inside a component, which no valid Windows name holds, is kept as "_", as the
  // name sanitiser writes it: the separator must stay unambiguous.
  void push_back(std::string_view component);
  void push_front(std::string_view component);
  void set_back(std::string_view component);  // the path must not be empty

  // The components joined by 0 bytes. Byte-wise order of these texts is the path order.
  std::string_view text() const { return text_; }

  friend bool operator==(const Path&, const Path&) = default;
  // Component by component, each compared byte-wise as unsigned values; a path that is a
  // prefix of another (its parent) comes first.
  friend std::strong_ordering operator<=>(const Path& a, const Path& b) {
    if (int c = a.text_.compare(b.text_)) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.count_ <=> b.count_;  // "" and {""} have the same text
  }

 private:
  static void append_clean(std::string& out, std::string_view component);

  std::string text_;
  uint32_t count_ = 0;
};

}  // namespace dm
