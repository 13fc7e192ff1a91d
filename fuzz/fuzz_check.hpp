#pragma once
// What the fuzz targets share: the input as text, and a check that ends the run (the fuzzer keeps
// the input as a crash) when a property of the code under test does not hold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace mavlet::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "property does not hold: %s\n", what);
  std::abort();
}

#define MAVLET_FUZZ_CHECK(condition)                      \
  do {                                                    \
    if (!(condition)) ::mavlet::fuzz::broken(#condition); \
  } while (false)

}  // namespace mavlet::fuzz
