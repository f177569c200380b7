/*
 * Keeps a path as one string with a 0 byte between components, plus a count. push_back, push_front
 * and set_back all write components through append_clean, which turns any 0 byte inside a
 * component into '_'. Every 0 byte in text_ is therefore a separator, and the iterator and back()
 * find components by searching for them.
 */
#include "path.hpp"

#include <algorithm>
#include <cstring>

namespace dm {

namespace {

const char* component_end(const char* at, const char* end) {
  const void* zero = std::memchr(at, 0, static_cast<size_t>(end - at));
  return zero ? static_cast<const char*>(zero) : end;
}

}  // namespace

// A zero count sets stop_ to at_, and the iterator equals end() because equality compares only
// left_.
Path::const_iterator::const_iterator(const char* at, const char* end, uint32_t left)
    : at_(at), stop_(left ? component_end(at, end) : at), end_(end), left_(left) {}

Path::const_iterator& Path::const_iterator::operator++() {
  // After the last component the iterator resets to default, which matches end(); otherwise it
  // steps over the separator.
  if (--left_ == 0) return *this = const_iterator{};
  at_ = stop_ + 1;
  stop_ = component_end(at_, end_);
  return *this;
}

Path::Path(std::initializer_list<std::string_view> components) {
  size_t bytes = components.size();
  for (std::string_view c : components) bytes += c.size();
  text_.reserve(bytes);
  for (std::string_view c : components) push_back(c);
}

Path::Path(const Path& parent, std::string_view name) {
  text_.reserve(parent.text_.size() + 1 + name.size());
  text_.append(parent.text_);
  count_ = parent.count_;
  push_back(name);
}

std::string_view Path::operator[](size_t i) const {
  auto it = begin();
  std::advance(it, static_cast<std::ptrdiff_t>(i));
  return *it;
}

std::string_view Path::back() const {
  // The last 0 byte always precedes the last component; for example, "a\0bc" cuts at 2 and gives
  // "bc".
  const size_t cut = count_ > 1 ? text_.rfind('\0') + 1 : 0;
  return std::string_view(text_).substr(cut);
}

void Path::append_clean(std::string& out, std::string_view component) {
  const size_t at = out.size();
  out += component;
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\0', '_');
}

void Path::push_back(std::string_view component) {
  if (count_) text_ += '\0';
  append_clean(text_, component);
  ++count_;
}

void Path::push_front(std::string_view component) {
  std::string text;
  text.reserve(component.size() + 1 + text_.size());
  append_clean(text, component);
  if (count_) {
    text += '\0';
    text += text_;
  }
  text_ = std::move(text);
  ++count_;
}

void Path::set_back(std::string_view component) {
  text_.resize(text_.size() - back().size());
  append_clean(text_, component);
}

}  // namespace dm
