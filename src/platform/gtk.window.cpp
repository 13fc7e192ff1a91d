/*
 * Builds the GTK main window and turns its native signals into the portable callbacks and
 * operations of the desktop layer. create_main_window wires the signals, set_window_icons and
 * show_window_with then fill and reveal the window, and window_ops hands out closures that drive
 * it. The signal handlers and those closures hold raw pointers, so the window must outlive the use
 * of its operations, and its deleter cuts the signals before freeing anything.
 */
#include <utility>

#include "platform/gtk.widgets.hpp"
#include "platform/window.hpp"

namespace mavlet {

struct MainWindow {
  GtkWindow* window = nullptr;
  MainWindowEvents events;
};

namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<MainWindow*>(data);
  if (window.events.close_requested) window.events.close_requested();
  return TRUE;  // never destroyed by the user: hidden or minimised instead
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& window = *static_cast<MainWindow*>(data);
  // The mask tells what changed, not the new state, so minimising and restoring both report here,
  // while a change such as maximising alone does not.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0 && window.events.size_changed) {
    window.events.size_changed();
  }
  return FALSE;
}

void free_pixels(guchar*, gpointer) {}  // the pixels are the program's embedded constants

}  // namespace

void MainWindowDeleter::operator()(MainWindow* window) const {
  if (window == nullptr) return;
  if (window->window != nullptr) {
    // The handlers carry this MainWindow as their data, so they go first: a signal emitted during
    // the destruction would otherwise call back into an object being torn down.
    g_signal_handlers_disconnect_by_data(window->window, window);
    gtk_widget_destroy(GTK_WIDGET(window->window));
    g_object_unref(window->window);
  }
  delete window;
}

MainWindowHandle create_main_window(const WindowConfig& config, MainWindowEvents events) {
  MainWindowHandle window(new MainWindow{});
  window->events = std::move(events);
  window->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // GTK owns a toplevel's first reference and drops it on destroy. This second one keeps the
  // pointer valid until the deleter's unref.
  g_object_ref_sink(window->window);
  gtk_window_set_title(window->window, config.title.c_str());
  gtk_window_set_default_size(window->window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(window->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (config.centered) gtk_window_set_position(window->window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window->window, config.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window->window, config.decorations ? TRUE : FALSE);
  g_signal_connect(window->window, "delete-event", G_CALLBACK(on_delete), window.get());
  g_signal_connect(window->window, "window-state-event", G_CALLBACK(on_state), window.get());
  return window;
}

void set_window_icons(MainWindow& window, const std::vector<IconImage>& icons) {
  GList* list = nullptr;
  for (const auto& icon : icons) {
    // Four bytes a pixel, rows without padding: a 32 by 32 icon needs exactly 4096 bytes. Any
    // other size is skipped, since GTK would read past the end or show skewed rows.
    if (icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4) continue;
    // The pixbuf borrows the bytes without copying, so they must stay alive as long as GTK may use
    // the icon.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, free_pixels, nullptr);
    list = g_list_append(list, pixbuf);
  }
  if (list == nullptr) return;
  gtk_window_set_icon_list(window.window, list);
  // Dialogs of the program (the folder picker) carry the same icon.
  gtk_window_set_default_icon_list(list);
  // GTK took references of its own to the pixbufs, so this releases only the list and the ones
  // made here.
  g_list_free_full(list, g_object_unref);
}

void show_window_with(MainWindow& window, Webview& webview) {
  gtk_container_add(GTK_CONTAINER(window.window), GTK_WIDGET(widget_of(webview)));
  gtk_widget_show_all(GTK_WIDGET(window.window));
}

WindowOps window_ops(MainWindow& main, Webview& webview, std::function<bool()> tray_has_host) {
  GtkWindow* window = main.window;
  WindowOps ops;
  ops.is_minimised = [window]() -> std::optional<bool> {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    // Until the widget is realised it has no native window, so the answer is unknown rather than
    // false.
    if (native == nullptr) return std::nullopt;
    return (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  };
  ops.is_visible = [window]() -> std::optional<bool> {
    return gtk_widget_get_visible(GTK_WIDGET(window)) != 0;
  };
  ops.show = [window] { gtk_widget_show(GTK_WIDGET(window)); };
  ops.hide = [window] { gtk_widget_hide(GTK_WIDGET(window)); };
  ops.minimise = [window] { gtk_window_iconify(window); };
  ops.unminimise = [window] { gtk_window_deiconify(window); };
  ops.focus = [window] { gtk_window_present(window); };
  Webview* view = &webview;
  ops.set_webview_visible = [view](bool visible) { webview_set_visible(*view, visible); };
  ops.tray_has_host = std::move(tray_has_host);
  return ops;
}

GtkWindow* widget_of(MainWindow& window) {
  return window.window;
}

}  // namespace mavlet
