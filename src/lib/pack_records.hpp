#pragma once
// The records that carry a localisation pack from the service into a game folder: the release
// manifest and the signed download ticket (service replies, inside an Envelope), and the three
// files the program writes for itself and reads back (release.json, the description beside each
// pack, the install record).
//
// Decoding checks presence and JSON type only: no value is trimmed or tested for length, format,
// hex, Base64, path or URL here. That is the business of the download and install jobs, which know
// what each field means. Unknown keys are skipped everywhere, nested records included.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/json.hpp"

namespace mavlet {

// A file whose MD5 identifies a game version.
struct CheckFile {
  std::string path;
  std::string md5;
  std::optional<std::string> component;  // the empty text is a component, distinct from none

  bool operator==(const CheckFile&) const = default;
};

template <>
struct JsonRecord<CheckFile> {
  static constexpr std::string_view name = "CheckFile";
  // The download job writes a check file without "component" when it has none.
  static constexpr auto fields =
      std::make_tuple(required("path", &CheckFile::path), required("md5", &CheckFile::md5),
                      optional("component", &CheckFile::component).omitted_when_absent());
};

// One pack of a release.
struct ReleasePack {
  std::string component;  // required, and may be empty
  std::uint64_t sizeBytes = 0;

  bool operator==(const ReleasePack&) const = default;
};

template <>
struct JsonRecord<ReleasePack> {
  static constexpr std::string_view name = "ReleasePack";
  static constexpr auto fields = std::make_tuple(required("component", &ReleasePack::component),
                                                 required("sizeBytes", &ReleasePack::sizeBytes));
};

// One product version's release manifest.
struct ReleaseManifest {
  std::string productId;
  std::string version;
  std::vector<CheckFile> checkFiles;  // absent: none (null is refused)
  std::vector<ReleasePack> packs;

  bool operator==(const ReleaseManifest&) const = default;
};

template <>
struct JsonRecord<ReleaseManifest> {
  static constexpr std::string_view name = "ReleaseManifest";
  static constexpr auto fields =
      std::make_tuple(required("productId", &ReleaseManifest::productId),
                      required("version", &ReleaseManifest::version),
                      defaulted("checkFiles", &ReleaseManifest::checkFiles),
                      required("packs", &ReleaseManifest::packs));
};

// The ticket's checksum of the pack.
struct Checksum {
  std::string algo;
  std::string value;

  bool operator==(const Checksum&) const = default;
};

template <>
struct JsonRecord<Checksum> {
  static constexpr std::string_view name = "Checksum";
  static constexpr auto fields =
      std::make_tuple(required("algo", &Checksum::algo), required("value", &Checksum::value));
};

// The ticket's signature.
struct Sig {
  std::string algo;
  std::string value;
  std::string keyId;

  bool operator==(const Sig&) const = default;
};

template <>
struct JsonRecord<Sig> {
  static constexpr std::string_view name = "Sig";
  static constexpr auto fields = std::make_tuple(
      required("algo", &Sig::algo), required("value", &Sig::value), required("keyId", &Sig::keyId));
};

// The signed download ticket of one pack. `url` and `expiresAt` are plain texts here.
struct Ticket {
  std::string productId;
  std::string version;
  std::string url;
  std::string expiresAt;
  std::uint64_t sizeBytes = 0;
  Checksum checksum;
  Sig signature;

  bool operator==(const Ticket&) const = default;
};

template <>
struct JsonRecord<Ticket> {
  static constexpr std::string_view name = "Ticket";
  static constexpr auto fields = std::make_tuple(
      required("productId", &Ticket::productId), required("version", &Ticket::version),
      required("url", &Ticket::url), required("expiresAt", &Ticket::expiresAt),
      required("sizeBytes", &Ticket::sizeBytes), required("checksum", &Ticket::checksum),
      required("signature", &Ticket::signature));
};

// release.json in a product version's download folder.
struct ReleaseSidecar {
  std::string productId;
  std::string version;
  std::optional<std::string> component;  // written as null when there is none
  std::vector<CheckFile> checkFiles;     // absent: none (null is refused)

  bool operator==(const ReleaseSidecar&) const = default;
};

template <>
struct JsonRecord<ReleaseSidecar> {
  static constexpr std::string_view name = "ReleaseSidecar";
  static constexpr auto fields =
      std::make_tuple(required("productId", &ReleaseSidecar::productId),
                      required("version", &ReleaseSidecar::version),
                      optional("component", &ReleaseSidecar::component),
                      defaulted("checkFiles", &ReleaseSidecar::checkFiles));
};

// The description beside a downloaded pack. The download job writes more keys (component,
// productId, sizeBytes, version); only the checksum is read back.
struct Sidecar {
  std::string sha256;

  bool operator==(const Sidecar&) const = default;
};

template <>
struct JsonRecord<Sidecar> {
  static constexpr std::string_view name = "Sidecar";
  static constexpr auto fields = std::make_tuple(required("sha256", &Sidecar::sha256));
};

// What one installation wrote and backed up: installs/<productId>.json.
struct InstallRecord {
  std::string productId;
  std::string version;
  std::optional<std::string> component;  // written as null when there is none
  std::string gameDir;
  std::vector<std::string> files;
  std::vector<std::string> backedUp;
  std::int64_t installedAtUnix = 0;  // signed: a clock before 1970 still gives a readable record
  // The folders the install made in the game folder, each before the folders inside it; a revert
  // removes them again once they are empty. Written last; a record without it (written before
  // installs kept it) made none that are known.
  std::vector<std::string> createdFolders;

  bool operator==(const InstallRecord&) const = default;
};

template <>
struct JsonRecord<InstallRecord> {
  static constexpr std::string_view name = "InstallRecord";
  static constexpr auto fields = std::make_tuple(
      required("productId", &InstallRecord::productId),
      required("version", &InstallRecord::version),
      optional("component", &InstallRecord::component),
      required("gameDir", &InstallRecord::gameDir), required("files", &InstallRecord::files),
      required("backedUp", &InstallRecord::backedUp),
      required("installedAtUnix", &InstallRecord::installedAtUnix),
      defaulted("createdFolders", &InstallRecord::createdFolders));
};

}  // namespace mavlet
