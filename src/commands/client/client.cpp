/*
 * Sends requests with the stored access token and renews the token pair when the service answers
 * 401. authed_data is the full path: authed_reply builds a client, send_authed sends and if needed
 * calls refresh_tokens and sends again, then the reply becomes data or a mapped error. The secret
 * store is shared by concurrent calls, so SessionLocks orders them: refresh admits one renewal at
 * a time, and pair guards the generation and the writes made here. Where both locks are held,
 * refresh is taken first.
 */
#include "commands/client/client.hpp"

#include <cstdint>

#include "lib/json.hpp"

namespace mavlet {
namespace {

// Both tokens are required, so a renewal reply lacking either one fails to decode and the stored
// pair is left as it was.
struct RefreshData {
  std::string accessToken;
  std::string refreshToken;
};

HttpHeader bearer(const std::string& token) {
  return {"Authorization", "Bearer " + token, /*sensitive=*/true};
}

// Copies out of the request instead of moving, because send_authed builds the same request a
// second time with the renewed token.
HttpRequest build(const AuthedRequest& request, const std::string& token) {
  HttpRequest http;
  http.method = request.method;
  http.url = request.url;
  http.query = request.query;
  http.body = request.body;
  http.headers.push_back(bearer(token));
  return http;
}

// Writes or deletes the pair for a refresh, unless a sign-in or sign-out came in between.
template <class F>
Outcome<Done> change_pair_if_current(SessionLocks& locks, std::uint64_t seen_generation,
                                     F&& change) {
  // Held through both the check and the change, so no other holder of this lock can move the
  // generation between them.
  std::lock_guard guard(locks.pair);
  if (locks.generation != seen_generation) return fail(AppError::not_authenticated());
  return change();
}

}  // namespace

template <>
struct JsonRecord<RefreshData> {
  static constexpr std::string_view name = "RefreshData";
  static constexpr auto fields =
      std::make_tuple(required("accessToken", &RefreshData::accessToken),
                      required("refreshToken", &RefreshData::refreshToken));
};

Credentials credentials_of(Services& services) {
  return {services.secrets, services.states->get<SessionLocks>()};
}

AuthedRequest get_request(std::string url, std::vector<QueryPair> query) {
  return {"GET", std::move(url), std::move(query), std::nullopt};
}

AuthedRequest post_request(std::string url) {
  return {"POST", std::move(url), {}, std::nullopt};
}

AuthedRequest json_request(std::string method, std::string url, const nlohmann::json& body) {
  return {std::move(method),
          std::move(url),
          {},
          HttpBody{to_json_text(body), std::string(kJsonContentType)}};
}

AuthedRequest delete_request(std::string url) {
  return {"DELETE", std::move(url), {}, std::nullopt};
}

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

Outcome<HttpReply> send_authed(Credentials credentials, HttpClient& client,
                               const AuthedRequest& request, const SendOptions& final_reply) {
  auto token = credentials.store.get(kAccessTokenKey);
  if (!token) return fail(std::move(token).error());
  if (!token->has_value()) return fail(AppError::not_authenticated());
  // Kept for the resend path: refresh_tokens compares it with the stored token to see whether
  // another call has already renewed the pair.
  const std::string sent = std::move(**token);

  // A 401 is dropped unread: only its status matters, the resend's reply is the one to read.
  SendOptions first = final_reply;
  first.read_body_if = [&final_reply](int status) {
    // An unset read_body_if in final_reply means no further limit, so the body is read for any
    // status but 401.
    return status != 401 && (!final_reply.read_body_if || final_reply.read_body_if(status));
  };
  auto reply = client.send(build(request, sent), first);
  if (!reply || reply->status != 401) return reply;

  auto renewed = refresh_tokens(credentials, sent);
  if (!renewed) return fail(std::move(renewed).error());
  // This reply is returned whatever its status. A second 401 starts no further renewal, which
  // bounds the work to two sends and one refresh.
  return client.send(build(request, *renewed), final_reply);
}

Outcome<std::string> refresh_tokens(Credentials credentials, const std::string& refused) {
  SecretStore& store = credentials.store;
  SessionLocks& locks = credentials.locks;
  // Two calls refused with a1 queue here. The first renews and stores a2; the second then finds a2
  // in place of a1 and returns it without sending its refresh token.
  std::lock_guard hold(locks.refresh);
  std::uint64_t seen_generation;
  {
    std::lock_guard guard(locks.pair);
    // Taken before the tokens are read, so a change of generation at any later point makes the
    // write or delete below fail as not authenticated. The pair lock is released at once and is
    // not held during the network call.
    seen_generation = locks.generation;
  }

  auto access = store.get(kAccessTokenKey);
  if (!access) return fail(std::move(access).error());
  if (access->has_value() && **access != refused) return std::move(**access);

  auto refresh = store.get(kRefreshTokenKey);
  if (!refresh) return fail(std::move(refresh).error());
  if (!refresh->has_value()) return fail(AppError::not_authenticated());

  auto client = HttpClient::build(kRequestSeconds);
  if (!client) return fail(std::move(client).error());
  HttpRequest request;
  request.method = "POST";
  request.url = base_url() + "/api/v1/auth/refresh";
  request.body =
      HttpBody{to_json_text({{"refreshToken", **refresh}}), std::string(kJsonContentType)};
  SendOptions options;
  options.read_body_if = is_success;
  auto reply = client->send(request, options);
  if (!reply) return fail(std::move(reply).error());

  // Only these two statuses end the session by deleting the pair. Another failure, such as 500,
  // leaves both tokens stored, so a later call can try the renewal again.
  if (reply->status == 401 || reply->status == 403) {
    auto deleted = change_pair_if_current(locks, seen_generation, [&]() -> Outcome<Done> {
      if (auto removed = store.remove(kAccessTokenKey); !removed) return removed;
      return store.remove(kRefreshTokenKey);
    });
    if (!deleted) return fail(std::move(deleted).error());
    return fail(AppError::not_authenticated());
  }
  if (!is_success(reply->status)) {
    return fail(AppError::upstream("token refresh failed: " + status_text(reply->status)));
  }
  auto data = reply_record<RefreshData>(*reply);
  if (!data) return fail(std::move(data).error());
  auto stored = change_pair_if_current(locks, seen_generation, [&]() -> Outcome<Done> {
    if (auto written = store.set(kAccessTokenKey, data->accessToken); !written) return written;
    return store.set(kRefreshTokenKey, data->refreshToken);
  });
  if (!stored) return fail(std::move(stored).error());
  // Reached only after both tokens were written, so the caller does not resend with a token the
  // store failed to keep.
  return std::move(data->accessToken);
}

AppError map_api_error(const HttpReply& reply, std::string_view context) {
  // A body that was dropped or went over the cap is not decoded. It falls through to the status
  // text, as does a body that is no error envelope.
  if (!reply.dropped && !reply.over_cap) {
    if (auto body = decode_json_text<ErrEnvelope>(reply.body)) {
      return AppError::api(std::move(body->error.code), std::move(body->error.message));
    }
  }
  return status_only_error(reply.status, context);
}

AppError status_only_error(int status, std::string_view context) {
  return AppError::upstream(std::string(context) + " failed: " + status_text(status));
}

AppError failed_reply_error(const HttpReply& reply, std::string_view context,
                            FailureMapping mapping) {
  return mapping == FailureMapping::ServiceError ? map_api_error(reply, context)
                                                 : status_only_error(reply.status, context);
}

Outcome<nlohmann::json> reply_data(const HttpReply& reply) {
  auto value = parse_json(reply.body);
  // An empty body fails here too, so a 204 gives a network error despite its success status.
  if (!value) return fail(AppError::network("reply: " + value.error().text()));
  return unwrap_data(std::move(value).value());
}

SendOptions read_for(FailureMapping mapping) {
  SendOptions options;
  // Without a filter, as for ServiceError, failed replies are read as well, which map_api_error
  // needs to find the envelope.
  if (mapping == FailureMapping::StatusOnly) options.read_body_if = is_success;
  return options;
}

Outcome<HttpReply> authed_reply(Credentials credentials, const AuthedRequest& request,
                                const SendOptions& final_reply) {
  auto client = HttpClient::build(kRequestSeconds);
  if (!client) return fail(std::move(client).error());
  return send_authed(credentials, *client, request, final_reply);
}

Outcome<nlohmann::json> authed_data(Credentials credentials, const AuthedRequest& request,
                                    std::string_view context, FailureMapping mapping) {
  auto reply = authed_reply(credentials, request, read_for(mapping));
  if (!reply) return fail(std::move(reply).error());
  if (!is_success(reply->status)) return fail(failed_reply_error(*reply, context, mapping));
  return reply_data(*reply);
}

}  // namespace mavlet
