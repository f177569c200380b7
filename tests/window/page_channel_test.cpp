#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/window/page_channel.hpp"

// JavaScriptCore keeps allocations of its own until the process ends (its machine here is never
// torn down, see below); they are not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjavascriptcoregtk-4.1.so"; }

namespace dm::window {
namespace {

// Runs the delivery script in a JavaScript context of its own, with a bridge that writes down
// what it was handed; answers JSON.stringify of that, or "none" when nothing was handed.
std::string delivered(const std::vector<std::string_view>& items, bool with_bridge = true) {
  // One machine for the whole run, never destroyed: tearing it down runs the library's copy of
  // a standard-library template that the sanitised test's own copy stands in for.
  static JSCVirtualMachine* const machine = jsc_virtual_machine_new();
  JSCContext* context = jsc_context_new_with_virtual_machine(machine);
  const char* setup = with_bridge ? "var got = 'none'; var window = {__DUNMARROW_BRIDGE__: {__deliver: "
                                    "(items) => { got = JSON.stringify(items); }}};"
                                  : "var got = 'none'; var window = {};";
  g_object_unref(jsc_context_evaluate(context, setup, -1));
  const std::string script = delivery_script(items);
  g_object_unref(jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size())));
  std::string out;
  if (JSCException* e = jsc_context_get_exception(context)) {
    out = std::string("exception: ") + jsc_exception_get_message(e);
  } else {
    JSCValue* got = jsc_context_get_value(context, "got");
    char* text = jsc_value_to_string(got);
    out = text;
    g_free(text);
    g_object_unref(got);
  }
  g_object_unref(context);
  return out;
}

// Every item is written as JSON.stringify writes it back, so what the bridge is handed must be
// the items themselves, byte for byte and in their order.
TEST(DeliveryScript, HandsTheItemsOverUnchanged) {
  const struct {
    const char* name;
    std::vector<std::string_view> items;
  } cases[] = {
      {"a reply", {R"({"id":1,"ok":null})"}},
      {"quotes and backslashes in a name", {R"({"id":2,"ok":{"name":"a \"b\" c\\d\\\\e"}})"}},
      {"escapes the wire writes", {R"({"id":3,"ok":"tab\there\nnew line\u0001\u001f"})"}},
      {"text beyond ASCII, line and paragraph separators",
       {"{\"id\":4,\"ok\":\"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7 \xE2\x80\xA8 \xE2\x80\xA9\"}"}},
      {"what would end a script in a page", {R"({"id":5,"ok":"</script><!-- ${x} `y` '"})"}},
      {"a key that an object literal would take as the prototype", {R"({"event":"e","payload":{"__proto__":1}})"}},
      {"an event before its job's reply",
       {R"({"event":"progress","payload":{"done":0.5}})", R"({"id":6,"ok":[1,-2,9007199254740991]})",
        R"({"id":7,"error":{"code":"io","detail":"x"}})"}},
      {"a data URL", {R"({"id":8,"ok":"data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ+/=="})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = "[";
    for (std::size_t i = 0; i < c.items.size(); ++i) expected += std::string(i > 0 ? "," : "") + std::string(c.items[i]);
    expected += "]";
    EXPECT_EQ(delivered(c.items), expected);
  }
}

TEST(DeliveryScript, APageWithoutTheBridgeIsLeftAlone) {
  EXPECT_EQ(delivered({R"({"id":1,"ok":null})"}, false), "none");
}

// A listing of a hundred thousand files is one item of some twenty megabytes.
TEST(DeliveryScript, ALargeListingArrivesWhole) {
  std::string listing = R"({"id":9,"ok":{"files":[)";
  for (int i = 0; i < 100000; ++i) {
    if (i > 0) listing += ',';
    listing += R"({"id":)" + std::to_string(i) + R"(,"name":"IMG_)" + std::to_string(i) + R"(.JPG","selected":true})";
  }
  listing += "]}}";
  EXPECT_EQ(delivered({listing}), "[" + listing + "]");
}

}  // namespace
}  // namespace dm::window
