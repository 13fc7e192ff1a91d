#include <array>

#include "commands/pick_folder.hpp"
#include "lib/command.hpp"
#include "support/diagnostics.hpp"

namespace mavlet {

namespace {

constexpr auto kTable = std::to_array<CommandEntry>({
    {"pick_folder", &pick_folder, RunsAs::Task},
    {"api_support_diagnostics", &api_support_diagnostics, RunsAs::Immediate},
});

}  // namespace

std::span<const CommandEntry> command_table() {
  return kTable;
}

}  // namespace mavlet
