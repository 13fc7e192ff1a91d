#pragma once
// The GTK objects behind the desktop layer's handles, for the GTK and WebKit files (and their
// tests) only; everything else uses the portable headers.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/webview.hpp"
#include "platform/window.hpp"

namespace mavlet {

WebKitWebView* widget_of(Webview& webview);
GtkWindow* widget_of(MainWindow& window);

}  // namespace mavlet
