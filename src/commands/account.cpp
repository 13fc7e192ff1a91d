/*
 * Turns account commands from the interface into requests to the service, and the replies into
 * JSON text or an error. Sign-in and registration share one path without a token; profile,
 * password, current user and resend go through the authenticated helpers with the stored pair;
 * sign-out builds its own request. The token pair in the secret store is the state the commands
 * share: sign-in writes it and sign-out removes it, both inside change_session. Commands with
 * arguments decode them first, so a bad argument returns before a request is sent.
 */
#include "commands/account.hpp"

#include "commands/account_records.hpp"
#include "commands/client/client.hpp"
#include "lib/json.hpp"
#include "lib/utf8.hpp"

namespace mavlet {
namespace {

// Sign-in and registration talk to the service without a token: no store read, no refresh.
template <class T>
Outcome<T> post_without_token(std::string_view path, const nlohmann::json& body,
                              std::string_view context) {
  auto client = HttpClient::build(kRequestSeconds);
  if (!client) return fail(std::move(client).error());
  HttpRequest request;
  request.method = "POST";
  request.url = api_url(path);
  request.body = HttpBody{to_json_text(body), std::string(kJsonContentType)};
  auto reply = client->send(request);
  if (!reply) return fail(std::move(reply).error());
  // The status is judged before the body is decoded as T, so a failure never surfaces as a
  // decoding error. The context names the operation in the message: a 500 with plain text and
  // "login" gives "login failed: 500 Internal Server Error".
  if (!is_success(reply->status)) return fail(map_api_error(*reply, context));
  return reply_record<T>(*reply);
}

// Stores the pair of a full sign-in, access token first, and hands back the user.
Outcome<User> finish_login(Credentials credentials, LoginData& data) {
  // All three members are optional in the record, so they are checked together before the first
  // write; an incomplete reply leaves the store as it was.
  if (!data.accessToken || !data.refreshToken || !data.user) {
    return fail(AppError::upstream("login: unexpected response shape"));
  }
  SecretStore& store = credentials.store;
  // Both writes belong to one session change, under the same locks as the removals in auth_logout,
  // so the two commands cannot interleave their halves of the pair.
  return change_session(credentials.locks, [&]() -> Outcome<User> {
    if (auto written = store.set(kAccessTokenKey, *data.accessToken); !written) {
      return fail(std::move(written).error());
    }
    if (auto written = store.set(kRefreshTokenKey, *data.refreshToken); !written) {
      return fail(std::move(written).error());
    }
    return std::move(*data.user);
  });
}

std::string trimmed(const std::string& text) {
  return std::string(trim_white_space(text));
}

CommandReply answer_user(Outcome<User> user) {
  if (!user) return user.error();
  return CommandReply::success(write_record_json(*user));
}

constexpr const char* kNull = "null";

}  // namespace

CommandReply auth_login(CommandCall& call) {
  auto args = call.args.get<LoginArgs>("args");
  if (!args) return args.error();
  // The e-mail loses its surrounding white space, but the password goes out as typed: " pw " keeps
  // both spaces.
  const nlohmann::json body = {{"email", trimmed(args->email)}, {"password", args->password}};
  auto data = post_without_token<LoginData>("/auth/login", body, "login");
  if (!data) return data.error();
  // This test must come before finish_login, which would store a pair sent along with the
  // challenge.
  if (data->mfaRequired) {
    // A second factor is asked: whatever tokens came along are not stored.
    if (!data->mfaToken) return AppError::upstream("login: mfa challenge without token");
    // to_json_text supplies the quotes and escapes around the token, so the hand-built object
    // stays valid JSON for any token text.
    return CommandReply::success(R"({"status":"mfaRequired","mfaToken":)" +
                                 to_json_text(*data->mfaToken) + "}");
  }
  auto user = finish_login(credentials_of(call.services), *data);
  if (!user) return user.error();
  return CommandReply::success(R"({"status":"authenticated","user":)" + write_record_json(*user) +
                               "}");
}

CommandReply auth_login_totp(CommandCall& call) {
  auto args = call.args.get<MfaLoginArgs>("args");
  if (!args) return args.error();
  const nlohmann::json body = {{"code", trimmed(args->code)}, {"mfaToken", args->mfaToken}};
  auto data = post_without_token<LoginData>("/auth/login/totp", body, "login totp");
  if (!data) return data.error();
  // mfaRequired is not consulted here. A reply with the pair and the user signs in even if the
  // flag is true; a second challenge without them fails in finish_login as an unexpected response
  // shape.
  return answer_user(finish_login(credentials_of(call.services), *data));
}

CommandReply auth_register(CommandCall& call) {
  auto args = call.args.get<RegisterArgs>("args");
  if (!args) return args.error();
  const nlohmann::json body = {
      {"displayName", args->displayName}, {"email", args->email}, {"password", args->password}};
  auto data = post_without_token<RegisterData>("/auth/register", body, "register");
  if (!data) return data.error();
  return CommandReply::success(write_record_json(*data));
}

CommandReply auth_current_user(CommandCall& call) {
  SecretStore& store = call.services.secrets;
  auto token = store.get(kAccessTokenKey);
  if (!token) return token.error();
  // The access token alone decides: with only a refresh token stored the answer is null and no
  // request is sent.
  if (!token->has_value()) return CommandReply::success(kNull);

  auto reply = authed_reply(credentials_of(call.services), get_request(api_url("/auth/me")),
                            read_for(FailureMapping::StatusOnly));
  if (!reply) {
    // NotAuthenticated is what remains after a refused refresh, so it means signed out. Other
    // errors, such as an unreachable service or a refresh answered 502, are passed on and not
    // reported as null.
    if (reply.error().kind() == AppError::Kind::NotAuthenticated) {
      return CommandReply::success(kNull);
    }
    return reply.error();
  }
  // A service that refuses the pair, or answers anything but success, means nobody is signed in.
  if (!is_success(reply->status)) return CommandReply::success(kNull);
  return answer_user(reply_record<User>(*reply));
}

CommandReply auth_logout(CommandCall& call) {
  SecretStore& store = call.services.secrets;
  auto token = store.get(kAccessTokenKey);
  if (!token) return token.error();
  if (token->has_value()) {
    // The request is sent directly and not through authed_reply, so a 401 here does not start a
    // token refresh just before the pair is removed.
    auto client = HttpClient::build(kRequestSeconds);
    if (!client) return client.error();
    HttpRequest request;
    request.method = "POST";
    request.url = api_url("/auth/logout");
    request.headers.push_back({"Authorization", "Bearer " + **token, /*sensitive=*/true});
    SendOptions options;
    options.body = DropUnread{};
    // The service is told when it can be; signing out locally never depends on its answer.
    (void)client->send(request, options);
  }
  // Access token first: if its removal fails, the refresh token is not touched and both remain.
  // Going through change_session also keeps a refresh still on the wire from storing a new pair
  // after the sign-out.
  auto removed = change_session(credentials_of(call.services).locks, [&]() -> Outcome<Done> {
    if (auto access = store.remove(kAccessTokenKey); !access) return access;
    return store.remove(kRefreshTokenKey);
  });
  if (!removed) return removed.error();
  return CommandReply::success(kNull);
}

CommandReply auth_change_password(CommandCall& call) {
  auto current = call.args.text("currentPassword");
  if (!current) return current.error();
  auto wanted = call.args.text("newPassword");
  if (!wanted) return wanted.error();
  const nlohmann::json body = {{"currentPassword", *current}, {"newPassword", *wanted}};
  // A success is answered with null whatever its body holds, so only a failure's body is read.
  SendOptions options;
  options.read_body_if = [](int status) { return !is_success(status); };
  auto reply = authed_reply(credentials_of(call.services),
                            json_request("POST", api_url("/auth/change-password"), body), options);
  if (!reply) return reply.error();
  if (!is_success(reply->status)) return map_api_error(*reply, "change password");
  return CommandReply::success(kNull);
}

CommandReply auth_update_profile(CommandCall& call) {
  auto name = call.args.text("displayName");
  if (!name) return name.error();
  const nlohmann::json body = {{"displayName", *name}};
  return answer_user(authed_record<User>(credentials_of(call.services),
                                         json_request("PATCH", api_url("/auth/profile"), body),
                                         "update profile", FailureMapping::ServiceError));
}

CommandReply auth_resend_verification(CommandCall& call) {
  auto data = authed_record<ResendData>(credentials_of(call.services),
                                        post_request(api_url("/auth/email/verify/resend")),
                                        "resend verification", FailureMapping::ServiceError);
  if (!data) return data.error();
  // The answer is a bare JSON boolean, not the record.
  return CommandReply::success(data->sent ? "true" : "false");
}

}  // namespace mavlet
