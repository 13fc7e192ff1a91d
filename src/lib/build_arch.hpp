#pragma once
// The processor architecture this program is built for: its name, as the update endpoint, the
// update manifest's platform keys and a support ticket's diagnostics give it, and the ELF machine
// number of executables built for it.

#include <cstdint>
#include <string_view>

namespace mavlet {

#if defined(__x86_64__)
inline constexpr std::string_view kBuildArch = "x86_64";
inline constexpr std::uint16_t kBuildElfMachine = 62;  // EM_X86_64
#elif defined(__aarch64__)
inline constexpr std::string_view kBuildArch = "aarch64";
inline constexpr std::uint16_t kBuildElfMachine = 183;  // EM_AARCH64
#else
#error "no name for this architecture: the service's update platforms name only these"
#endif

}  // namespace mavlet
