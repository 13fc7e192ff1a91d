// The webview on WebKitGTK: the app's origin as a custom scheme served from the embedded table,
// the bridge as a script message handler of a script world of our own, and the refusals that keep
// anything but the app's pages out of the view.

#include <cstring>
#include <string>
#include <utility>

#include "platform/assets.hpp"
#include "platform/automation.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/main_thread.hpp"
#include "platform/webkit.painting.hpp"
#include "platform/webview.hpp"

namespace mavlet {
namespace {

// The world of the relay below. The page's own scripts run in the page world and cannot reach the
// message handler registered here; only the relay can, and it is injected into the main frame of
// the app's own pages alone. So nothing in a sub-frame or on another origin can send a command.
constexpr const char* kBridgeWorld = "mavlet-bridge";
constexpr const char* kHandlerName = "mavlet";

// The page world's side, injected at the start of every app page before its own scripts: the
// bridge object the interface's bridge modules call. Calls and answers cross to the relay as DOM
// events whose detail is text; answers and events are parsed as JSON, never run as script.
constexpr const char* kPageBridgeScript = R"js((() => {
  "use strict";
  if (window.__MAVLET_BRIDGE__) return;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const Custom = CustomEvent;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const random = crypto.getRandomValues.bind(crypto);
  const pending = new Map();
  const callbacks = new Map();
  let nextCall = 1;

  listen.call(window, "mavlet:reply", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const colon = detail.indexOf(":");
    const id = Number(detail.slice(0, colon));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const answer = detail.slice(colon + 1);
    let value;
    try {
      value = parse(answer.slice(1));
    } catch (error) {
      call.reject(String(error));
      return;
    }
    if (answer[0] === "+") call.resolve(value);
    else call.reject(value);
  });

  listen.call(window, "mavlet:event", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    let message;
    try {
      message = parse(detail);
    } catch (error) {
      return;
    }
    const entry = callbacks.get(message.handler);
    if (!entry) return;
    if (entry.once) callbacks.delete(message.handler);
    entry.callback({ event: message.event, id: message.id, payload: message.payload });
  });

  function invoke(cmd, args = {}, options) {
    void options;
    return new Promise((resolve, reject) => {
      let message;
      try {
        const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
        message = bytes
          ? stringify({ cmd: String(cmd), bytes: true })
          : stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error));
        return;
      }
      const id = nextCall++;
      pending.set(id, { resolve, reject });
      dispatch.call(window, new Custom("mavlet:invoke", { detail: id + ":" + message }));
    });
  }

  function transformCallback(callback, once = false) {
    let id;
    do {
      id = random(new Uint32Array(1))[0];
    } while (id === 0 || callbacks.has(id));
    callbacks.set(id, { callback, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  Object.defineProperty(window, "__MAVLET_BRIDGE__", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();)js";

// The bridge world's side: forwards each call to the core and the answer back to the page.
constexpr const char* kRelayScript = R"js((() => {
  "use strict";
  const handler = window.webkit.messageHandlers.mavlet;
  window.addEventListener("mavlet:invoke", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const colon = detail.indexOf(":");
    if (colon < 1) return;
    const id = detail.slice(0, colon);
    const answer = (text) =>
      window.dispatchEvent(new CustomEvent("mavlet:reply", { detail: id + ":" + text }));
    handler.postMessage(detail.slice(colon + 1)).then(
      (reply) => answer(typeof reply === "string" ? reply : '-"no answer from the launcher"'),
      (error) => answer("-" + JSON.stringify(String((error && error.message) || error))),
    );
  });
})();)js";

// Run in the bridge world with the message as an argument, so the message is never script text.
constexpr const char* kDeliverFunction =
    "window.dispatchEvent(new CustomEvent(\"mavlet:event\", { detail: message }));";

}  // namespace

struct Webview {
  const AppContext* context = nullptr;
  Bridge* bridge = nullptr;
  std::string scheme;       // "mavlet"
  std::string host;         // "app"
  std::string page_policy;  // the configured policy with the script hashes
  WebKitWebContext* web_context = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* view = nullptr;
  std::size_t refusals = 0;
  // The page brought back after its web process died: when the last reload began, and the one
  // still waiting to begin (0: none).
  gint64 last_reload_us = 0;
  guint pending_reload = 0;
};

