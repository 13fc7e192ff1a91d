#pragma once
// The update service of the self-update tests: HTTPS with a certificate of the test's own
// authority (the updater trusts it through SSL_CERT_FILE), the manifest at the launcher's update
// endpoint and the bundle at /bundle, and an install folder holding the stand-in launcher of
// version 1.2.0. While it lives, the updater is pointed at it (MAVLET_CORE_URL, SSL_CERT_FILE, no
// proxy).

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "testing/scoped_env.hpp"
#include "testing/script_server.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_certificates.hpp"

namespace mavlet::test {

inline constexpr const char* kUpdateManifestPath = "/api/v1/launcher/update/linux/x86_64/1.2.0";

class UpdateService {
 public:
  UpdateService();

  // root/app/mavlet-launcher in the test's folder.
  std::filesystem::path executable() const;
  // Turns root/app into a release folder: the desktop entry and an icon beside the launcher.
  void make_release_folder() const;

  // Offers version 1.3.0 with `bundle` (signed with the test key, unless `signature` is given:
  // the Base64 of a signature file) for linux-x86_64, in parts of 16 KiB.
  void offer(std::string bundle);
  void offer(std::string bundle, std::string signature);
  void offer_manifest(const nlohmann::json& manifest);

  // The Base64 of a minisign signature of `bytes` by the test key.
  static std::string sign(std::string_view bytes, bool legacy = false);
  // The test key as the build setting holds it.
  static std::string key_setting();

  TempDir dir;
  TestCertificates certificates = make_test_certificates();
  ScriptServer server{ServerTls{certificates.server_pem, certificates.server_key_pem}};
  ScopedEnv env;
  std::string old_launcher;  // the stand-in of version 1.2.0, installed
  std::string new_launcher;  // the same reporting 1.3.0
  std::string bundle;        // what `offer` serves
  // What the endpoint and /bundle answer; change them before the request is made.
  ScriptedReply manifest_reply = ScriptedReply::text(204, "");
  ScriptedReply bundle_reply = ScriptedReply::text(404, "");
};

}  // namespace mavlet::test
