#pragma once
// The public root certificate authorities that every TLS connection of the core is checked
// against. They are compiled in at build time, so a certificate that someone added to this
// machine's trust store (a local interception proxy, malware) is not trusted by the launcher.

#include <string_view>

namespace mavlet {

// The certificates as one PEM text, each "-----BEGIN CERTIFICATE-----" block after the other.
std::string_view root_certificates_pem();

}  // namespace mavlet
