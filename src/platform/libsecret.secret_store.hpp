#pragma once
// The credential store on the Secret Service of the desktop session (gnome-keyring, KWallet,
// KeePassXC, ...), reached through libsecret. One item per key, in the default collection:
//
//   schema      "ir.mavlet.launcher" (libsecret also stores it as the attribute "xdg:schema")
//   attributes  "service" = "ir.mavlet.launcher", "username" = the key ("access_token", ...)
//   label       "ir.mavlet.launcher/<key>"
//   secret      the text as UTF-8, content type "text/plain"
//
// Items written by one installation are read by every later one, so this form never changes.
// There is no fallback: when the Secret Service cannot be used, every call fails with SecureStore
// and nothing is written anywhere else. The calls block (a keyring may ask the user to unlock it)
// and are meant for a command's own thread; they keep no state and may run from any thread.

#include "lib/secret_store.hpp"

namespace mavlet {

class LibsecretStore final : public SecretStore {
 public:
  // Opens the process's connection and encrypted session with the service, which every later
  // call shares: the D-Bus handshake and the session's key exchange are most of a first call's
  // time, and the launcher's first call (is anyone signed in?) holds up its first screen. A
  // failure is left to the calls to report.
  void connect_ahead();

  Outcome<std::optional<std::string>> get(std::string_view key) override;
  Outcome<Done> set(std::string_view key, std::string_view secret) override;
  Outcome<Done> remove(std::string_view key) override;
};

}  // namespace mavlet
