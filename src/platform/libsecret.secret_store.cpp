#include "platform/libsecret.secret_store.hpp"

// Reads and deletes go by the items' D-Bus paths. The item objects of the stable search would
// have to be built from properties fetched one call later, and that fails whenever another
// thread deletes the item in between; libsecret also caches those objects with a Locked flag that
// nothing refreshes without a main loop. The path calls have been unchanged since libsecret 0.7;
// libsecret still marks them "subject to change".
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/secrets/secret_text.hpp"

namespace mavlet {
namespace {

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GHashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, GHashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using Paths = std::vector<std::string>;

const SecretSchema& item_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "ir.mavlet.launcher";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return schema;
}

AttributesPtr item_attributes(const std::string& key) {
  const std::string service(kServiceName);
  return AttributesPtr(secret_attributes_build(&item_schema(), "service", service.c_str(),
                                               "username", key.c_str(), nullptr));
}

// The library's own message is the hidden cause: it tells a locked keyring from a missing daemon
// or bus when someone has to find out why the sign-in was lost. It never holds the secret, which
// travels only inside the Secret Service session.
AppError library_failure(const char* operation, const std::string& key, const ErrorPtr& error) {
  return AppError::secure_store(std::string(operation) + " " + key + ": " +
                                (error && error->message ? error->message : "unknown failure"));
}

AppError still_locked(const char* operation, const std::string& key) {
  return AppError::secure_store(std::string(operation) + " " + key +
                                ": the collection holding the item stays locked");
}

Paths take_paths(gchar** paths) {
  Paths out;
  for (gchar** path = paths; path && *path; ++path) out.emplace_back(*path);
  g_strfreev(paths);
  return out;
}

// The process-wide service of libsecret: one connection and one encrypted session for all calls.
// A service opened per call would leave its session behind in the daemon until the process ends,
// and so would each of two first calls at once: the first one connects while the other waits.
std::mutex connecting;

Outcome<ServicePtr> connect(const char* operation, const std::string& key) {
  const std::lock_guard lock(connecting);
  GError* raw = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
  ErrorPtr error(raw);
  if (!service || error) return fail(library_failure(operation, key, error));
  return service;
}

struct Found {
  Paths unlocked;
  Paths locked;

  bool holds(const std::string& path) const {
    return std::ranges::find(unlocked, path) != unlocked.end() ||
           std::ranges::find(locked, path) != locked.end();
  }
};

// The items of `key` in every collection, as the service sees them right now. A locked item is
// listed like any other: its attributes are not secret.
Outcome<Found> find_items(SecretService* service, const std::string& key, const char* operation) {
  const AttributesPtr attributes = item_attributes(key);
  gchar** unlocked = nullptr;
  gchar** locked = nullptr;
  GError* raw = nullptr;
  const gboolean searched = secret_service_search_for_dbus_paths_sync(
      service, &item_schema(), attributes.get(), nullptr, &unlocked, &locked, &raw);
  ErrorPtr error(raw);
  Found found{take_paths(unlocked), take_paths(locked)};
  if (!searched || error) return fail(library_failure(operation, key, error));
  return found;
}

// Asks the service to unlock the items; on a desktop it may show the keyring's password prompt
// and wait for the user. The paths unlocked afterwards: a dismissed prompt unlocks none and is no
// error to the service.
Outcome<Paths> unlock(SecretService* service, const Paths& paths, const char* operation,
                      const std::string& key) {
  std::vector<const gchar*> raw_paths;
  for (const auto& path : paths) raw_paths.push_back(path.c_str());
  raw_paths.push_back(nullptr);
  gchar** unlocked = nullptr;
  GError* raw = nullptr;
  secret_service_unlock_dbus_paths_sync(service, raw_paths.data(), nullptr, &unlocked, &raw);
  ErrorPtr error(raw);
  Paths out = take_paths(unlocked);
  if (error) return fail(library_failure(operation, key, error));
  return out;
}

// One look at the items of `key`: the secret, none, or `vanished` when the item found was
// deleted before its secret could be fetched (by another thread or program).
struct Reading {
  std::optional<std::string> secret;
  bool vanished = false;
};

Outcome<Reading> read_once(SecretService* service, const std::string& key) {
  auto found = find_items(service, key, "read");
  if (!found) return fail(std::move(found).error());
  Paths readable = found->unlocked;
  if (readable.empty()) {
    if (found->locked.empty()) return Reading{};
    // A locked item is never reported as missing: the caller would take the user for signed out.
    auto unlocked = unlock(service, found->locked, "read", key);
    if (!unlocked) return fail(std::move(unlocked).error());
    if (unlocked->empty()) return fail(still_locked("read", key));
    readable = std::move(unlocked).value();
  }

  const std::string& path = readable.front();
  GError* raw = nullptr;
  const ValuePtr value(
      secret_service_get_secret_for_dbus_path_sync(service, path.c_str(), nullptr, &raw));
  ErrorPtr error(raw);
  if (value) {
    // The raw bytes, not secret_value_get_text(): that answers null for bytes that are not UTF-8,
    // and a damaged item must fail the read instead of reading as missing.
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    auto secret = secret_from_stored(key, std::string_view(bytes, length));
    if (!secret) return fail(std::move(secret).error());
    return Reading{std::move(secret).value(), false};
  }
  // No secret: the item was deleted or locked again since the search. Only the first is missing.
  auto again = find_items(service, key, "read");
  if (!again) return fail(std::move(again).error());
  if (!again->holds(path)) return Reading{std::nullopt, true};
  if (error) return fail(library_failure("read", key, error));
  return fail(still_locked("read", key));
}

}  // namespace

