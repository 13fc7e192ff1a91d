#pragma once
// The service's two reply shapes: the success envelope {"data": ...} and the error envelope
// {"error": {"code", "message", "details"}}, with the machine codes and Persian messages that the
// handlers share. Every reply of the service goes through here.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http.hpp"

namespace mavlet::sandbox {

using nlohmann::json;

// Compact UTF-8 JSON; text that is not valid UTF-8 (echoed from a request) is replaced, never
// allowed to abort the reply.
std::string to_text(const json& value);

Response ok(json data, int status = 200);
Response api_error(int status, std::string_view code, std::string_view message,
                   json details = nullptr);

// The common refusals.
Response not_found(std::string_view message);
Response unknown_path();
Response method_not_allowed(std::string_view allow);
// 422 (or 400 for a body that is not JSON at all) with "VALIDATION_FAILED" naming the member.
Response validation_failed(std::string_view field, std::string_view message, int status = 422);
Response internal_error();
// What a transport answers for a request it could not even read (400, 413, 431, ...).
Response transport_refusal(int status);

namespace codes {
inline constexpr std::string_view validation_failed = "VALIDATION_FAILED";
inline constexpr std::string_view auth_invalid = "AUTH_INVALID";
inline constexpr std::string_view auth_refresh_failed = "AUTH_REFRESH_FAILED";
inline constexpr std::string_view mfa_invalid = "MFA_INVALID";
inline constexpr std::string_view email_taken = "EMAIL_TAKEN";
inline constexpr std::string_view entitlement_denied = "ENTITLEMENT_DENIED";
inline constexpr std::string_view forbidden = "FORBIDDEN";
inline constexpr std::string_view not_found = "NOT_FOUND";
inline constexpr std::string_view method_not_allowed = "METHOD_NOT_ALLOWED";
inline constexpr std::string_view internal = "INTERNAL";
}  // namespace codes

}  // namespace mavlet::sandbox
