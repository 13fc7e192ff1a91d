/*
 * Runs the real tray against a fake watcher and host and checks both directions: what a host reads
 * from the item and menu, and which callbacks its calls set off. Each test builds a TrayUnderTest,
 * most of them after a FakeTrayHost, and waits for the item before talking to it. Callbacks and
 * host state arrive through the main loop, so expected effects are polled with run_until. Where
 * nothing should happen, run_for gives an unwanted effect time to show up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/main_thread.hpp"
#include "platform/tray.hpp"
#include "testing/desktop/fake_tray_host.hpp"
#include "testing/desktop/main_loop.hpp"

namespace mavlet {
namespace {

using testing::FakeTrayHost;
using testing::run_for;
using testing::run_until;

// A 2 by 1 picture: an opaque red pixel and a half-transparent blue one.
const unsigned char kPixels[] = {255, 0, 0, 255, 0, 0, 255, 128};

// The callbacks capture `this`, so the fixture has to stay where it was built and is not to be
// copied or moved.
struct TrayUnderTest {
  std::vector<std::string> menu_events;
  int activations = 0;
  // Declared last so that it is destroyed first, while the list and the counter its callbacks
  // write to still exist.
  TrayHandle tray;

  TrayUnderTest() {
    adopt_main_thread();
    TraySpec spec;
    spec.id = "ir.mavlet.launcher";
    spec.title = "ماولت لانچر";
    spec.tooltip = "ماولت لانچر";
    spec.icons = {IconImage{2, 1, kPixels}};
    spec.menu = {{"show", "نمایش لانچر"}, {"quit", "خروج"}};
    spec.on_menu = [this](const std::string& id) { menu_events.push_back(id); };
    spec.on_activate = [this] { ++activations; };
    auto created = create_tray(std::move(spec));
    // ASSERT macros return from the function and cannot be used in a constructor, so a failure is
    // recorded and `tray` stays empty.
    if (!created) ADD_FAILURE() << created.error();
    if (created) tray = std::move(created).value();
  }
};

std::string string_of(GVariant* value) {
  std::string text = value != nullptr ? g_variant_get_string(value, nullptr) : "<none>";
  if (value != nullptr) g_variant_unref(value);
  return text;
}

TEST(Tray, RegistersWithTheWatcherAndKnowsTheHost) {
  FakeTrayHost host(/*host_registered=*/true);
  TrayUnderTest subject;
  ASSERT_TRUE(subject.tray);
  ASSERT_TRUE(host.wait_for_item());
  EXPECT_EQ(host.items().front().path, "/StatusNotifierItem");
  // rfind limited to position 0 is a prefix test; the rest of the name varies with the process id
  // and a counter.
  EXPECT_EQ(host.items().front().bus_name.rfind("org.kde.StatusNotifierItem-", 0), 0u);
  EXPECT_TRUE(run_until([&] { return tray_has_host(*subject.tray); }));
}

TEST(Tray, WithoutWatcherThereIsNoHost) {
  TrayUnderTest subject;
  ASSERT_TRUE(subject.tray);
  // Long enough for the name watch to report, so the check covers more than the initial false.
  run_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(tray_has_host(*subject.tray));
}

TEST(Tray, WatcherWithoutHostIsNoHost) {
  // Separates the two conditions of tray_has_host: the watcher is present here, but its host flag
  // is false.
  FakeTrayHost host(/*host_registered=*/false);
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  run_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(tray_has_host(*subject.tray));
}

TEST(Tray, ItemPropertiesCarryTitleTooltipAndPicture) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  EXPECT_EQ(string_of(host.item_property("Title")), "ماولت لانچر");
  EXPECT_EQ(string_of(host.item_property("Id")), "ir.mavlet.launcher");
  EXPECT_EQ(string_of(host.item_property("Status")), "Active");
  EXPECT_EQ(string_of(host.item_property("Category")), "ApplicationStatus");

  GVariant* tooltip = host.item_property("ToolTip");
  ASSERT_NE(tooltip, nullptr) << host.error;
  const gchar* title = nullptr;
  // Child 2 is the title, after the icon name and the pictures. "&s" borrows the string, so it is
  // compared before the tuple is released.
  g_variant_get_child(tooltip, 2, "&s", &title);
  EXPECT_STREQ(title, "ماولت لانچر");
  g_variant_unref(tooltip);

  GVariant* is_menu = host.item_property("ItemIsMenu");
  ASSERT_NE(is_menu, nullptr);
  // Not a menu-only item: a left click activates, the menu opens on the right button.
  EXPECT_FALSE(g_variant_get_boolean(is_menu));
  g_variant_unref(is_menu);

  GVariant* pixmaps = host.item_property("IconPixmap");
  ASSERT_NE(pixmaps, nullptr) << host.error;
  ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
  gint32 width = 0;
  gint32 height = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  gsize size = 0;
  const auto* argb = static_cast<const unsigned char*>(g_variant_get_fixed_array(bytes, &size, 1));
  // ARGB in network byte order.
  std::vector<unsigned char> got(argb, argb + size);
  // From kPixels, red 255,0,0,255 becomes 255,255,0,0 and the half-transparent blue 0,0,255,128
  // becomes 128,0,0,255. The differing alpha values would expose a wrong byte order.
  EXPECT_EQ(got, (std::vector<unsigned char>{255, 255, 0, 0, 128, 0, 0, 255}));
  g_variant_unref(bytes);
  g_variant_unref(pixmaps);
}

