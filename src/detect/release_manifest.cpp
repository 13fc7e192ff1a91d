#include "detect/release_manifest.hpp"

namespace mavlet {

Outcome<ReleaseManifest> fetch_release_manifest(Credentials credentials,
                                                const std::string& product_id,
                                                const std::optional<std::string>& version) {
  std::vector<QueryPair> query;
  if (version) query.push_back({"version", *version});
  const std::string path = "/downloads/" + encode_path_segment(product_id) + "/manifest";
  return authed_record<ReleaseManifest>(credentials, get_request(api_url(path), std::move(query)),
                                        "release manifest", FailureMapping::ServiceError);
}

}  // namespace mavlet
