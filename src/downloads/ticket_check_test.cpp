/*
 * Signs a sample ticket with a test key, alters the ticket or the key, and compares the outcome as
 * text, so each case pins down which check refused it and not just that one did. The cases cover
 * the signed fields, the order of the checks, malformed signatures and keys, and the key set by
 * the build. Most tests pass their own key; the last one goes through the overload that uses the
 * pinned key.
 */
#include "downloads/ticket_check.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lib/byte_text.hpp"
#include "testing/ticket_signer.hpp"

namespace mavlet {
namespace {

// Fills every field but the signature, which the signer adds. The checksum "ab12" is far shorter
// than a real digest, which is enough here because verification treats it as plain text.
Ticket unsigned_ticket() {
  Ticket ticket;
  ticket.productId = "p1";
  ticket.version = "2.0";
  ticket.url = "https://cdn.example/p1/pack.mpk";
  ticket.expiresAt = "2020-01-01T00:00:00Z";  // long past: expiry is not checked
  ticket.sizeBytes = 1234;
  ticket.checksum = {"sha256", "ab12"};
  return ticket;
}

// Turns success into "ok" and a failure into its display text, so one string comparison covers
// both.
std::string outcome(const Outcome<Done>& result) {
  return result ? "ok" : result.error().display();
}

TEST(TicketCheckTest, Message) {
  Ticket ticket = unsigned_ticket();
  ticket.expiresAt = "E";
  EXPECT_EQ(ticket_message(ticket), "p1|2.0|sha256:ab12|E");
}

struct TicketCase {
  std::string name;
  std::function<void(Ticket&)> change;  // applied after signing
  std::string expected;
};

TEST(TicketCheckTest, Verification) {
  const test::TicketSigner signer;
  // A different key under the same key id: its signature gets past the id check and must fail in
  // the Ed25519 check itself.
  const test::TicketSigner other(signer.key_id());
  const Ticket good = signer.signed_ticket(unsigned_ticket());
  const std::string other_signature = other.sign(ticket_message(good));
  const std::string bad = "integrity error: manifest signature verification failed";

  // Each change is made after signing. Fields outside the signed message may change freely, while
  // a change to a signed one, even in letter case, must break the signature.
  const std::vector<TicketCase> cases = {
      {"valid", [](Ticket&) {}, "ok"},
      {"url is not signed", [](Ticket& t) { t.url = "https://elsewhere/x"; }, "ok"},
      {"size is not signed", [](Ticket& t) { t.sizeBytes = 1; }, "ok"},
      {"checksum algo in upper case", [](Ticket& t) { t.checksum.algo = "SHA256"; },
       "integrity error: unsupported checksum algo SHA256"},
      {"signature algo", [](Ticket& t) { t.signature.algo = "Ed25519"; },
       "integrity error: unsupported signature algo Ed25519"},
      {"key id one shorter", [](Ticket& t) { t.signature.keyId.pop_back(); },
       "integrity error: unknown signing key test-key-00"},
      {"key id one longer, checked before the encoding",
       [](Ticket& t) {
         // Both the key id and the signature are wrong here; the expected key id error proves
         // which check comes first.
         t.signature.keyId += "x";
         t.signature.value = "!";
       },
       "integrity error: unknown signing key test-key-001x"},
      {"key id in another case", [](Ticket& t) { t.signature.keyId = "TEST-KEY-001"; },
       "integrity error: unknown signing key TEST-KEY-001"},
      {"padding missing", [](Ticket& t) { t.signature.value.resize(86); },
       "integrity error: bad signature encoding"},
      {"line break", [](Ticket& t) { t.signature.value.insert(40, "\n"); },
       "integrity error: bad signature encoding"},
      {"63 bytes", [](Ticket& t) { t.signature.value = encode_base64(std::string(63, 'a')); },
       "integrity error: bad signature length"},
      {"65 bytes", [](Ticket& t) { t.signature.value = encode_base64(std::string(65, 'a')); },
       "integrity error: bad signature length"},
      {"version changed", [](Ticket& t) { t.version = "2.1"; }, bad},
      {"expiry changed", [](Ticket& t) { t.expiresAt.back() = 'X'; }, bad},
      {"checksum changed", [](Ticket& t) { t.checksum.value = "ab13"; }, bad},
      {"checksum in another case", [](Ticket& t) { t.checksum.value = "AB12"; }, bad},
      {"product changed", [](Ticket& t) { t.productId = "p2"; }, bad},
      {"another key", [&](Ticket& t) { t.signature.value = other_signature; }, bad},
  };
  for (const TicketCase& c : cases) {
    // Each case starts from a fresh copy, so changes don't add up.
    Ticket ticket = good;
    c.change(ticket);
    EXPECT_EQ(outcome(verify_ticket_signature(ticket, signer.key())), c.expected) << c.name;
  }
}

TEST(TicketCheckTest, SignatureWithSAboveTheGroupOrderIsRefused) {
  const test::TicketSigner signer;
  Ticket ticket = signer.signed_ticket(unsigned_ticket());
  // S + L verifies the same equation, but RFC 8032 asks for S below L.
  std::string raw = *decode_base64(ticket.signature.value);
  // The group order L as 32 little-endian bytes, the same byte order that S has in the signature.
  const unsigned char order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                   0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                   0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  // Adds L to S, the second half of the 64 signature bytes, from the lowest byte up. For example,
  // 0x20 + 0xed = 0x10d stores 0x0d and carries 1. S starts below L and 2L is under 2^254, so the
  // sum fits in 32 bytes and no carry is left at the end.
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    const unsigned sum = static_cast<unsigned char>(raw[32 + i]) + order[i] + carry;
    raw[32 + i] = static_cast<char>(sum & 0xFF);
    carry = sum >> 8;
  }
  ticket.signature.value = encode_base64(raw);
  EXPECT_EQ(outcome(verify_ticket_signature(ticket, signer.key())),
            "integrity error: manifest signature verification failed");
}

TEST(TicketCheckTest, MalformedPinnedKey) {
  const test::TicketSigner signer;
  const Ticket ticket = signer.signed_ticket(unsigned_ticket());
  const std::string id = signer.key_id();
  // y = 2 has no x on the curve: (y^2 - 1) / (d y^2 + 1) is not a square modulo p.
  const std::string not_a_point = "02" + std::string(62, '0');
  // y = p is not below p.
  const std::string not_reduced =
      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f";
  // The first key is not hexadecimal, and the next two decode to 31 and 33 bytes. The others have
  // the right length but are not accepted as points, which gives the same message as bad
  // hexadecimal.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zz" + signer.public_hex().substr(2), "integrity error: bad pinned key"},
      {signer.public_hex().substr(2), "integrity error: bad pinned key length"},
      {signer.public_hex() + "00", "integrity error: bad pinned key length"},
      {not_a_point, "integrity error: bad pinned key"},
      {not_reduced, "integrity error: bad pinned key"},
      // x = 0 with the sign bit set (y = 1 is the neutral point).
      {"01" + std::string(60, '0') + "80", "integrity error: bad pinned key"},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(outcome(verify_ticket_signature(ticket, {key, id})), expected) << key;
  }
  // The neutral point itself decodes, so the signature check decides.
  EXPECT_EQ(outcome(verify_ticket_signature(ticket, {"01" + std::string(62, '0'), id})),
            "integrity error: manifest signature verification failed");
  // Key digits are accepted in either case, unlike the key id, which must match exactly. The cast
  // to unsigned char is needed because toupper is undefined for negative values other than EOF.
  const std::string upper = [&] {
    std::string text = signer.public_hex();
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }();
  EXPECT_EQ(outcome(verify_ticket_signature(ticket, {upper, id})), "ok");
}

TEST(TicketCheckTest, PinnedKeyIsTheBuildSetting) {
  const TicketKey key = pinned_ticket_key();
  // 64 digits are the 32 key bytes in hexadecimal; a build setting of another length fails here.
  EXPECT_EQ(key.public_key_hex.size(), 64u);
  EXPECT_EQ(key.key_id.size(), 12u);
  // A ticket of any other key fails against it.
  const test::TicketSigner signer(std::string(key.key_id));
  // The signer borrows the pinned key id, so the ticket passes the id check and is refused for its
  // signature. With another id the error would be "unknown signing key".
  EXPECT_EQ(outcome(verify_ticket_signature(signer.signed_ticket(unsigned_ticket()))),
            "integrity error: manifest signature verification failed");
}

}  // namespace
}  // namespace mavlet
