/*
 * Stands in for a release server: it answers HTTPS requests from two stored replies and points the
 * updater at itself through environment variables. The constructor lays out an install folder and
 * installs the handler; the `offer` calls then replace the stored replies, so a test makes its
 * offer before the updater asks. The signature travels in the manifest, not beside the bundle, so
 * both replies must be set from the same bytes to match.
 */
#include "testing/update_service.hpp"

#include <fstream>

#include "commands/client/endpoint.hpp"
#include "testing/update_bundle.hpp"

namespace mavlet::test {

namespace fs = std::filesystem;

UpdateService::UpdateService() {
  std::ofstream(dir / "authority.pem") << certificates.authority_pem;
  env.set("SSL_CERT_FILE", (dir / "authority.pem").string());
  env.clear("SSL_CERT_DIR");
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    env.clear(proxy);
  }
  env.set(kCoreUrlVariable, server.origin());
  fs::create_directories(dir / "root/app");
  old_launcher = file_bytes(standin_launcher());
  new_launcher = standin_with_version(old_launcher, "1.3.0");
  dir.write("root/app/mavlet-launcher", old_launcher);
  fs::permissions(executable(), fs::perms(0755));
  // The lambda reads the replies through `this` at request time, so later offers take effect and
  // the object must stay where it was built.
  server.set_handler([this](const RecordedRequest& request) {
    if (request.target == kUpdateManifestPath) return manifest_reply;
    if (request.target == "/bundle") return bundle_reply;
    return ScriptedReply::text(404, "");
  });
}

fs::path UpdateService::executable() const {
  return dir / "root/app/mavlet-launcher";
}

void UpdateService::make_release_folder() const {
  dir.write("root/app/ir.mavlet.launcher.desktop", "[Desktop Entry]\nName=old\n");
  fs::create_directories(dir / "root/app/icons");
  dir.write("root/app/icons/old.png", "old picture");
}

void UpdateService::offer(std::string bundle_bytes, std::string signature) {
  bundle_reply = ScriptedReply::text(200, bundle_bytes);
  bundle_reply.part_size = 16 * 1024;
  // Moved only after the reply was built from it, as a moved-from string has no certain contents.
  bundle = std::move(bundle_bytes);
  offer_manifest(nlohmann::json{
      {"version", "1.3.0"},
      {"notes", "new"},
      {"platforms",
       {{"linux-x86_64", {{"url", server.url("/bundle")}, {"signature", signature}}}}}});
}

void UpdateService::offer(std::string bundle_bytes) {
  // Signed before the move: as two arguments of one call, their order would be unspecified.
  const std::string signature = sign(bundle_bytes);
  offer(std::move(bundle_bytes), signature);
}

void UpdateService::offer_manifest(const nlohmann::json& manifest) {
  manifest_reply = ScriptedReply::text(200, manifest.dump());
}

std::string UpdateService::sign(std::string_view bytes, bool legacy) {
  return base64_text(minisign_sign(update_key_folder() / "minisign.key", bytes,
                                   "timestamp:1 file:bundle", legacy));
}

std::string UpdateService::key_setting() {
  return base64_text(file_bytes(update_key_folder() / "minisign.pub"));
}

}  // namespace mavlet::test
