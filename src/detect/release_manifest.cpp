#include "detect/release_manifest.hpp"

#include "commands/client/client.hpp"

namespace mavlet {

Outcome<ReleaseManifest> fetch_release_manifest(SecretStore& store, const std::string& product_id,
                                                const std::optional<std::string>& version) {
  std::vector<QueryPair> query;
  if (version) query.push_back({"version", *version});
  const std::string path = "/downloads/" + encode_path_segment(product_id) + "/manifest";
  return authed_record<ReleaseManifest>(store, get_request(api_url(path), std::move(query)),
                                        "release manifest", FailureMapping::ServiceError);
}

}  // namespace mavlet
