/*
 * Runs script in a web view and turns the main context until the completion callback has filled a
 * local outcome. Results come back as JSON text, so a string arrives with its quotes, while
 * failures become text starting with "error: ".
 */
#include "testing/desktop/page_script.hpp"

#include "testing/desktop/main_loop.hpp"

namespace mavlet::testing {

std::string page_call(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          out->text = std::string("error: ") + (error != nullptr ? error->message : "no value");
          g_clear_error(&error);
        } else {
          if (jsc_value_is_undefined(value)) {
            out->text = "undefined";
          } else {
            char* json = jsc_value_to_json(value, 0);
            // A value without a JSON form, such as a function, gives null here and is reported
            // like undefined.
            out->text = json != nullptr ? json : "undefined";
            g_free(json);
          }
          g_object_unref(value);
        }
        out->done = true;
      },
      &outcome);
  if (!run_until([&] { return outcome.done; })) return "error: timed out";
  return outcome.text;
}

bool wait_loaded(WebKitWebView* view) {
  return run_until([view] {
    // A view that was never given a page is not loading either; the address check keeps it from
    // counting as loaded.
    return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view) != nullptr;
  });
}

}  // namespace mavlet::testing
