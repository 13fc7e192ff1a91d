// mavlet-pinned-update-key BUNDLE SIGNATURE_FILE: checks BUNDLE as the launcher's updater does,
// against the update key pinned into this build; exit code 0 when it verifies, 1 (with the
// reason on standard error) when it does not. A build for users' test builds this alone, where
// building the whole launcher would take minutes, to see which bundles such a build accepts.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/byte_text.hpp"
#include "updater/minisign.hpp"
#include "updater/update_settings.hpp"

namespace {

bool read_file(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BUNDLE SIGNATURE_FILE\n", argv[0]);
    return 2;
  }
  std::string bundle;
  std::string signature;
  if (!read_file(argv[1], bundle) || !read_file(argv[2], signature)) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  // The manifest carries the signature file as Base64, and so does the key setting.
  const auto verified = mavlet::verify_bundle_signature(mavlet::pinned_update_key(),
                                                        mavlet::encode_base64(signature), bundle);
  if (!verified) {
    std::fprintf(stderr, "%s\n", verified.error().c_str());
    return 1;
  }
  return 0;
}
