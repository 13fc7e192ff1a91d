/*
 * Defines the account records as plain structs and, for each, a JsonRecord specialisation that
 * tells the JSON reader and writer its keys and members. A required key that is missing fails the
 * decoding, while a defaulted one leaves the member at its initial value. A new member therefore
 * needs an entry in the struct and in its field tuple.
 */
#pragma once
// The records of the account commands: what the service sends, what the interface receives and
// what the interface passes as "args". The tokens live only inside LoginData and the credential
// store; no record written for the interface carries one.

#include <optional>
#include <string>
#include <tuple>

#include "lib/json.hpp"

namespace mavlet {

struct User {
  std::string id;
  std::string displayName;
  std::string email;
  bool emailVerified = false;
};

// One record serves two replies: a full sign-in carries both tokens and the user, a challenge
// carries mfaRequired and mfaToken. Nothing is required at this level, so {"data":{}} decodes and
// the commands must check what they need.
struct LoginData {
  std::optional<std::string> accessToken;
  std::optional<std::string> refreshToken;
  std::optional<User> user;
  bool mfaRequired = false;
  std::optional<std::string> mfaToken;
};

struct RegisterData {
  std::string email;
  bool verificationSent = false;
};

struct ResendData {
  bool sent = false;
};

struct LoginArgs {
  std::string email;
  std::string password;
};

struct MfaLoginArgs {
  std::string mfaToken;
  std::string code;
};

struct RegisterArgs {
  std::string email;
  std::string password;
  std::string displayName;
};

template <>
struct JsonRecord<User> {
  static constexpr std::string_view name = "User";
  // Keys are written in tuple order, whatever order the service used. A user without emailVerified
  // reads as false and is written back with false.
  static constexpr auto fields = std::make_tuple(
      required("id", &User::id), required("displayName", &User::displayName),
      required("email", &User::email), defaulted("emailVerified", &User::emailVerified));
};

template <>
struct JsonRecord<LoginData> {
  static constexpr std::string_view name = "LoginData";
  // Defaulted covers absence, not bad content: a user that is present but has a numeric id still
  // fails the whole reply, even when a second factor is asked.
  static constexpr auto fields = std::make_tuple(
      defaulted("accessToken", &LoginData::accessToken),
      defaulted("refreshToken", &LoginData::refreshToken), defaulted("user", &LoginData::user),
      defaulted("mfaRequired", &LoginData::mfaRequired),
      defaulted("mfaToken", &LoginData::mfaToken));
};

template <>
struct JsonRecord<RegisterData> {
  static constexpr std::string_view name = "RegisterData";
  static constexpr auto fields =
      std::make_tuple(required("email", &RegisterData::email),
                      required("verificationSent", &RegisterData::verificationSent));
};

template <>
struct JsonRecord<ResendData> {
  static constexpr std::string_view name = "ResendData";
  static constexpr auto fields = std::make_tuple(required("sent", &ResendData::sent));
};

template <>
struct JsonRecord<LoginArgs> {
  static constexpr std::string_view name = "LoginArgs";
  // The arguments may also come as an array, which must then have exactly two elements; one or
  // three are refused.
  static constexpr auto fields = std::make_tuple(required("email", &LoginArgs::email),
                                                 required("password", &LoginArgs::password));
};

template <>
struct JsonRecord<MfaLoginArgs> {
  static constexpr std::string_view name = "MfaLoginArgs";
  static constexpr auto fields = std::make_tuple(required("mfaToken", &MfaLoginArgs::mfaToken),
                                                 required("code", &MfaLoginArgs::code));
};

template <>
struct JsonRecord<RegisterArgs> {
  static constexpr std::string_view name = "RegisterArgs";
  static constexpr auto fields = std::make_tuple(
      required("email", &RegisterArgs::email), required("password", &RegisterArgs::password),
      required("displayName", &RegisterArgs::displayName));
};

}  // namespace mavlet
