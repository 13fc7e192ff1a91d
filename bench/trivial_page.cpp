// mavlet-trivial-page: the least a WebKitGTK program can be, to measure the launcher against. A
// GTK 3 window of the launcher's size with one WebKitWebView, which shows a small page from a
// secure custom scheme of its own, with its website data in a fixed folder, as the launcher sets
// up its view. It paints as the launcher does on the same display: the launcher's own choice and
// settings of the painting (src/platform/painting.hpp) decide it, so a run compares the two alike.
//
//   mavlet-trivial-page [--repaint-window]
//
// With --repaint-window its page changes the whole window's background 8 times a second, between
// two colours no eye tells apart: the least the launcher's background can cost at the rate it has
// where effects are lite, whatever it draws.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "platform/painting.hpp"
#include "platform/webkit.painting.hpp"

namespace {

constexpr const char* kPage =
    "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"UTF-8\">"
    "<title>trivial</title></head>"
    "<body style=\"margin:0;background:#0b0a12;color:#f3f1fa;font:16px sans-serif\">"
    "<h1 style=\"margin:48px\">Trivial page</h1>"
    // The field the window benchmark types into, at a place it knows.
    "<input style=\"position:fixed;left:48px;top:160px;width:320px;height:32px;"
    "font:16px sans-serif\"></body></html>";

constexpr const char* kRepaintScript =
    "<script>let odd=false;setInterval(()=>{odd=!odd;"
    "document.body.style.background=odd?'#0b0a13':'#0b0a12'},125)</script>";

std::string page;

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), page.size(), nullptr);
  webkit_uri_scheme_request_finish(request, stream, page.size(), "text/html");
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  page = kPage;
  if (argc > 1 && std::strcmp(argv[1], "--repaint-window") == 0) page += kRepaintScript;
  const mavlet::Painting painting = mavlet::choose_webview_painting();
  std::string data = std::string(g_get_user_data_dir()) + "/mavlet-trivial-page";
  std::string cache = std::string(g_get_user_cache_dir()) + "/mavlet-trivial-page";
  WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                   "base-cache-directory", cache.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_register_uri_scheme(context, "trivial", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "trivial");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "trivial");
  gtk_window_set_default_size(GTK_WINDOW(window), 1300, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  WebKitSettings* settings = webkit_settings_new();
  mavlet::apply_painting(settings, painting);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "trivial://page/");
  gtk_main();
  return 0;
}
