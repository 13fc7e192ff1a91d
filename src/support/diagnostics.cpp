#include "support/diagnostics.hpp"

#include "lib/build_arch.hpp"

namespace mavlet {

CommandReply api_support_diagnostics(CommandCall& call) {
  // Support staff read this inside a ticket; any arguments sent with the call are ignored.
  nlohmann::json diagnostics = nlohmann::json::object();
  diagnostics["launcherVersion"] = MAVLET_VERSION;
  diagnostics["os"] = "linux";
  diagnostics["arch"] = kBuildArch;
  const auto& version = call.services.webview_version;
  diagnostics["webviewVersion"] = version ? version() : std::string();
  return CommandReply::success(to_json_text(diagnostics));
}

}  // namespace mavlet
