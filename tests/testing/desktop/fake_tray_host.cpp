/*
 * Serves the watcher object on its own session bus connection and drives the registered tray items
 * over that same connection. Registrations and property reads arrive as callbacks while the main
 * context runs; they fill items_ and host_queries_, and the waiting methods run the context until
 * those fields satisfy them. Requests to an item all pass through call, which picks the last
 * registered item and keeps the context running until the reply is in. A GVariant returned to a
 * test belongs to the test, which must unref it.
 */
#include "testing/desktop/fake_tray_host.hpp"

#include <stdexcept>

#include "testing/desktop/main_loop.hpp"

namespace mavlet::testing {

// Static functions in the shape GDBus expects of its callbacks. They receive the host as a plain
// data pointer and need friendship to reach its private fields.
struct FakeTrayHostAccess {
  static void method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* host = static_cast<FakeTrayHost*>(data);
    if (std::string(method) == "RegisterStatusNotifierItem") {
      const gchar* service = nullptr;
      // The & in the format borrows the string from parameters, so the item record takes its own
      // copy before the call is answered.
      g_variant_get(parameters, "(&s)", &service);
      // An object path names an item of the caller itself; a bus name an item at the usual path.
      if (service[0] == '/') {
        host->items_.push_back({sender, service});
      } else {
        host->items_.push_back({service, "/StatusNotifierItem"});
      }
    }
    // RegisterStatusNotifierHost also ends here and gets the same empty reply, without being
    // recorded.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar* name, GError**, gpointer data) {
    auto* host = static_cast<FakeTrayHost*>(data);
    std::string property = name;
    if (property == "IsStatusNotifierHostRegistered") {
      // Counted before the answer leaves, since the reply is sent only after this function
      // returns.
      ++host->host_queries_;
      return g_variant_new_boolean(host->host_registered_);
    }
    if (property == "ProtocolVersion") return g_variant_new_int32(0);
    // What remains is the list of registered items, which carries their bus names without the
    // paths.
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& item : host->items_) g_variant_builder_add(&list, "s", item.bus_name.c_str());
    return g_variant_builder_end(&list);
  }
};

namespace {

constexpr const char* kWatcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

}  // namespace

FakeTrayHost::FakeTrayHost(bool host_registered) : host_registered_(host_registered) {
  GError* failure = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (address == nullptr) throw std::runtime_error(failure->message);
  // A connection of its own keeps the watcher apart from an item in the same process that uses the
  // shared one. The message bus flag makes GDBus introduce itself to the bus, which is how the
  // connection gets its unique name.
  bus_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &failure);
  g_free(address);
  if (bus_ == nullptr) throw std::runtime_error(failure->message);
  info_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  // There is no setter because the properties in the XML are all read-only.
  static const GDBusInterfaceVTable vtable = {
      FakeTrayHostAccess::method, FakeTrayHostAccess::property, nullptr, {}};
  registration_ = g_dbus_connection_register_object(
      bus_, "/StatusNotifierWatcher", info_->interfaces[0], &vtable, this, nullptr, nullptr);
  // The name is requested after the object is in place, so a client that sees the name appear
  // finds something there to answer it.
  owner_ = g_bus_own_name_on_connection(
      bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) {
        static_cast<FakeTrayHost*>(data)->owned_ = true;
      },
      nullptr, this, nullptr);
  // Ownership is reported through the callback above, which can run only while the main context
  // does.
  if (!run_until([this] { return owned_; }))
    throw std::runtime_error("could not own the watcher's name");
}

FakeTrayHost::~FakeTrayHost() {
  g_bus_unown_name(owner_);
  g_dbus_connection_unregister_object(bus_, registration_);
  g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  g_dbus_connection_close_sync(bus_, nullptr, nullptr);
  g_object_unref(bus_);
  g_dbus_node_info_unref(info_);
}

bool FakeTrayHost::wait_for_item() {
  return run_until([this] { return !items_.empty(); });
}

bool FakeTrayHost::wait_for_item_and_host_query() {
  if (!run_until([this] { return !items_.empty() && host_queries_ > 0; })) return false;
  // The answer is on its way to the item. A call of ours after it travels the same connection
  // behind it, so once the item has answered that call it has also taken the answer in (a fixed
  // pause here was too short for a loaded machine).
  GVariant* id = item_property("Id");
  if (id == nullptr) return false;
  g_variant_unref(id);
  return true;
}

