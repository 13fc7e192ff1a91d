#include "platform/gio.system_opener.hpp"

#include <gio/gio.h>

namespace mavlet {

Outcome<Done> GioSystemOpener::open(const std::string& url) {
  // GIO reads the address up to its first NUL: a text with one in it would open something else
  // than what was checked.
  if (url.find('\0') != std::string::npos) {
    return fail(AppError::io_text("the address holds a NUL byte"));
  }
  GError* error = nullptr;
  // No launch context: the core has no display to tie the start to, and a browser needs none.
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return Done{};
  std::string message = error != nullptr ? error->message : "no application could be started";
  g_clear_error(&error);
  return fail(AppError::io_text(std::move(message)));
}

}  // namespace mavlet
