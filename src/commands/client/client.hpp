#pragma once
// The road of every command that acts for the signed-in user: the stored access token as bearer,
// one token refresh and one resend on status 401, and the two ways a failed reply becomes an
// AppError.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/client/endpoint.hpp"
#include "commands/client/http_client.hpp"
#include "lib/app_error.hpp"
#include "lib/fifo_mutex.hpp"
#include "lib/json_envelope.hpp"
#include "lib/secret_store.hpp"
#include "lib/services.hpp"

namespace mavlet {

// What keeps the stored pair consistent across the tasks of one program. It lives in the
// program's Services, so two runners in one process, or two tests, never share a refresh.
struct SessionLocks {
  // Only one refresh runs at a time, in arrival order; later holders find the renewed token and
  // resend with it.
  FifoMutex refresh;
  // Held while `generation` is read or bumped, and across every write of the pair that checks it.
  std::mutex pair;
  // Bumped by every full sign-in and sign-out.
  std::uint64_t generation = 0;
};

// What the bearer road acts with: the store of the signed-in user's token pair and the
// program's locks over it.
struct Credentials {
  SecretStore& store;
  SessionLocks& locks;
};

// The credentials of the program that `services` belongs to.
Credentials credentials_of(Services& services);

// One request of the bearer road; the same value is sent again after a refresh.
struct AuthedRequest {
  std::string method;
  std::string url;
  std::vector<QueryPair> query;
  std::optional<HttpBody> body;
};

AuthedRequest get_request(std::string url, std::vector<QueryPair> query = {});
AuthedRequest post_request(std::string url);  // no body
AuthedRequest json_request(std::string method, std::string url, const nlohmann::json& body);
AuthedRequest delete_request(std::string url);

// How a command turns a final reply outside 200 to 299 into its error.
enum class FailureMapping {
  ServiceError,  // map_api_error: the service's error body, else "{ctx} failed: {status}"
  StatusOnly,    // "{ctx} failed: {status}"; the body is never read
};

bool is_success(int status);

// Sends `request` with the stored access token; on 401 refreshes the pair once and sends it once
// more. Returns the final reply, whatever its status. `final_reply` says how that reply's body is
// read; the first reply of a 401 is always dropped unread.
Outcome<HttpReply> send_authed(Credentials credentials, HttpClient& client,
                               const AuthedRequest& request, const SendOptions& final_reply);

// The access token to use now, after `refused` got 401. Serialised by the program's FIFO refresh
// lock.
Outcome<std::string> refresh_tokens(Credentials credentials, const std::string& refused);

// `reply` has a status outside 200 to 299 and its body read.
AppError map_api_error(const HttpReply& reply, std::string_view context);
AppError status_only_error(int status, std::string_view context);
// The error of a final reply outside 200 to 299, by the command's mapping.
AppError failed_reply_error(const HttpReply& reply, std::string_view context,
                            FailureMapping mapping);

// The reply data of a 2xx reply (its "data" member or the whole value); Network when the body is
// not JSON.
Outcome<nlohmann::json> reply_data(const HttpReply& reply);

// The record inside the Envelope of a 2xx reply; Network when the body does not decode.
template <class T>
Outcome<T> reply_record(const HttpReply& reply) {
  auto envelope = decode_json_text<Envelope<T>>(reply.body);
  if (!envelope) return fail(AppError::network("reply: " + envelope.error().text()));
  return std::move(envelope->data);
}

// The whole road of a command whose result is the reply data: a new client with the 30-second
// limit, send_authed, then the reply data or the mapped failure.
Outcome<nlohmann::json> authed_data(Credentials credentials, const AuthedRequest& request,
                                    std::string_view context, FailureMapping mapping);

// The same for a typed record inside the success Envelope.
template <class T>
Outcome<T> authed_record(Credentials credentials, const AuthedRequest& request,
                         std::string_view context, FailureMapping mapping);

// How the final reply's body is read for a mapping: a status-only failure is never read.
SendOptions read_for(FailureMapping mapping);

// The final reply to one request of a command: a new client with the 30-second limit, then
// send_authed.
Outcome<HttpReply> authed_reply(Credentials credentials, const AuthedRequest& request,
                                const SendOptions& final_reply);

// Full sign-in and sign-out change the stored pair through this, so that a refresh still in
// flight cannot write its pair (or delete one) afterwards: sign-out would be undone, or another
// account's tokens overwritten.
template <class F>
auto change_session(SessionLocks& locks, F&& change) -> decltype(change()) {
  std::lock_guard guard(locks.pair);
  ++locks.generation;
  return change();
}

template <class T>
Outcome<T> authed_record(Credentials credentials, const AuthedRequest& request,
                         std::string_view context, FailureMapping mapping) {
  auto reply = authed_reply(credentials, request, read_for(mapping));
  if (!reply) return fail(std::move(reply).error());
  if (!is_success(reply->status)) return fail(failed_reply_error(*reply, context, mapping));
  return reply_record<T>(*reply);
}

}  // namespace mavlet
