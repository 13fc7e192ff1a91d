#include "commands/open_external.hpp"

#include "lib/url.hpp"

namespace mavlet {

namespace {

// What the system opener reported, as the command's failure: an I/O error keeps its own
// description ("... (os error 2)"); anything else the opener may say is shown by its display text.
AppError open_error(const AppError& error) {
  const std::string detail = error.kind() == AppError::Kind::Io ? error.detail() : error.display();
  return AppError::upstream("open failed: " + detail);
}

}  // namespace

Outcome<Done> open_external(const std::string& url, SystemOpener& opener) {
  if (url.size() > kMaxExternalUrlBytes) return fail(AppError::upstream("url too long"));
  const auto parsed = parse_url(url);
  if (!parsed) return fail(AppError::upstream("invalid url"));
  if (parsed->scheme != "https") return fail(AppError::upstream("refused to open non-https url"));
  if (!parsed->host || parsed->host->empty()) return fail(AppError::upstream("url has no host"));
  // A user name in front of the host is how "https://bank.example@evil.example/" hides where it
  // really goes.
  if (!parsed->username.empty() || !parsed->password.empty()) {
    return fail(AppError::upstream("refused to open url with credentials"));
  }
  // Only the parser's own text goes out: scheme and host in lower case, the host in its IDNA form,
  // and no space, control character, double quote or angle bracket left that a launcher further
  // down could read another way.
  auto opened = opener.open(serialize_url(*parsed));
  if (!opened) return fail(open_error(opened.error()));
  return Done{};
}

}  // namespace mavlet
