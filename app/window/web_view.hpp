// The web view that shows the page: its context, its stored data and what it may do.
#pragma once

#include <webkit2/webkit2.h>

namespace dm::window {

// A view that loads nothing but the program's own page. With `automation` the context accepts
// a WebDriver session (tests only).
WebKitWebView* create_web_view(bool automation);

// Refuses every navigation and new window outside the program's own origin.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer);

}  // namespace dm::window
