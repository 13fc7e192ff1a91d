#pragma once
// Semantic versions (SemVer 2.0.0) as the update manifest offers them and the launcher compares
// them: MAJOR.MINOR.PATCH, an optional "-" pre-release and an optional "+" build metadata.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace mavlet {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // the dot-separated identifiers; empty: none
  std::vector<std::string> build;        // the same for the build metadata

  bool operator==(const Version&) const = default;
};

// Reads a version exactly as SemVer 2.0.0 writes it: numbers without leading zeros that fit 64
// bits, identifiers of ASCII letters, digits and "-", numeric pre-release identifiers without
// leading zeros. The error names what is wrong.
Result<Version, std::string> parse_version(std::string_view text);

// The same after dropping every leading "v" (the manifest may write "v1.3.0" or "vv1.3.0"; a
// capital "V" stays and is a fault).
Result<Version, std::string> parse_offered_version(std::string_view text);

// "1.3.0-beta.1+7"
std::string version_text(const Version& version);

// Negative, zero or positive as `a` ranks below, equal to or above `b`: the numbers, then the
// pre-release as SemVer orders it (a version with one ranks below the same version without),
// then the build metadata, where none ranks below any and two are compared identifier by
// identifier like pre-release identifiers.
int compare_versions(const Version& a, const Version& b);

// The version as one path segment of the update endpoint: control characters, "+" and every
// byte above 0x7F percent-encoded, everything else as it is.
std::string version_path_segment(std::string_view text);

}  // namespace mavlet