namespace {

// The app's own addresses: its scheme and host, nothing else.
bool is_app_uri(const Webview& webview, const char* uri) {
  if (uri == nullptr) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool ours = scheme != nullptr && host != nullptr &&
              g_ascii_strcasecmp(scheme, webview.scheme.c_str()) == 0 &&
              g_ascii_strcasecmp(host, webview.host.c_str()) == 0 && g_uri_get_port(parsed) == -1 &&
              g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ours;
}

// Frames without a document of their own (an empty iframe, srcdoc) belong to the page that made
// them; every other address that is not the app's is refused.
bool may_navigate(const Webview& webview, const char* uri) {
  if (uri != nullptr &&
      (std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0)) {
    return true;
  }
  return is_app_uri(webview, uri);
}

void finish_with_error(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const Webview& webview = *static_cast<Webview*>(data);
  if (!is_app_uri(webview, webkit_uri_scheme_request_get_uri(request))) {
    finish_with_error(request, "not an address of the launcher");
    return;
  }
  auto asset = serve_asset(webview.context->assets, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    finish_with_error(request, "the interface is not embedded");
    return;
  }
  auto* body = new std::string(std::move(asset->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", webview.page_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& webview = *static_cast<Webview*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    ++webview.refusals;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (may_navigate(webview, uri)) {
      webkit_policy_decision_use(decision);
    } else {
      // Also what a file dropped on the view would do: WebKit opens it as a navigation.
      ++webview.refusals;
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer data) {
  ++static_cast<Webview*>(data)->refusals;
  return nullptr;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // The interface needs no camera, microphone, location, notification or pointer lock.
  webkit_permission_request_deny(request);
  return TRUE;
}

void on_download(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  ++static_cast<Webview*>(data)->refusals;
  webkit_download_cancel(download);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The listeners belonged to the page that has just been replaced.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Webview*>(data)->bridge->forget_listeners();
}

// A page whose process dies again at once is brought back at most this often, so that a page
// that takes its process down every time does not start web processes in a tight loop.
constexpr gint64 kReloadSpacingUs = 2'000'000;

gboolean reload_page(gpointer data) {
  auto& webview = *static_cast<Webview*>(data);
  webview.pending_reload = 0;
  webview.last_reload_us = g_get_monotonic_time();
  // The same address: the interface restores its screen from the path, and the core still holds
  // the session, so the user is back where they were.
  webkit_web_view_reload(webview.view);
  return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto& webview = *static_cast<Webview*>(data);
  // A crash or the memory limit leaves the window blank with no way on; the launcher never ends
  // the process itself, so only those two come here.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || webview.pending_reload != 0) return;
  gint64 since = g_get_monotonic_time() - webview.last_reload_us;
  guint delay_ms = webview.last_reload_us != 0 && since < kReloadSpacingUs
                       ? static_cast<guint>((kReloadSpacingUs - since) / 1000)
                       : 0;
  webview.pending_reload = g_timeout_add(delay_ms, reload_page, &webview);
}

void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto& webview = *static_cast<Webview*>(data);
  JSCContext* context = jsc_value_get_context(value);
  // The relay only runs in the main frame of the app's pages; a page of any other origin in the
  // view gets nothing, even if it found a way to post.
  if (!is_app_uri(webview, webkit_web_view_get_uri(webview.view))) {
    answer(reply, context, "-\"refused: not a page of the launcher\"");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    answer(reply, context, "-\"invalid message\"");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message = text;
  g_free(text);
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  webview.bridge->handle(message, [reply, context](std::string response) {
    answer(reply, context, response);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  return TRUE;
}

void on_delivered(GObject* source, GAsyncResult* result, gpointer) {
  // An event the page cannot take (it is reloading, say) is dropped like any event not sent.
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value != nullptr) g_object_unref(value);
  g_clear_error(&error);
}

WebKitUserScript* script(const char* source, const char* world, const char* const* allow) {
  if (world == nullptr) {
    return webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  }
  return webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow,
                                          nullptr);
}

}  // namespace

void WebviewDeleter::operator()(Webview* webview) const {
  if (webview == nullptr) return;
  if (webview->bridge != nullptr) webview->bridge->set_delivery(nullptr);
  if (webview->pending_reload != 0) g_source_remove(webview->pending_reload);
  if (webview->view != nullptr) {
    g_signal_handlers_disconnect_by_data(webview->view, webview);
    g_object_unref(webview->view);
  }
  if (webview->content != nullptr) {
    g_signal_handlers_disconnect_by_data(webview->content, webview);
    g_object_unref(webview->content);
  }
  if (webview->web_context != nullptr) {
    g_signal_handlers_disconnect_by_data(webview->web_context, webview);
    g_object_unref(webview->web_context);
  }
  delete webview;
}

WebviewHandle create_webview(const WebviewSpec& spec, Bridge& bridge) {
  WebviewHandle webview(new Webview{});
  webview->context = spec.context;
  webview->bridge = &bridge;
  const std::string& origin = spec.context->origin;
  std::size_t separator = origin.find("://");
  webview->scheme = origin.substr(0, separator);
  webview->host = separator == std::string::npos ? std::string() : origin.substr(separator + 3);
  webview->page_policy =
      policy_with_script_hashes(spec.context->csp, spec.context->assets.script_hashes);

  WebKitWebsiteDataManager* data = nullptr;
  if (spec.data_dir.empty()) {
    data = webkit_website_data_manager_new_ephemeral();
  } else {
    std::string cache =
        spec.cache_dir.empty() ? (spec.data_dir / "cache").string() : spec.cache_dir.string();
    data = WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", spec.data_dir.c_str(),
                     "base-cache-directory", cache.c_str(), nullptr));
  }
  webview->web_context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(webview->web_context, webview->scheme.c_str(),
                                         serve_request, webview.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webview->web_context);
  // Secure: the page is a secure context (crypto.randomUUID, ...). CORS-enabled: module scripts
  // with the crossorigin attribute load from it.
  webkit_security_manager_register_uri_scheme_as_secure(security, webview->scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, webview->scheme.c_str());
  g_signal_connect(webview->web_context, "download-started", G_CALLBACK(on_download),
                   webview.get());