void LibsecretStore::connect_ahead() {
  static_cast<void>(connect("connect", ""));
}

Outcome<std::optional<std::string>> LibsecretStore::get(std::string_view key_view) {
  const std::string key(key_view);
  auto service = connect("read", key);
  if (!service) return fail(std::move(service).error());
  // A second look when the item vanished under the first: the key may have a newer item by now,
  // or none at all.
  for (int look = 1;; ++look) {
    auto reading = read_once(service->get(), key);
    if (!reading) return fail(std::move(reading).error());
    if (!reading->vanished) return std::move(reading->secret);
    if (look == 2) {
      return fail(AppError::secure_store("read " + key + ": its items kept vanishing"));
    }
  }
}

Outcome<Done> LibsecretStore::set(std::string_view key_view, std::string_view secret) {
  const std::string key(key_view);
  auto checked = check_secret_to_write(key, secret);
  if (!checked) return checked;
  auto service = connect("write", key);
  if (!service) return fail(std::move(service).error());

  const AttributesPtr attributes = item_attributes(key);
  const ValuePtr value(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  const std::string label = std::string(kServiceName) + "/" + key;
  GError* raw = nullptr;
  // Replaces the item with the same attributes in that collection, so there stays one per key. A
  // locked collection is offered for unlocking first, as with a read.
  const gboolean stored = secret_service_store_sync(service->get(), &item_schema(),
                                                    attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                    label.c_str(), value.get(), nullptr, &raw);
  ErrorPtr error(raw);
  if (!stored || error) return fail(library_failure("write", key, error));
  return Done{};
}

Outcome<Done> LibsecretStore::remove(std::string_view key_view) {
  const std::string key(key_view);
  auto service = connect("delete", key);
  if (!service) return fail(std::move(service).error());
  // Every item of the key, also copies in other collections: one left behind would be read as
  // the token after sign-out.
  auto found = find_items(service->get(), key, "delete");
  if (!found) return fail(std::move(found).error());
  if (!found->locked.empty()) {
    auto unlocked = unlock(service->get(), found->locked, "delete", key);
    if (!unlocked) return fail(std::move(unlocked).error());
    if (unlocked->size() < found->locked.size()) return fail(still_locked("delete", key));
  }

  Paths paths = found->unlocked;
  paths.insert(paths.end(), found->locked.begin(), found->locked.end());
  for (const auto& path : paths) {
    GError* raw = nullptr;
    const gboolean deleted =
        secret_service_delete_item_dbus_path_sync(service->get(), path.c_str(), nullptr, &raw);
    ErrorPtr error(raw);
    if (deleted && !error) continue;
    // Deleted meanwhile by another caller: a missing item counts as deleted.
    auto again = find_items(service->get(), key, "delete");
    if (!again) return fail(std::move(again).error());
    if (again->holds(path)) return fail(library_failure("delete", key, error));
  }
  return Done{};
}

}  // namespace mavlet
