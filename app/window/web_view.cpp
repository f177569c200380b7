#include "app/window/web_view.hpp"

#include <string>
#include <string_view>

#include "app/window/config.hpp"
#include "app/window/page_scheme.hpp"

namespace dm::window {
namespace {

bool own_page(const char* uri) {
  return uri != nullptr && std::string_view(uri).starts_with(std::string(kOrigin) + "/");
}

gboolean deny_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

void cancel_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// A web process that died leaves an empty view; a fresh page is better than a dead window.
// A few times only: a process that dies at every start would otherwise keep the loop busy.
gboolean reload_after_crash(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  static int reloads = 0;
  if (reloads < 3) {
    ++reloads;
    webkit_web_view_load_uri(view, std::string(kStartUri).c_str());
  }
  return FALSE;
}

WebKitWebView* view_for_automation(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kProductName).c_str());
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_automation), view);
}

}  // namespace

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // A file dropped on the window is a navigation to file://: a local page must never be
      // loaded where the bridge could be reached.
      if (own_page(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // The program has one window, and the page opens nothing outside it: open_path reaches
      // only folders and reports that the program wrote.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

WebKitWebView* create_web_view(bool automation) {
  // The page's local storage (its language and theme) lives under the user's data folder and
  // outlasts the program.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "dunmarrow", nullptr);
  // The cache folder is the program's own already (use_own_cache_folder): ~/.cache/dunmarrow,
  // where WebKit's caches always were.
  gchar* cache_dir = g_strdup(g_get_user_cache_dir());
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Pictures from the disk are decoded in the web process: it runs in bubblewrap's
  // namespaces, with no network, no devices and the file system read-only.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // One local page, never navigated away from: it needs no back/forward cache, and keeping
  // resources nobody shows any more only holds memory. Under the default (web browser) model
  // every full-size preview a thumbnail was scaled from stayed cached: browsing 3,000 photos of
  // 1600x1200 rose to 893 MB, with this model to 653 MB.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_page_scheme(context);
  g_signal_connect(context, "download-started", G_CALLBACK(cancel_download), nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);

  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(deny_permission), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(reload_after_crash), nullptr);
  return view;
}

}  // namespace dm::window
