#include "app/window/page_channel.hpp"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace dm::window {
namespace {

std::string id_text(std::uint64_t id) { return std::to_string(id); }

}  // namespace

std::uint64_t PageChannel::document() const {
  std::lock_guard guard(lock_);
  return document_;
}

void PageChannel::new_document() {
  std::lock_guard guard(lock_);
  ++document_;
}

void PageChannel::answer(std::uint64_t document, std::uint64_t id, command::Answer answer) {
  std::string json = "{\"id\":" + id_text(id);
  if (auto* reply = std::get_if<command::Reply>(&answer)) {
    json += ",\"ok\":" + reply->json;
  } else if (auto* rejection = std::get_if<command::Rejection>(&answer)) {
    json += ",\"error\":" + rejection->json;
  } else {
    json += ",\"refused\":" + nlohmann::json(std::get<command::Refusal>(answer).text).dump(
                                  -1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  push({document, json + "}"});
}

void PageChannel::answer_value(std::uint64_t document, std::uint64_t id, std::string value_json) {
  push({document, "{\"id\":" + id_text(id) + ",\"ok\":" + value_json + "}"});
}

void PageChannel::event(std::string_view name, std::string payload_json) {
  push({0, "{\"event\":" +
               nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               ",\"payload\":" + payload_json + "}"});
}

// One queue and one idle source at the default priority for answers and events alike: a job
// that sends its last event and then its reply from its own thread has them handed over in
// that order.
void PageChannel::push(Item item) {
  std::lock_guard guard(lock_);
  items_.push_back(std::move(item));
  if (!scheduled_) {
    scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &PageChannel::drain, this, nullptr);
  }
}

int PageChannel::drain(void* self_ptr) {
  auto* self = static_cast<PageChannel*>(self_ptr);
  std::deque<Item> items;
  std::uint64_t current = 0;
  {
    std::lock_guard guard(self->lock_);
    items.swap(self->items_);
    self->scheduled_ = false;
    current = self->document_;
  }
  std::string script = "(d=>{if(d)d([";
  bool first = true;
  for (const auto& item : items) {
    if (item.document != 0 && item.document != current) continue;
    if (!first) script += ',';
    first = false;
    script += item.json;
  }
  if (first) return G_SOURCE_REMOVE;
  // Evaluated in the page's own world, where the bridge lives; the call is queued behind every
  // earlier one, so the order holds up to the page.
  script += "])})(window.__DUNMARROW_BRIDGE__&&window.__DUNMARROW_BRIDGE__.__deliver)";
  webkit_web_view_evaluate_javascript(self->view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace dm::window
