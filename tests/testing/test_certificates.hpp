#pragma once
// A throw-away certificate authority and a server certificate it signed, made fresh by the test
// that needs TLS, so no key or certificate is ever kept in the repository.

#include <string>

struct ssl_ctx_st;

namespace mavlet::test {

struct TestCertificates {
  // The authority's certificate, PEM.
  std::string authority_pem;
  // The server's certificate (for 127.0.0.1 and localhost, valid for a day) and its key, PEM.
  std::string server_pem;
  std::string server_key_pem;
};

// Throws std::runtime_error when OpenSSL fails.
TestCertificates make_test_certificates();

// A TLS server context that presents the certificate with its key (PEM); the caller frees it with
// SSL_CTX_free. Throws std::runtime_error when they cannot be used.
ssl_ctx_st* server_tls_context(const std::string& certificate_pem, const std::string& key_pem);

}  // namespace mavlet::test
