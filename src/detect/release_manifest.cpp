/*
 * Builds one authorised GET for a product's manifest and sorts the reply into a decoded record or
 * an error, testing the status before the size and the size before the JSON.
 */
#include "detect/release_manifest.hpp"

namespace mavlet {

Outcome<ReleaseManifest> fetch_release_manifest(Credentials credentials,
                                                const std::string& product_id,
                                                const std::optional<std::string>& version) {
  std::vector<QueryPair> query;
  if (version) query.push_back({"version", *version});
  const std::string path = "/downloads/" + encode_path_segment(product_id) + "/manifest";
  auto reply = authed_reply(credentials, get_request(api_url(path), std::move(query)),
                            SendOptions{ReadAtMost{kReleaseManifestCap}});
  if (!reply) return fail(std::move(reply).error());
  if (!is_success(reply->status)) return fail(map_api_error(*reply, "release manifest"));
  // The message gives the cap in whole MiB, 1048576 / 1048576 = 1; a cap below one MiB would print
  // as 0.
  if (reply->over_cap) {
    return fail(AppError::upstream("release manifest larger than " +
                                   std::to_string(kReleaseManifestCap / (1024 * 1024)) + " MiB"));
  }
  return reply_record<ReleaseManifest>(*reply);
}

}  // namespace mavlet