TEST(Tray, ActivateIsTheLeftClick) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  GVariant* reply = host.call_item("Activate", g_variant_new("(ii)", 10, 10));
  ASSERT_NE(reply, nullptr) << host.error;
  g_variant_unref(reply);
  // The activation is posted separately from the reply, so having the reply does not yet mean that
  // the counter has moved.
  EXPECT_TRUE(run_until([&] { return subject.activations == 1; }));
  EXPECT_TRUE(subject.menu_events.empty());
}

TEST(Tray, OtherClicksDoNothing) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  // These calls must still be answered; a null reply would mean that the host got an error.
  for (const char* method : {"SecondaryActivate", "ContextMenu"}) {
    GVariant* reply = host.call_item(method, g_variant_new("(ii)", 10, 10));
    ASSERT_NE(reply, nullptr) << method << ": " << host.error;
    g_variant_unref(reply);
  }
  // Scroll takes a distance and an orientation, not coordinates, so it cannot share the loop
  // above.
  GVariant* reply = host.call_item("Scroll", g_variant_new("(is)", 1, "vertical"));
  ASSERT_NE(reply, nullptr) << host.error;
  g_variant_unref(reply);
  run_for(std::chrono::milliseconds(100));
  EXPECT_EQ(subject.activations, 0);
  EXPECT_TRUE(subject.menu_events.empty());
}

TEST(Tray, MenuHasShowThenQuitInPersian) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  auto entries = host.menu();
  ASSERT_EQ(entries.size(), 2u) << host.error;
  EXPECT_EQ(entries[0].label, "نمایش لانچر");
  EXPECT_EQ(entries[1].label, "خروج");
  for (const auto& entry : entries) {
    EXPECT_TRUE(entry.enabled);
    EXPECT_TRUE(entry.visible);
  }
  EXPECT_EQ(string_of(host.menu_property("TextDirection")), "rtl");
}

TEST(Tray, MenuClicksReachTheShellByItemId) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  auto entries = host.menu();
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(host.click(entries[0].id)) << host.error;
  ASSERT_TRUE(host.click(entries[1].id)) << host.error;
  EXPECT_TRUE(run_until([&] { return subject.menu_events.size() == 2; }));
  // The host clicks by numeric id while the callback receives the spec's strings, in click order:
  // entry 1 is "show" and entry 2 is "quit".
  EXPECT_EQ(subject.menu_events, (std::vector<std::string>{"show", "quit"}));
  EXPECT_EQ(subject.activations, 0);
}

TEST(Tray, EventsOtherThanClicksAndUnknownItemsAreIgnored) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  // Id 1 exists, so the event's name is the only reason for it to be ignored.
  GVariant* hovered =
      host.call_menu("Event", g_variant_new("(isvu)", 1, "hovered", g_variant_new_int32(0), 0u));
  ASSERT_NE(hovered, nullptr) << host.error;
  g_variant_unref(hovered);
  // Here the event is right and the id is not: 99 lies beyond the two entries. Event has no way to
  // report that, so an ordinary reply is expected.
  GVariant* unknown =
      host.call_menu("Event", g_variant_new("(isvu)", 99, "clicked", g_variant_new_int32(0), 0u));
  ASSERT_NE(unknown, nullptr) << host.error;
  g_variant_unref(unknown);
  GVariantBuilder group;
  g_variant_builder_init(&group, G_VARIANT_TYPE("a(isvu)"));
  g_variant_builder_add(&group, "(isvu)", 42, "clicked", g_variant_new_int32(0), 0u);
  GVariant* errors = host.call_menu("EventGroup", g_variant_new("(a(isvu))", &group));
  ASSERT_NE(errors, nullptr) << host.error;
  GVariant* ids = g_variant_get_child_value(errors, 0);
  EXPECT_EQ(g_variant_n_children(ids), 1u);  // the unknown id is reported back
  g_variant_unref(ids);
  g_variant_unref(errors);
  run_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(subject.menu_events.empty());
}

TEST(Tray, UnknownMenuNodeIsAnError) {
  FakeTrayHost host;
  TrayUnderTest subject;
  ASSERT_TRUE(host.wait_for_item());
  // "^as" reads a null-terminated array of strings, so this one is an empty list, which puts no
  // filter on the properties.
  const gchar* no_names[] = {nullptr};
  // With two entries, 7 is neither the root nor an item, so GetLayout has to answer with an error,
  // not an empty node.
  GVariant* reply = host.call_menu("GetLayout", g_variant_new("(ii^as)", 7, -1, no_names));
  EXPECT_EQ(reply, nullptr);
  EXPECT_FALSE(host.error.empty());
}

}  // namespace
}  // namespace mavlet
