// The tray icon as a StatusNotifierItem on the session bus, with its menu exported in the dbusmenu
// protocol, written on GIO's D-Bus. libayatana-appindicator would hide the left click, the tooltip
// and pixel icons, all three of which the launcher needs.

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/main_thread.hpp"
#include "platform/tray.hpp"

namespace mavlet {
namespace {

// RegisterStatusNotifierItem is sent just the bus name, so a host has to find the object at the
// path the protocol fixes. The menu's path is free by comparison, because item_property hands it
// out as "Menu".
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

// GDBus checks incoming calls against this description before item_call runs, and answers a wrong
// signature itself. The types here must match the variants item_property builds, so a property
// changed in one place has to change in the other.
constexpr const char* kItemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// menu_call unpacks its parameters with format strings that rely on these signatures, since GDBus
// turns away calls that do not match them. A changed argument here needs the matching
// g_variant_get and reply format changed too.
constexpr const char* kMenuXml = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>)xml";

}  // namespace

// State behind one icon. Its address is the user data of the exported objects, the signal
// subscriptions, the name watch and the host query, so it must stay at one heap address until
// TrayDeleter has withdrawn them. Null pointers, zero ids and an empty bus_name mean "not acquired
// yet", which lets the deleter clean up a half-built tray.
struct Tray {
  TraySpec spec;
  GDBusConnection* bus = nullptr;
  // Set after the bus has granted the name, so a non-empty value means there is a name to release.
  std::string bus_name;
  GDBusNodeInfo* item_info = nullptr;
  GDBusNodeInfo* menu_info = nullptr;
  guint item_registration = 0;
  guint menu_registration = 0;
  guint watch = 0;
  guint host_registered_signal = 0;
  guint host_unregistered_signal = 0;
  // Covers the asynchronous calls to the watcher; cancelling it is how a late on_host_state learns
  // that the tray no longer exists.
  GCancellable* cancellable = nullptr;
  bool watcher_present = false;
  // The last answer to ask_host_state. It means something only together with watcher_present, as
  // tray_has_host reads them.
  bool host_registered = false;
};

namespace {

// Menu entries are numbered from 1 in the order given; 0 is the menu's root.
bool is_item(const Tray& tray, gint32 id) {
  // The lower bound is tested first, so a negative id never reaches the cast, which would turn it
  // into a huge index. With two entries, 1 and 2 pass while 0 and 3 do not.
  return id >= 1 && static_cast<size_t>(id) <= tray.spec.menu.size();
}

// StatusNotifierItem pictures are ARGB32 in network byte order; ours are RGBA.
GVariant* pixmaps(const std::vector<IconImage>& icons) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& icon : icons) {
    // One factor is widened before multiplying so that the product is computed as size_t, not int.
    size_t pixels = static_cast<size_t>(icon.width) * icon.height;
    // A picture whose buffer does not match its dimensions is left out, since the loop below would
    // otherwise read past its end. A 2 by 1 icon must bring exactly 8 bytes.
    if (icon.rgba.size() != pixels * 4) continue;
    auto* argb = static_cast<guchar*>(g_malloc(pixels * 4));
    for (size_t i = 0; i < pixels; ++i) {
      // Alpha moves from last to first and the colours shift up by one: the bytes 10, 20, 30, 40
      // become 40, 10, 20, 30. Writing single bytes keeps the result independent of the machine's
      // endianness.
      argb[i * 4 + 0] = icon.rgba[i * 4 + 3];
      argb[i * 4 + 1] = icon.rgba[i * 4 + 0];
      argb[i * 4 + 2] = icon.rgba[i * 4 + 1];
      argb[i * 4 + 3] = icon.rgba[i * 4 + 2];
    }
    // The variant takes over the buffer without copying it and calls g_free on it when released,
    // so argb must not be freed here. TRUE skips the normal-form check, which any byte array
    // passes.
    GVariant* data =
        g_variant_new_from_data(G_VARIANT_TYPE("ay"), argb, pixels * 4, TRUE, g_free, argb);
    // "@ay" takes the finished variant as it is and sinks its floating reference, so nothing is
    // left to unref.
    g_variant_builder_add(&list, "(ii@ay)", icon.width, icon.height, data);
  }
  return g_variant_builder_end(&list);
}

