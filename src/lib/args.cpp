/*
 * Looks up one argument and words the failures, leaving type conversion to the templates in the
 * header.
 */
#include "lib/args.hpp"

namespace mavlet {

std::optional<ArgError> Args::find(std::string_view key, bool optional,
                                   const nlohmann::json*& value) const {
  value = nullptr;
  const std::string command(command_);
  const std::string name(key);
  // Tested before `optional`, so a byte payload fails even an optional argument.
  if (object_ == nullptr) {
    return error(key, "command " + command + " expected a value for key " + name +
                          " but the IPC call used a bytes payload");
  }
  if (object_->is_object()) {
    auto it = object_->find(name);
    if (it != object_->end()) {
      // Points into the caller's object, which must outlive the use of `value`.
      value = &*it;
      return std::nullopt;
    }
  }
  // Arguments that are not a JSON object also end here, as a missing key.
  if (optional) return std::nullopt;
  return error(key, "command " + command + " missing required key " + name);
}

ArgError Args::error(std::string_view key, const std::string& detail) const {
  return {"invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
          "`: " + detail};
}

}  // namespace mavlet