  webview->content = webkit_user_content_manager_new();
  std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* page_script = script(kPageBridgeScript, nullptr, allow);
  WebKitUserScript* relay_script = script(kRelayScript, kBridgeWorld, allow);
  webkit_user_content_manager_add_script(webview->content, page_script);
  webkit_user_content_manager_add_script(webview->content, relay_script);
  webkit_user_script_unref(page_script);
  webkit_user_script_unref(relay_script);
  std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(webview->content, signal.c_str(), G_CALLBACK(on_script_message), webview.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(
      webview->content, kHandlerName, kBridgeWorld);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", spec.developer_tools ? TRUE : FALSE,
      "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, "enable-back-forward-navigation-gestures",
      FALSE, nullptr);
  apply_painting(settings, spec.painting);
  webview->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webview->web_context,
                   "user-content-manager", webview->content, "settings", settings,
                   "is-controlled-by-automation", spec.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(webview->view);
  if (spec.automation) allow_automation(webview->view, spec.context->package);
  g_signal_connect(webview->view, "decide-policy", G_CALLBACK(on_decide_policy), webview.get());
  g_signal_connect(webview->view, "create", G_CALLBACK(on_create), webview.get());
  g_signal_connect(webview->view, "permission-request", G_CALLBACK(on_permission_request),
                   webview.get());
  g_signal_connect(webview->view, "load-changed", G_CALLBACK(on_load_changed), webview.get());
  g_signal_connect(webview->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   webview.get());

  WebKitWebView* view = webview->view;
  // The page's listeners hear the core's events through the bridge world. The view outlives this
  // delivery: its deleter takes the delivery back first.
  bridge.set_delivery([view](std::string message) {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "message", g_variant_new_string(message.c_str()));
    webkit_web_view_call_async_javascript_function(view, kDeliverFunction, -1,
                                                   g_variant_builder_end(&args), kBridgeWorld,
                                                   nullptr, nullptr, on_delivered, nullptr);
  });
  return webview;
}

void webview_load_page(Webview& webview, const std::string& page) {
  std::string uri = webview.context->origin + "/" + page;
  webkit_web_view_load_uri(webview.view, uri.c_str());
}

void webview_set_visible(Webview& webview, bool visible) {
  if (visible) {
    gtk_widget_show(GTK_WIDGET(webview.view));
  } else {
    gtk_widget_hide(GTK_WIDGET(webview.view));
  }
}

std::size_t webview_refusals(const Webview& webview) {
  return webview.refusals;
}

std::string webview_engine_version() {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

WebKitWebView* widget_of(Webview& webview) {
  return webview.view;
}

}  // namespace mavlet