GVariant* empty_pixmaps() {
  // With no children to infer it from, the element type has to be given explicitly.
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Answers a property read from the current spec. The returned variant is floating and GDBus takes
// it over; a null return must come with `error` set, as the last lines do for an unknown name.
GVariant* item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* name, GError** error, gpointer data) {
  const Tray& tray = *static_cast<Tray*>(data);
  const std::string property = name;
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string(tray.spec.id.c_str());
  if (property == "Title") return g_variant_new_string(tray.spec.title.c_str());
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "WindowId") return g_variant_new_int32(0);
  if (property == "IconPixmap") return pixmaps(tray.spec.icons);
  if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return empty_pixmaps();
  if (property == "IconName" || property == "IconThemePath" || property == "OverlayIconName" ||
      property == "AttentionIconName" || property == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (property == "ToolTip") {
    // The fields are icon name, pictures, title and description. The tooltip text goes into the
    // title, which is child 2 of the tuple.
    return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), tray.spec.tooltip.c_str(), "");
  }
  // FALSE tells the host that the item has an activation of its own, so a left click is sent as
  // Activate and does not just open the menu.
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (property == "Menu") return g_variant_new_object_path(kMenuPath);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

void item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  Tray& tray = *static_cast<Tray*>(data);
  // These methods have no out arguments, so a null value is the complete reply. Each method is
  // answered here, including those that do nothing, so a caller is not left waiting for its
  // timeout.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // The host's primary activation is the left click. A right click opens our exported menu in the
  // host itself; ContextMenu, secondary activation and scrolling do nothing.
  if (std::string(method) == "Activate" && tray.spec.on_activate)
    post_to_main(tray.spec.on_activate);
}

// Applies the protocol's property filter, in which an empty list asks for everything. Null means
// the same and is what GetProperty passes through node_properties.
bool wanted(GVariant* names, const char* name) {
  if (names == nullptr || g_variant_n_children(names) == 0) return true;
  // The array is newly allocated but its strings still belong to `names`, hence g_free on the
  // array alone and not g_strfreev.
  const gchar** list = g_variant_get_strv(names, nullptr);
  bool found = false;
  for (const gchar** p = list; *p != nullptr; ++p) found = found || std::string(*p) == name;
  g_free(list);
  return found;
}

// Builds the a{sv} dictionary of one node, limited to `names`. The id must be 0 or pass is_item,
// because the menu is indexed without a further check; the callers test this first. The result is
// floating, so it has to be put in a container or sunk.
GVariant* node_properties(const Tray& tray, gint32 id, GVariant* names) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (id == 0) {
    if (wanted(names, "children-display")) {
      // This property is what tells the host that the root has children to show.
      g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    }
  } else {
    // Ids start at 1 and the vector at 0, so id 2 is menu[1].
    const TrayMenuItem& item = tray.spec.menu[static_cast<size_t>(id) - 1];
    if (wanted(names, "type"))
      g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("standard"));
    if (wanted(names, "label")) {
      g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(item.text.c_str()));
    }
    if (wanted(names, "enabled"))
      g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    if (wanted(names, "visible"))
      g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
  }
  return g_variant_builder_end(&props);
}

// Builds a node as (id, properties, children). The menu is one level deep, so only the root
// recurses and the recursion ends at its entries. Depth 0 gives the node alone and -1 means no
// limit: with two entries, id 0 at depth -1 yields the root holding nodes 1 and 2.
GVariant* layout_node(const Tray& tray, gint32 id, gint32 depth, GVariant* names) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0) {
    for (gint32 child = 1; is_item(tray, child); ++child) {
      g_variant_builder_add(&children, "v", layout_node(tray, child, depth - 1, names));
    }
  }
  // "av" accepts the builder itself and ends it, so `children` needs no g_variant_builder_end.
  return g_variant_new("(i@a{sv}av)", id, node_properties(tray, id, names), &children);
}

