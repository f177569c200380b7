#include "app/window/page_channel.hpp"

#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace dm::window {
namespace {

std::string id_text(std::uint64_t id) { return std::to_string(id); }

// JSON text as it stands inside a JavaScript string literal in double quotes. The text is the
// wire's UTF-8 JSON, so only the quotation mark, the backslash and (never written by the wire,
// kept safe all the same) control characters need escaping; U+2028 and U+2029 may stand in a
// string literal.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string delivery_script(const std::vector<std::string_view>& items) {
  std::size_t size = 128;
  for (auto item : items) size += item.size() + item.size() / 4 + 1;
  // The items go in as one string for JSON.parse, not as code: a folder's listing of a hundred
  // thousand files written as an array literal took JavaScriptCore seconds and hundreds of
  // megabytes to compile, as JSON a fraction of either. Evaluated in the page's own world,
  // where the bridge lives.
  std::string script;
  script.reserve(size);
  script += "(d=>{if(d)d(JSON.parse(\"[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) script += ',';
    append_escaped(script, items[i]);
  }
  script += "]\"";
  script += "))})(window.__DUNMARROW_BRIDGE__&&window.__DUNMARROW_BRIDGE__.__deliver)";
  return script;
}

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
  std::vector<std::string_view> shown;
  for (const auto& item : items)
    if (item.document == 0 || item.document == current) shown.push_back(item.json);
  if (shown.empty()) return G_SOURCE_REMOVE;
  // The call is queued behind every earlier one, so the order holds up to the page.
  const std::string script = delivery_script(shown);
  webkit_web_view_evaluate_javascript(self->view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace dm::window