GVariant* FakeTrayHost::call(const std::string& path, const char* interface, const char* method,
                             GVariant* parameters) {
  error.clear();
  if (items_.empty()) {
    error = "no item registered";
    // A value fresh from g_variant_new is floating, and no call takes it over on this path.
    // Sinking it first makes the unref release it.
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  struct Pending {
    bool done = false;
    GVariant* reply = nullptr;
    std::string error;
  } pending;
  g_dbus_connection_call(
      bus_, items_.back().bus_name.c_str(), path.c_str(), interface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<Pending*>(data);
        GError* failure = nullptr;
        state->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
        if (failure != nullptr) {
          state->error = failure->message;
          g_error_free(failure);
        }
        state->done = true;
      },
      &pending);
  // The wait is a second longer than the call's own limit of 5000 ms, so a timeout normally
  // reaches the callback as an error while pending, a local variable, still exists.
  run_until([&] { return pending.done; }, std::chrono::seconds(6));
  error = pending.error;
  return pending.reply;
}

GVariant* FakeTrayHost::call_item(const char* method, GVariant* parameters) {
  // Without an item the path is only a filler, as call returns before using it.
  return call(items_.empty() ? "/" : items_.back().path, "org.kde.StatusNotifierItem", method,
              parameters);
}

GVariant* FakeTrayHost::item_property(const char* name) {
  GVariant* reply =
      call(items_.empty() ? "/" : items_.back().path, "org.freedesktop.DBus.Properties", "Get",
           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  // Get wraps its result in a variant. Unpacking it yields a reference of its own, so the value
  // outlives the reply.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

std::string FakeTrayHost::menu_path() {
  // The path is asked for again before each menu call, so a changed Menu property is followed. If
  // it cannot be read, the root path is used and error then tells the outcome of the call that
  // follows.
  GVariant* path = item_property("Menu");
  if (path == nullptr) return "/";
  std::string text = g_variant_get_string(path, nullptr);
  g_variant_unref(path);
  return text;
}

GVariant* FakeTrayHost::call_menu(const char* method, GVariant* parameters) {
  return call(menu_path(), "com.canonical.dbusmenu", method, parameters);
}

GVariant* FakeTrayHost::menu_property(const char* name) {
  GVariant* reply = call(menu_path(), "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "com.canonical.dbusmenu", name));
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

std::vector<MenuEntry> FakeTrayHost::menu() {
  std::vector<MenuEntry> entries;
  const gchar* no_names[] = {nullptr};
  // Parent 0 is the root of the menu, depth -1 asks for all levels below it, and the empty name
  // list asks for all properties.
  GVariant* reply = call_menu("GetLayout", g_variant_new("(ii^as)", 0, -1, no_names));
  if (reply == nullptr) return entries;
  guint32 revision = 0;
  GVariant* root = nullptr;
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
  // A node is an id, its properties and its children, so index 2 is the child list. Each child is
  // boxed in a variant and has the same three parts. Only the first level becomes entries; deeper
  // levels are unpacked and released.
  GVariant* children = g_variant_get_child_value(root, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* node = g_variant_get_variant(boxed);
    MenuEntry entry;
    GVariant* props = nullptr;
    GVariant* grandchildren = nullptr;
    g_variant_get(node, "(i@a{sv}@av)", &entry.id, &props, &grandchildren);
    const gchar* label = nullptr;
    // A property the item leaves out keeps the MenuEntry default: an empty label, and false for
    // both flags. The label is borrowed from props and so is copied into the entry before props is
    // released.
    if (g_variant_lookup(props, "label", "&s", &label)) entry.label = label;
    gboolean flag = FALSE;
    if (g_variant_lookup(props, "enabled", "b", &flag)) entry.enabled = flag;
    if (g_variant_lookup(props, "visible", "b", &flag)) entry.visible = flag;
    entries.push_back(entry);
    g_variant_unref(props);
    g_variant_unref(grandchildren);
    g_variant_unref(node);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(reply);
  return entries;
}

// True means that the item answered the event, not that the action behind the entry has finished.
bool FakeTrayHost::click(int id) {
  GVariant* reply =
      call_menu("Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace mavlet::testing