// Shared end of Event and EventGroup. Unknown ids, events other than "clicked" and a missing
// on_menu are dropped here, so the callers need not filter. Call it after replying, since the
// flush below can only push out a reply that is already queued.
void activate_item(Tray& tray, gint32 id, const char* event) {
  if (!is_item(tray, id) || std::string(event) != "clicked" || !tray.spec.on_menu) return;
  // After the reply: "quit" ends the event loop and then the process at once, and the host
  // should still hear back. A reply is only queued until GDBus's own thread writes it, which on
  // a loaded machine came after the exit; so it is written out before the item acts.
  if (tray.bus != nullptr) g_dbus_connection_flush_sync(tray.bus, nullptr, nullptr);
  // The numeric id is translated into the spec's own string id. The lambda holds copies of that
  // string and of the callback, so the posted task does not reach back into the Tray.
  std::string item = tray.spec.menu[static_cast<size_t>(id) - 1].id;
  post_to_main([on_menu = tray.spec.on_menu, item] { on_menu(item); });
}

// Serves the menu by method name. Returning a value or an error consumes the invocation, so each
// path must do exactly one of the two, once.
void menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method_name,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  Tray& tray = *static_cast<Tray*>(data);
  const std::string method = method_name;
  if (method == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = -1;
    GVariant* names = nullptr;
    // "@as" hands out a new reference, which is why `names` is released on the error path as well
    // as after the layout is built.
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    if (parent != 0 && !is_item(tray, parent)) {
      g_variant_unref(names);
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no menu item %d", parent);
      return;
    }
    GVariant* node = layout_node(tray, parent, depth, names);
    g_variant_unref(names);
    // The menu is not changed after create_tray, so the revision can stay at 1. Code that alters
    // the menu later would have to raise it and emit LayoutUpdated for hosts to fetch the layout
    // again.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", 1u, node));
  } else if (method == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    gsize count = 0;
    // The array points into `ids` and is not a copy, so `ids` may be released only after the last
    // loop over `list`.
    const gint32* list =
        static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    // No ids asks for every item.
    if (count == 0) {
      // The root comes first, then the entries until is_item fails: ids 0, 1 and 2 for a menu of
      // two.
      for (gint32 id = 0; id == 0 || is_item(tray, id); ++id) {
        g_variant_builder_add(&result, "(i@a{sv})", id, node_properties(tray, id, names));
      }
    }
    for (gsize i = 0; i < count; ++i) {
      // Unknown ids are left out of the answer without failing the whole request, and they must
      // not reach node_properties, which would index outside the menu.
      if (list[i] == 0 || is_item(tray, list[i])) {
        g_variant_builder_add(&result, "(i@a{sv})", list[i], node_properties(tray, list[i], names));
      }
    }
    g_variant_unref(ids);
    g_variant_unref(names);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&result)));
  } else if (method == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    // Null names builds the full dictionary, from which the one property is picked. An unknown id
    // and an unknown property both end in a null value and share the error below.
    GVariant* props = (id == 0 || is_item(tray, id)) ? node_properties(tray, id, nullptr) : nullptr;
    GVariant* value = props != nullptr ? g_variant_lookup_value(props, name, nullptr) : nullptr;
    // The dictionary is still floating, so it is sunk before the unref that frees it. `value` has
    // a reference of its own and outlives it.
    if (props != nullptr) g_variant_unref(g_variant_ref_sink(props));
    if (value == nullptr) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no property %s of menu item %d", name, id);
      return;
    }
    // `value` is not floating, so the tuple adds its own reference and ours still has to be
    // dropped afterwards.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
  } else if (method == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    // The two null targets skip the event's data and timestamp, which play no part here.
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    // The reply is queued before the item acts, so that the flush in activate_item has it to write
    // out.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    activate_item(tray, id, event);
  } else if (method == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const gchar* event = nullptr;
    // Despite the name this collects every event for a known id; activate_item later drops those
    // that are not "clicked". The event names are copied into strings because they are needed
    // after the iterator is freed.
    std::vector<std::pair<gint32, std::string>> clicked;
    while (g_variant_iter_loop(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      if (is_item(tray, id)) {
        clicked.emplace_back(id, event);
      } else {
        // Ids that is_item rejects, 0 among them, go back in idErrors while the rest of the group
        // is still handled.
        g_variant_builder_add(&errors, "i", id);
      }
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    // Acting waits until the single reply for the whole group is queued. Acting inside the loop
    // could let "quit" end the process before the host has its answer.
    for (const auto& [item, name] : clicked) activate_item(tray, item, name.c_str());
  } else if (method == "AboutToShow") {
    // The layout is fixed, so the host never has to fetch it again before showing the menu.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (method == "AboutToShowGroup") {
    GVariant* ids = nullptr;
    g_variant_get(parameters, "(@ai)", &ids);
    // Stays empty for the same reason that AboutToShow answers FALSE; only unknown ids are
    // reported, and the root counts as known.
    GVariantBuilder updates;
    GVariantBuilder errors;
    g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gsize count = 0;
    const gint32* list =
        static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    for (gsize i = 0; i < count; ++i) {
      if (list[i] != 0 && !is_item(tray, list[i])) g_variant_builder_add(&errors, "i", list[i]);
    }
    g_variant_unref(ids);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
  } else {
    // GDBus itself refuses methods absent from kMenuXml, and those listed there have a branch
    // above. This is reached only if a method is added to the XML without one.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "no method %s", method_name);
  }
}

// Unlike item_property this needs no Tray, as the answers are constants. A null return again has
// to come with `error` set.
GVariant* menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* name, GError** error, gpointer) {
  const std::string property = name;
  if (property == "Version") return g_variant_new_uint32(3);
  // The menu's texts are Persian.
  if (property == "TextDirection") return g_variant_new_string("rtl");
  if (property == "Status") return g_variant_new_string("normal");
  if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

// Receives the answer to ask_host_state. Any failure other than cancellation, such as a watcher
// that does not answer, counts as "no host".
void on_host_state(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    // Cancelled means the tray is gone: `data` must not be touched then.
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (!cancelled) static_cast<Tray*>(data)->host_registered = false;
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The variant may hold any type the watcher chose to send. The type test comes first so that
  // g_variant_get_boolean is called only on a boolean; anything else counts as false.
  static_cast<Tray*>(data)->host_registered =
      g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

// Asks the watcher without blocking, so host_registered keeps its old value until on_host_state
// runs. The cancellable is required: the callback is given the bare Tray pointer and has no other
// sign that the tray is gone.
void ask_host_state(Tray& tray) {
  g_dbus_connection_call(
      tray.bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, tray.cancellable, on_host_state, &tray);
}

// Serves both the registered and the unregistered signal. It reads the property again and does not
// infer the state from the signal, because one host may leave while another remains.
void on_host_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant*, gpointer data) {
  ask_host_state(*static_cast<Tray*>(data));
}

// Runs when the watcher's name gains an owner, and also soon after the watch starts if it already
// has one, so the first registration takes this path too. bus_name must therefore be set before
// the watch begins.
void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
  Tray& tray = *static_cast<Tray*>(data);
  tray.watcher_present = true;
  // A watcher that restarts forgets its items; each appearance registers the item again.
  g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherInterface,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", tray.bus_name.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, tray.cancellable, nullptr, nullptr);
  ask_host_state(tray);
}

