/*
 * Decides whether 32 bytes encode a curve point and verifies Ed25519 signatures. The point check
 * does the field arithmetic itself with OpenSSL big numbers, while the verification is left to
 * OpenSSL's EVP interface. The two are independent: verifying does not run the point check first.
 * Both answer a plain bool, so an allocation or library failure also reads as false.
 */
#include "lib/ed25519.hpp"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <memory>

namespace mavlet {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// BN_dec2bn allocates the number because it is given a null pointer; the result owns it. Null on
// failure, which the caller checks together with its other allocations.
Bn bn_from_decimal(const char* text) {
  BIGNUM* bn = nullptr;
  if (BN_dec2bn(&bn, text) == 0) return nullptr;
  return Bn(bn);
}

}  // namespace

bool is_ed25519_public_key(std::string_view key) {
  if (key.size() != kKeyBytes) return false;
  unsigned char bytes[kKeyBytes];
  for (std::size_t i = 0; i < kKeyBytes; ++i) bytes[i] = static_cast<unsigned char>(key[i]);
  // The top bit of the last byte is the sign of x and the other 255 bits are y. A last byte of
  // 0x81 gives sign 1 and leaves 0x01.
  const bool x_sign = (bytes[31] & 0x80) != 0;
  bytes[31] &= 0x7F;

  std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
  const Bn p = bn_from_decimal(
      "57896044618658097711785492504343953926634992332820282019728792003956564819949");
  const Bn d = bn_from_decimal(
      "37095705934669439343138083508754565189542113879843219016388785533085940283555");
  // The encoding is little-endian, so the plain big-endian reader would give another number.
  Bn y(BN_lebin2bn(bytes, static_cast<int>(kKeyBytes), nullptr));
  Bn y2(BN_new()), u(BN_new()), v(BN_new()), x2(BN_new()), x(BN_new());
  if (!ctx || !p || !d || !y || !y2 || !u || !v || !x2 || !x) return false;
  // Without this, y = p would pass as a second spelling of y = 0.
  if (BN_cmp(y.get(), p.get()) >= 0) return false;
  if (BN_mod_sqr(y2.get(), y.get(), p.get(), ctx.get()) != 1) return false;
  // u = y^2 - 1, v = d y^2 + 1 (mod p)
  if (BN_mod_sub(u.get(), y2.get(), BN_value_one(), p.get(), ctx.get()) != 1) return false;
  if (BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), ctx.get()) != 1) return false;
  if (BN_mod_add(v.get(), v.get(), BN_value_one(), p.get(), ctx.get()) != 1) return false;
  // v is never 0: d is not a square modulo p.
  if (BN_mod_inverse(v.get(), v.get(), p.get(), ctx.get()) == nullptr) return false;
  if (BN_mod_mul(x2.get(), u.get(), v.get(), p.get(), ctx.get()) != 1) return false;
  // Here y is 1 or p - 1. Zero has no negative, so a set sign bit makes the encoding invalid.
  if (BN_is_zero(x2.get())) return !x_sign;
  // Fails when x^2 has no square root modulo p.
  return BN_mod_sqrt(x.get(), x2.get(), p.get(), ctx.get()) != nullptr;
}

bool ed25519_verify(std::string_view key, std::string_view signature, std::string_view message) {
  if (key.size() != kKeyBytes || signature.size() != kSignatureBytes) return false;
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // Pure Ed25519: no digest named, no context string.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Only 1 means verified; 0 is a mismatch and other values are errors, and both become false.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace mavlet
