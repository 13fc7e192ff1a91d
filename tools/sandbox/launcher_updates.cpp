/*
 * Builds signed launcher bundles and answers update requests with a manifest or a bundle, shaped
 * by two settings that tests can change. An updater request is logged and the settings are copied
 * under the control's mutex; the reply is then made from those copies and the releases. The
 * control routes read, change and reset the same settings and log under the same mutex. Files in
 * the published folder take precedence over built bundles of the same name.
 */
#include "launcher_updates.hpp"

#include <algorithm>
#include <optional>

#include "json_body.hpp"
#include "reply.hpp"
#include "testing/update_bundle.hpp"

namespace mavlet::sandbox {

namespace {

// Ends in a slash because the launcher's current version follows as the last path segment.
constexpr std::string_view kEndpoint = "/api/v1/launcher/update/linux/x86_64/";
constexpr std::string_view kReleases = "/releases/";

// The tables hold C strings, but `name` is a std::string, so the comparison is by content and not
// by pointer.
bool known(const auto& names, const std::string& name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Starts from the tarball manifest and lets each name change just the part it stands for. A name
// without a branch here, such as "tarball", therefore gets the starting form.
json manifest_json(const LauncherReleases& releases, const std::string& name,
                   const std::string& origin) {
  const auto entry = [&origin](const LauncherBundle& bundle) {
    return json{{"url", origin + std::string(kReleases) + bundle.file},
                {"signature", bundle.signature}};
  };
  json manifest = {
      {"version", std::string("v") + kLauncherUpdateVersion},
      {"notes", "## نسخه‌ی ۱٫۳٫۰\n\n- به‌روزرسانی خودکار لانچر"},
      {"pub_date", "2025-03-09T18:05:00.250+03:30"}};
  json platforms = {{"linux-x86_64", entry(releases.tarball)}};
  if (name == "executable") platforms = {{"linux-x86_64", entry(releases.executable)}};
  if (name == "kind-first") {
    platforms = {{"linux-x86_64-tarball", entry(releases.executable)},
                 {"linux-x86_64", entry(releases.tarball)}};
  }
  if (name == "same-version") manifest["version"] = "1.2.0";
  if (name == "other-platform") platforms = {{"windows-x86_64", entry(releases.tarball)}};
  if (name == "wrong-signature") {
    // The address still leads to the tarball while the signature belongs to the executable's
    // bytes, so checking the one against the other fails.
    platforms["linux-x86_64"]["signature"] = releases.executable.signature;
  }
  if (name == "http-bundle") {
    std::string url = platforms["linux-x86_64"]["url"];
    platforms["linux-x86_64"]["url"] = "http://" + url.substr(url.find("://") + 3);
  }
  manifest["platforms"] = std::move(platforms);
  return manifest;
}

UpdaterAnswer plain(int status, std::string body, std::string type = "text/plain; charset=utf-8") {
  UpdaterAnswer answer;
  answer.status = status;
  answer.headers = {{"Content-Type", std::move(type)}};
  answer.body = std::move(body);
  return answer;
}

// Applies the delivery mode to a bundle. "length" has no branch, since an answer's default framing
// already is Length.
UpdaterAnswer bundle_answer(const LauncherBundle& bundle, const std::string& delivery) {
  if (delivery == "not-found") return plain(404, "no such release\n");
  UpdaterAnswer answer = plain(200, bundle.bytes, "application/octet-stream");
  if (delivery == "no-length") answer.framing = UpdaterAnswer::Framing::Close;
  if (delivery == "chunked") answer.framing = UpdaterAnswer::Framing::Chunked;
  // Only the limit is set and the body stays complete: for 1001 bytes the connection is to close
  // after 500.
  if (delivery == "cut") answer.cut_after = bundle.bytes.size() / 2;
  if (delivery == "garbage") {
    for (std::size_t i = 0; i < answer.body.size(); ++i) {
      // A fixed pattern, starting 7, 138, 13, so that runs are repeatable. The size stays that of
      // the real bundle, which leaves the content as the only thing wrong.
      answer.body[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
  }
  return answer;
}

// A file of the published folder by its plain name, or nothing.
std::optional<std::string> published_file(const LauncherReleases& releases,
                                          const std::string& name) {
  // An empty folder path means that nothing is published. Refusing a leading dot and any slash
  // rules out ".." and subfolders, so the name is looked up directly in the folder.
  if (releases.published.empty() || name.empty() || name.front() == '.' ||
      name.find('/') != std::string::npos) {
    return std::nullopt;
  }
  try {
    return test::file_bytes(releases.published / name);
  } catch (const std::exception&) {
    // A file that can't be read counts as not published, which lets the caller go on to the built
    // bundles or answer 404.
    return std::nullopt;
  }
}

// Reads the control without locking, so the caller must hold `control.mutex`; locking here too
// would block, as std::mutex isn't recursive.
json control_json(UpdaterControl& control) {
  json requests = json::array();
  for (const auto& r : control.requests) {
    requests.push_back({{"target", r.target},
                        {"accept", r.accept},
                        {"userAgent", r.user_agent},
                        {"authorization", r.authorization}});
  }
  return {{"manifest", control.manifest},
          {"delivery", control.delivery},
          {"version", kLauncherUpdateVersion},
          {"requests", std::move(requests)}};
}

}  // namespace

Result<LauncherReleases, std::string> make_launcher_releases(
    const std::filesystem::path& standin, const std::filesystem::path& secret_key) {
  // The test helpers report failure by throwing; the catch below turns that into the error result,
  // so no half-made releases get out.
  try {
    // Patched once, before either bundle is made, so the tarball and the bare executable carry the
    // same program and version.
    const std::string launcher =
        test::standin_with_version(test::file_bytes(standin), kLauncherUpdateVersion);
    const std::string name = std::string("mavlet-launcher-") + kLauncherUpdateVersion;
    LauncherReleases releases;
    releases.tarball.file = name + "-linux-x86_64.tar.gz";
    releases.tarball.bytes = test::release_tarball(name, launcher);
    releases.executable.file = name + "-linux-x86_64";
    releases.executable.bytes = launcher;
    for (LauncherBundle* bundle : {&releases.tarball, &releases.executable}) {
      // The comment contains the file name and the signature covers the bytes, so both fields must
      // be filled before this loop. The timestamp is fixed, so the comment doesn't vary between
      // runs.
      const std::string comment = "timestamp:1741507500\tfile:" + bundle->file;
      bundle->signature =
          test::base64_text(test::minisign_sign(secret_key, bundle->bytes, comment));
    }
    return releases;
  } catch (const std::exception& error) {
    return fail(std::string("launcher releases: ") + error.what());
  }
}

UpdaterAnswer answer_updater_request(const LauncherReleases& releases, UpdaterControl& control,
                                     const Request& request, const std::string& origin) {
  std::string manifest;
  std::string delivery;
  {
    // Held only while logging and copying the two settings. A change that arrives later affects
    // the next request and not the reply being built, and large bodies are copied without the
    // lock.
    std::lock_guard lock(control.mutex);
    // A full log is emptied as a whole, so after 10000 entries the next request is the only one
    // listed.
    if (control.requests.size() >= 10000) control.requests.clear();
    // Logged before the method and path are checked, so refused requests show up too. Of the
    // Authorization header only its presence is kept, not its value.
    control.requests.push_back({request.target, header(request.headers, "Accept").value_or(""),
                                header(request.headers, "User-Agent").value_or(""),
                                header(request.headers, "Authorization").has_value()});
    manifest = control.manifest;
    delivery = control.delivery;
  }
  if (request.method != "GET") return plain(405, "GET only\n");
  // Matches when no further slash follows the endpoint: ".../x86_64/1.2.0" does,
  // ".../x86_64/1.2.0/x" doesn't. The version itself isn't looked at; the manifest depends on the
  // setting alone.
  if (request.path.starts_with(kEndpoint) &&
      request.path.find('/', kEndpoint.size()) == std::string::npos) {
    if (manifest == "none") return plain(204, "");
    if (manifest == "not-found") return plain(404, "no releases here\n");
    if (manifest == "not-json")
      return plain(200, "<html><body>maintenance</body></html>", "text/html");
    if (manifest == "published") {
      auto published = published_file(releases, "manifest.json");
      if (!published) return plain(404, "nothing published\n");
      return plain(200, std::move(*published), "application/json");
    }
    return plain(200, to_text(manifest_json(releases, manifest, origin)), "application/json");
  }
  if (request.path.starts_with(kReleases)) {
    const std::string file = request.path.substr(kReleases.size());
    // A release made for the test is the one it means, also under a name of those made here.
    if (auto published = published_file(releases, file)) {
      // The signature is left empty because a bundle answer uses only the bytes; signatures travel
      // in the manifest.
      return bundle_answer(LauncherBundle{file, std::move(*published), ""}, delivery);
    }
    for (const LauncherBundle* bundle : {&releases.tarball, &releases.executable}) {
      if (file == bundle->file) return bundle_answer(*bundle, delivery);
    }
  }
  return plain(404, "not found\n");
}

// The handlers keep a reference to `control`, so it must outlive the router.
void add_updater_control_routes(Router& router, UpdaterControl& control) {
  add_route(router, "GET", "/_sandbox/updater", [&control](const Request&, const Params&) {
    std::lock_guard lock(control.mutex);
    return ok(control_json(control));
  });
  add_route(router, "PUT", "/_sandbox/updater", [&control](const Request& request, const Params&) {
    auto body = read_object_body(request);
    if (!body) return body.error();
    std::lock_guard lock(control.mutex);
    // Changes are gathered in copies and stored only once both members have passed.
    // {"manifest":"none","delivery":"x"} is refused and leaves the manifest as it was; a member
    // not given keeps its current value.
    std::string manifest = control.manifest;
    std::string delivery = control.delivery;
    if (body->contains("manifest")) {
      auto name = required_string(*body, "manifest");
      if (!name) return name.error();
      if (!known(kUpdateManifests, *name)) {
        return validation_failed("manifest",
                                 "جدول مانیفست‌ها این نام را ندارد.");
      }
      manifest = *name;
    }
    if (body->contains("delivery")) {
      auto mode = required_string(*body, "delivery");
      if (!mode) return mode.error();
      if (!known(kUpdateDeliveries, *mode)) {
        return validation_failed("delivery",
                                 "این شیوه‌ی فرستادن شناخته نیست.");
      }
      delivery = *mode;
    }
    control.manifest = manifest;
    control.delivery = delivery;
    return ok(control_json(control));
  });
  add_route(router, "DELETE", "/_sandbox/updater", [&control](const Request&, const Params&) {
    std::lock_guard lock(control.mutex);
    // These two must match the initial values in UpdaterControl, or a reset would differ from a
    // fresh start.
    control.manifest = "tarball";
    control.delivery = "length";
    control.requests.clear();
    return ok(control_json(control));
  });
}

}  // namespace mavlet::sandbox