// Also called when the watch starts and there is no watcher. Clearing host_registered keeps the
// old watcher's answer from being taken for the next one's.
void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  Tray& tray = *static_cast<Tray*>(data);
  tray.watcher_present = false;
  tray.host_registered = false;
}

// Takes over the error and frees it. The caller's own pointer is not reset, so it must not be used
// afterwards; create_tray returns straight after each call.
std::string error_text(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

}  // namespace

// Undoes create_tray from whatever point it reached, so each step tests whether its resource was
// acquired. The callbacks are withdrawn before the Tray is deleted because they hold its raw
// address.
void TrayDeleter::operator()(Tray* tray) const {
  if (tray == nullptr) return;
  if (tray->cancellable != nullptr) {
    // An on_host_state still pending now finishes with the cancelled error and leaves the Tray
    // alone. Dropping our reference is fine, as the calls in flight hold their own.
    g_cancellable_cancel(tray->cancellable);
    g_object_unref(tray->cancellable);
  }
  if (tray->watch != 0) g_bus_unwatch_name(tray->watch);
  if (tray->bus != nullptr) {
    if (tray->host_registered_signal != 0)
      g_dbus_connection_signal_unsubscribe(tray->bus, tray->host_registered_signal);
    if (tray->host_unregistered_signal != 0)
      g_dbus_connection_signal_unsubscribe(tray->bus, tray->host_unregistered_signal);
    if (tray->item_registration != 0)
      g_dbus_connection_unregister_object(tray->bus, tray->item_registration);
    if (tray->menu_registration != 0)
      g_dbus_connection_unregister_object(tray->bus, tray->menu_registration);
    // The session connection is shared within the process, so dropping our reference need not
    // close it and the name would stay owned. It is released explicitly, waiting at most 1000 ms;
    // a failure is ignored since nothing more can be done with it.
    if (!tray->bus_name.empty()) {
      GVariant* reply = g_dbus_connection_call_sync(
          tray->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "ReleaseName", g_variant_new("(s)", tray->bus_name.c_str()), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
      if (reply != nullptr) g_variant_unref(reply);
    }
    g_dbus_connection_flush_sync(tray->bus, nullptr, nullptr);
    g_object_unref(tray->bus);
  }
  if (tray->item_info != nullptr) g_dbus_node_info_unref(tray->item_info);
  if (tray->menu_info != nullptr) g_dbus_node_info_unref(tray->menu_info);
  delete tray;
}

// Builds the tray in dependency order: objects first, then the bus name, then the subscriptions
// and the watch that announces the item. A host that hears of the item thus finds it ready to
// answer. An early return leaves the cleanup to TrayDeleter.
Result<TrayHandle, std::string> create_tray(TraySpec spec) {
  TrayHandle tray(new Tray{});
  tray->spec = std::move(spec);
  GError* error = nullptr;
  tray->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (tray->bus == nullptr) return fail("tray icon: no session bus: " + error_text(error));
  tray->cancellable = g_cancellable_new();

  tray->item_info = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  tray->menu_info = g_dbus_node_info_new_for_xml(kMenuXml, nullptr);
  // The null third entry is the property setter, not needed because the XML declares its
  // properties read-only.
  static const GDBusInterfaceVTable item_vtable = {item_call, item_property, nullptr, {}};
  static const GDBusInterfaceVTable menu_vtable = {menu_call, menu_property, nullptr, {}};
  // interfaces[0] is right because each XML text declares a single interface. A returned id of 0
  // means failure, which is also the field's "nothing to unregister" value.
  tray->item_registration =
      g_dbus_connection_register_object(tray->bus, kItemPath, tray->item_info->interfaces[0],
                                        &item_vtable, tray.get(), nullptr, &error);
  if (tray->item_registration == 0) return fail("tray icon: " + error_text(error));
  tray->menu_registration =
      g_dbus_connection_register_object(tray->bus, kMenuPath, tray->menu_info->interfaces[0],
                                        &menu_vtable, tray.get(), nullptr, &error);
  if (tray->menu_registration == 0) return fail("tray menu: " + error_text(error));

  // The name hosts know items by: the item protocol's own pattern, unique per process and item.
  static std::atomic<int> items{0};
  // The second number tells apart several trays in one process: process 4321 would claim
  // org.kde.StatusNotifierItem-4321-1 first and then the same name ending in -2.
  std::string name =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++items);
  GVariant* reply = g_dbus_connection_call_sync(
      tray->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) return fail("tray icon: " + error_text(error));
  guint32 granted = 0;
  g_variant_get(reply, "(u)", &granted);
  g_variant_unref(reply);
  // A successful call does not mean the name was granted: the bus reports a name owned by someone
  // else as a normal reply with another code.
  if (granted != 1 /* primary owner */)
    return fail("tray icon: the bus name " + name + " is taken");
  // Stored only now, so that the deleter does not try to release a name this tray never owned.
  tray->bus_name = name;

  // Subscribed before the watch starts, so a host that comes or goes after the first query
  // triggers a new one.
  tray->host_registered_signal = g_dbus_connection_signal_subscribe(
      tray->bus, kWatcherName, kWatcherInterface, "StatusNotifierHostRegistered", kWatcherPath,
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_signal, tray.get(), nullptr);
  tray->host_unregistered_signal = g_dbus_connection_signal_subscribe(
      tray->bus, kWatcherName, kWatcherInterface, "StatusNotifierHostUnregistered", kWatcherPath,
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_signal, tray.get(), nullptr);
  // Started last, because its callback registers the item and needs the name and the exported
  // objects in place.
  tray->watch =
      g_bus_watch_name_on_connection(tray->bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_watcher_appeared, on_watcher_vanished, tray.get(), nullptr);
  return tray;
}

// True once both the watcher and its positive answer have been seen. Just after create_tray it is
// still false, since both arrive through the main loop.
bool tray_has_host(const Tray& tray) {
  return tray.watcher_present && tray.host_registered;
}

}  // namespace mavlet
