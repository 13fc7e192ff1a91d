#pragma once
// Helpers of the local service's tests: requests straight into `handle`, no sockets.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "auth.hpp"
#include "service.hpp"

namespace mavlet::sandbox::testing {

using nlohmann::json;

inline json body_of(const Response& response) {
  return json::parse(response.body, nullptr, false);
}

// The reply of one request; `body` goes out as application/json unless it is null.
inline Response call(Sandbox& sandbox, const std::string& method, const std::string& target,
                     const json& body = nullptr, const std::string& token = "") {
  Pairs headers = {{"Host", "127.0.0.1"}};
  std::string text;
  if (!body.is_null()) {
    headers.emplace_back("Content-Type", "application/json");
    text = body.dump();
  }
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return handle(sandbox, make_request(method, target, std::move(headers), std::move(text)));
}

inline std::unique_ptr<Sandbox> new_sandbox(long long token_ttl = 900) {
  Options options;
  options.token_ttl = token_ttl;
  return make_sandbox(options);
}

// The `data` of a sign-in with the password that every demo account shares.
inline json sign_in(Sandbox& sandbox, const std::string& email) {
  Response response =
      call(sandbox, "POST", "/api/v1/auth/login", {{"email", email}, {"password", kDemoPassword}});
  EXPECT_EQ(response.status, 200) << response.body;
  return body_of(response)["data"];
}

inline std::string access_token(Sandbox& sandbox, const std::string& email = kDemoEmail) {
  return sign_in(sandbox, email).value("accessToken", "");
}

// The `data` of an authenticated GET that must succeed.
inline json get_data(Sandbox& sandbox, const std::string& target, const std::string& token) {
  Response response = call(sandbox, "GET", target, nullptr, token);
  EXPECT_EQ(response.status, 200) << target << ": " << response.body;
  return body_of(response)["data"];
}

// The error envelope's code, or "" when the body is no error envelope.
inline std::string error_code(const Response& response) {
  json body = body_of(response);
  if (!body.is_object() || !body.contains("error") || !body["error"].is_object()) return "";
  const json& error = body["error"];
  if (!error.contains("code") || !error["code"].is_string()) return "";
  if (!error.contains("message") || !error["message"].is_string()) return "";
  return error["code"].get<std::string>();
}

inline std::string error_message(const Response& response) {
  return body_of(response)["error"].value("message", "");
}

// True when the text holds a letter of the Arabic block, as every Persian message does.
inline bool is_persian(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xD8 || c == 0xD9 || c == 0xDA || c == 0xDB) return true;
  }
  return false;
}

}  // namespace mavlet::sandbox::testing
