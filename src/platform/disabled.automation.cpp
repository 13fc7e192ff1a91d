// The build for users: no automation, whatever the arguments and the environment say.

#include "platform/automation.hpp"

namespace mavlet {

bool automation_requested(const std::vector<std::string>&) {
  return false;
}

void allow_automation(WebKitWebView*, const PackageInfo&) {}

std::unique_ptr<Dialogs> scripted_dialogs() {
  return nullptr;
}

}  // namespace mavlet
