#pragma once
// The Ed25519 key with which this service signs download tickets. It is the TEST key: its public
// half is the default of the launcher's build setting MAVLET_TICKET_PUBKEY, and its private half
// below is test data of the local service only, never a key that any real pack is signed with.
// A second key, made fresh at every start, signs tickets when a test asks for "another key".

#include <memory>
#include <string>
#include <string_view>

namespace mavlet::sandbox {

inline constexpr std::string_view kTicketKeyId = "local-test-1";
inline constexpr std::string_view kTicketPublicKeyHex =
    "884d9ee8e8137c9fe5b16c0cc3ceefa300e0cb0153ead8d096c45cc48b63393c";

class TicketKeys {
 public:
  TicketKeys();
  ~TicketKeys();
  TicketKeys(const TicketKeys&) = delete;
  TicketKeys& operator=(const TicketKeys&) = delete;

  // The 64-byte signature of `message` in standard Base64, by the service's key or the other.
  std::string sign(std::string_view message) const;
  std::string sign_with_other_key(std::string_view message) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
};

}  // namespace mavlet::sandbox
