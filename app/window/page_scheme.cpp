/*
 * Serves the page's files under the program's own scheme. serve checks the URI's origin, looks the
 * path up in the page table and decompresses the stored file. finish wraps the resulting bytes in
 * a response carrying the content type, the content security policy and nosniff.
 * register_page_scheme installs serve and marks the scheme secure and CORS-enabled.
 */
#include "app/window/page_scheme.hpp"

#include <string>
#include <string_view>

#include "app/window/config.hpp"
#include "app/window/page_table.hpp"

namespace dm::window {
namespace {

void finish(WebKitURISchemeRequest* request, int status, std::string_view mime, std::string body) {
  const auto size = static_cast<gint64>(body.size());
  // The size is taken before the move. The heap string keeps the body alive until the GBytes
  // releases it, and the lambda then deletes it.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  // A null reason phrase leaves the status text to WebKit.
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  const std::string type(mime);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // Headers given here replace the response's own, the content type among them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Another host under the same scheme would be another origin; the page has only one.
  if (!uri.starts_with(std::string(kOrigin) + "/") || path == nullptr) {
    finish(request, 404, "text/plain", "not found");
    return;
  }
  const PageFile* file = find_page_file(path);
  if (file == nullptr) {
    finish(request, 404, "text/plain", "not found");
    return;
  }
  // A stored entry that fails to decompress gives a 500, not the damaged bytes.
  auto bytes = decompress(*file);
  if (!bytes) {
    finish(request, 500, "text/plain", "the stored file is damaged");
    return;
  }
  finish(request, 200, file->mime, std::move(*bytes));
}

}  // namespace

// WebKit calls serve for every request under the scheme.
void register_page_scheme(WebKitWebContext* context) {
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace dm::window
