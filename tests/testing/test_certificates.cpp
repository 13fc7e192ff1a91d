/*
 * Makes a two-level certificate chain in memory with OpenSSL and loads the lower half of it into a
 * TLS server context. The authority signs itself and then the server's certificate, and the
 * results leave as PEM text, so callers hold no OpenSSL object until they ask for a context. The
 * context presents the server's certificate alone, so a client has to be given the authority's
 * certificate to accept it.
 */
#include "testing/test_certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace mavlet::test {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

// The value is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// critical. There is no configuration database, so the value must be complete in itself. The
// context names both certificates because key identifiers are computed or copied from them.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "extension");
  check(X509_add_ext(cert, extension, -1) == 1, "adding an extension");
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

// The result has no issuer, extensions or signature yet; the caller adds them, the signature last.
Certificate new_certificate(EVP_PKEY* key, const char* common_name, long serial) {
  Certificate cert(X509_new(), &X509_free);
  check(cert != nullptr, "certificate");
  // The field counts from 0, so 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago, so that a clock slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  // This name belongs to the certificate: the entry is added in place and the name is not freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

std::string certificate_pem(X509* cert) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "writing a certificate");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // data points into the BIO and has no closing NUL, so the text is copied by its size before the
  // BIO goes.
  return std::string(data, static_cast<std::size_t>(size));
}

std::string key_pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  // With neither cipher nor passphrase the key is written unencrypted.
  check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "writing a key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TestCertificates make_test_certificates() {
  const Key authority_key = new_key();
  const Certificate authority = new_certificate(authority_key.get(), "Mavlet Test Authority", 1);
  X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get()));
  add_extension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must be in place before the server's extensions are made: "keyid:always" copies this
  // identifier from the authority and fails without it.
  add_extension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
  // The signature covers names and extensions, so it comes after them. X509_sign returns the
  // signature's size, hence the test for more than 0.
  check(X509_sign(authority.get(), authority_key.get(), EVP_sha256()) > 0, "signing the authority");

  const Key server_key = new_key();
  const Certificate server = new_certificate(server_key.get(), "localhost", 2);
  X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get()));
  add_extension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(server.get(), authority.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  add_extension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
  add_extension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
  check(X509_sign(server.get(), authority_key.get(), EVP_sha256()) > 0, "signing the server");

  return {certificate_pem(authority.get()), certificate_pem(server.get()),
          key_pem(server_key.get())};
}

ssl_ctx_st* server_tls_context(const std::string& certificate_pem, const std::string& key_pem) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  std::unique_ptr<BIO, decltype(&BIO_free)> cert_bio(
      BIO_new_mem_buf(certificate_pem.data(), static_cast<int>(certificate_pem.size())), &BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> key_bio(
      BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())), &BIO_free);
  X509* cert = PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr);
  // The certificate goes in first, so that loading the key also checks that the two belong
  // together.
  const bool usable = context != nullptr && cert != nullptr && key != nullptr &&
                      SSL_CTX_use_certificate(context, cert) == 1 &&
                      SSL_CTX_use_PrivateKey(context, key) == 1;
  // The context holds its own references by now, and both calls accept null, so this fits success
  // and failure alike.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!usable) {
    SSL_CTX_free(context);
    throw std::runtime_error("unusable TLS certificate");
  }
  return context;
}

}  // namespace mavlet::test
