// Serves the embedded page to the web view under the program's own URI scheme.
#pragma once

#include <webkit2/webkit2.h>

namespace dm::window {

// Registers the scheme with the context: secure (so the page is a secure context) and
// CORS-enabled (module scripts are fetched in CORS mode), every answer with the page's
// content security policy.
void register_page_scheme(WebKitWebContext* context);

}  // namespace dm::window
