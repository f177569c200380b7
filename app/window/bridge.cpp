/*
 * Connects the page shown in the WebKit view to the program. The constructor injects the bridge
 * script, with its origin marker filled in, into top-frame documents of the program's origin at
 * document start, and registers the "dunmarrow" message handler. Each message reaches on_message,
 * which checks the view's origin and the value's type. It then passes the text to handle, which
 * parses it as JSON and either acts on the window, hands a command to the dispatcher, or opens a
 * file dialog. Answers go back through the PageChannel, tagged with the page's document number and
 * the call's id.
 */
#include "app/window/bridge.hpp"

#include <cstdint>
#include <string_view>

#include "app/window/bridge_script.hpp"
#include "app/window/config.hpp"
#include "app/window/file_dialog.hpp"

namespace dm::window {
namespace {

using Json = nlohmann::ordered_json;

bool from_own_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  // Requiring a slash right after the origin refuses a URI whose text merely begins with the
  // origin and continues with other characters.
  return uri != nullptr && std::string_view(uri).starts_with(std::string(kOrigin) + "/");
}

}  // namespace

std::string Bridge::page_script() {
  std::string script(kBridgeScript);
  const std::string marker = "@DM_ORIGIN@";
  // Every occurrence of the marker is replaced, not just the first.
  for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker))
    script.replace(at, marker.size(), kOrigin);
  return script;
}

Bridge::Bridge(WebKitWebView* view, PageChannel& channel, command::Dispatcher& dispatcher, MainWindow& window,
               bool automation)
    : view_(view), channel_(channel), dispatcher_(dispatcher), window_(window), automation_(automation) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  const std::string allowed = std::string(kOrigin) + "/*";
  // WebKit expects the allow-list as a null-terminated array of URI patterns.
  const char* allow_list[] = {allowed.c_str(), nullptr};
  const std::string source = page_script();
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager keeps its own reference once the script is added, so this drops only the
  // local one.
  webkit_user_script_unref(script);
  // The signal detail after "::" matches the handler name registered on the next line.
  g_signal_connect(content, "script-message-received::dunmarrow", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler(content, "dunmarrow");
}

void Bridge::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self_ptr) {
  auto* self = static_cast<Bridge*>(self_ptr);
  // The handler is reachable from whatever document the view shows; only the program's own
  // page may use it. The view never leaves that origin, so this is a second line.
  if (!from_own_origin(self->view_)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Only string values are handled, since the page sends its messages as JSON text.
  if (!jsc_value_is_string(value)) return;
  // jsc_value_to_string returns a newly allocated string, which is freed once handle returns.
  gchar* text = jsc_value_to_string(value);
  self->handle(text);
  g_free(text);
}

void Bridge::handle(const std::string& text) {
  // Parsing without exceptions turns invalid JSON into a discarded value, which is not an object
  // and so is ignored.
  const Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const auto op = message.find("op");
  if (op == message.end() || !op->is_string()) return;

  // Window actions carry no id and get no answer. An unknown action is ignored.
  if (*op == "window") {
    const auto action = message.find("action");
    if (action == message.end() || !action->is_string()) return;
    if (*action == "minimize") window_.minimize();
    else if (*action == "toggleMaximize") window_.toggle_maximize();
    else if (*action == "close") window_.close();
    else if (*action == "startDragging") window_.start_dragging();
    return;
  }

  // Calls carry the page's number for the answer; without one there is nobody to answer.
  const auto id_value = message.find("id");
  // A missing, negative or fractional id drops the message without any answer.
  if (id_value == message.end() || !id_value->is_number_unsigned()) return;
  const auto id = id_value->get<std::uint64_t>();
  // The document number is captured now, so an answer that comes later is tagged with the document
  // that sent the call.
  const std::uint64_t document = channel_.document();

  if (*op == "invoke") {
    const auto cmd = message.find("cmd");
    // When args is missing, an empty object is passed instead. Args of any other type are passed
    // on as they are.
    const auto args = message.find("args");
    if (cmd == message.end() || !cmd->is_string()) {
      channel_.answer(document, id, command::Refusal{"the call names no command"});
      return;
    }
    // The callback captures the channel, document and id by value, so it can answer whenever the
    // dispatcher completes the call.
    PageChannel* channel = &channel_;
    dispatcher_.dispatch(cmd->get<std::string>(), args != message.end() ? *args : Json::object(),
                         [channel, document, id](command::Answer answer) {
                           channel->answer(document, id, std::move(answer));
                         });
  } else if (*op == "dialog") {
    const auto found = message.find("options");
    const Json options = found != message.end() && found->is_object() ? *found : Json::object();
    const auto directory = options.find("directory");
    // Only a boolean true makes this a folder dialog. A value such as 1 opens a file dialog.
    const bool folder = directory != options.end() && directory->is_boolean() && directory->get<bool>();
    PageChannel* channel = &channel_;
    command::Dispatcher* dispatcher = &dispatcher_;
    // A folder picked here is one the page may have files written below.
    auto done = [channel, dispatcher, document, id, folder](DialogResult result) {
      // On a dialog error, the page gets a refusal and no folder is noted.
      if (!result.error.empty()) return channel->answer(document, id, command::Refusal{result.error});
      if (folder && result.path) dispatcher->note_chosen_folder(*result.path);
      // answer_value takes JSON text: the path as a JSON string, or null when nothing was picked.
      channel->answer_value(document, id, result.path ? Json(*result.path).dump() : "null");
    };
    const auto pick = message.find("pick");
    // In automation mode, a "pick" field replaces the native dialog. A string is taken as the
    // picked path, and any other value means nothing was picked. A picked folder is still noted as
    // chosen.
    if (automation_ && pick != message.end()) {
      DialogResult result;
      if (pick->is_string()) result.path = pick->get<std::string>();
      return done(std::move(result));
    }
    open_file_dialog(window_.gtk(), options, std::move(done));
  } else {
    // A call with a valid id but an unknown op is answered with a refusal.
    channel_.answer(document, id, command::Refusal{"unknown bridge operation"});
  }
}

}  // namespace dm::window
