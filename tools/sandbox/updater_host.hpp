#pragma once
// The launcher updater of the local service: HTTPS on a loopback port of its own, with a
// certificate of a throw-away authority made at its start (the launcher's updater trusts the
// system's store, so a test hands it the authority through SSL_CERT_FILE). One request per
// connection; bodies go out as the test asked (launcher_updates.hpp), cut short included.

#include <cstdint>
#include <memory>
#include <string>

#include "launcher_updates.hpp"
#include "lib/result.hpp"
#include "listener.hpp"

struct ssl_ctx_st;

namespace mavlet::sandbox {

class UpdaterHost {
 public:
  static Result<std::unique_ptr<UpdaterHost>, std::string> start(
      std::shared_ptr<const LauncherReleases> releases, UpdaterControl& control);
  ~UpdaterHost();
  UpdaterHost(const UpdaterHost&) = delete;
  UpdaterHost& operator=(const UpdaterHost&) = delete;

  // "https://127.0.0.1:PORT"
  std::string origin() const;
  // The PEM of the authority that signed the host's certificate.
  const std::string& authority_pem() const { return authority_pem_; }
  void stop();

 private:
  UpdaterHost(std::shared_ptr<const LauncherReleases> releases, UpdaterControl& control);
  void serve(int fd);

  std::shared_ptr<const LauncherReleases> releases_;
  UpdaterControl& control_;
  std::string authority_pem_;
  ssl_ctx_st* tls_ = nullptr;
  std::unique_ptr<Listener> listener_;
};

}  // namespace mavlet::sandbox
