// The one road from the program to the page: answers and events queued from any thread and
// handed to the page on the GTK main thread, in the order they were queued.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "app/command/dispatcher.hpp"

namespace dm::window {

// The script that hands these answers and events (each one JSON object) to the page's bridge,
// in this order. The page's JSON.parse reads them back exactly as the wire wrote them.
std::string delivery_script(const std::vector<std::string_view>& items);

class PageChannel final : public command::Outlet {
 public:
  explicit PageChannel(WebKitWebView* view) : view_(view) {}

  // Which document an answer belongs to. A reload starts a new one, and answers to calls of
  // the old document are dropped instead of resolving the new one's calls of the same number.
  std::uint64_t document() const;
  void new_document();

  // Answers call `id` of `document` (any thread).
  void answer(std::uint64_t document, std::uint64_t id, command::Answer answer);
  // A value the shell itself answers with (a picked path, or null).
  void answer_value(std::uint64_t document, std::uint64_t id, std::string value_json);
  // A job's progress event (any thread).
  void event(std::string_view name, std::string payload_json) override;

 private:
  struct Item {
    std::uint64_t document;  // 0 for events: every document gets them
    std::string json;
  };
  void push(Item item);
  static int drain(void* self);

  WebKitWebView* view_;
  mutable std::mutex lock_;
  std::deque<Item> items_;
  bool scheduled_ = false;
  std::uint64_t document_ = 1;
};

}  // namespace dm::window
