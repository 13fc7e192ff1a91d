#include "commands/client/root_certificates.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <set>
#include <string>

namespace mavlet {
namespace {

// Every block of the embedded text is a certificate OpenSSL reads, each a CA that signs itself,
// and the well-known roots of the big public CAs are among them.
TEST(RootCertificatesTest, EmbeddedSetIsReadableAndPublic) {
  const std::string_view pem = root_certificates_pem();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  ASSERT_TRUE(bio);
  std::set<std::string> names;
  std::size_t count = 0;
  while (X509* raw = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    std::unique_ptr<X509, decltype(&X509_free)> cert(raw, &X509_free);
    ++count;
    EXPECT_EQ(X509_check_ca(cert.get()), 1);
    EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(cert.get()), X509_get_issuer_name(cert.get())),
              0);
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert.get()), NID_commonName, name, sizeof name);
    names.insert(name);
  }
  std::size_t blocks = 0;
  for (std::size_t at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(count, blocks);
  EXPECT_GT(count, 100u);
  EXPECT_TRUE(names.contains("ISRG Root X1"));
  EXPECT_TRUE(names.contains("DigiCert Global Root G2"));
}

}  // namespace
}  // namespace mavlet
