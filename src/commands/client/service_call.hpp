#pragma once
// The last step of every command whose result is the reply data of one authenticated request.

#include <string_view>

#include "commands/client/client.hpp"
#include "lib/command.hpp"

namespace mavlet {

// Sends `request` on the bearer road and answers with the reply data (re-encoded, keys sorted) or
// the failure mapped by `mapping` with `context`.
inline CommandReply service_call(CommandCall& call, const AuthedRequest& request,
                                 std::string_view context,
                                 FailureMapping mapping = FailureMapping::ServiceError) {
  auto data = authed_data(credentials_of(call.services), request, context, mapping);
  if (!data) return data.error();
  return CommandReply::success(to_json_text(*data));
}

}  // namespace mavlet
