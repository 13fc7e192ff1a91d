#include <array>

#include "commands/account.hpp"
#include "commands/catalog.hpp"
#include "commands/shell_commands.hpp"
#include "downloads/downloads.hpp"
#include "lib/command.hpp"
#include "support/diagnostics.hpp"

namespace mavlet {

namespace {

constexpr auto kTable = std::to_array<CommandEntry>({
    {"open_external", &open_external_command, RunsAs::Task},
    {"auth_login", &auth_login, RunsAs::Task},
    {"auth_login_totp", &auth_login_totp, RunsAs::Task},
    {"auth_register", &auth_register, RunsAs::Task},
    {"auth_current_user", &auth_current_user, RunsAs::Task},
    {"auth_logout", &auth_logout, RunsAs::Task},
    {"auth_change_password", &auth_change_password, RunsAs::Task},
    {"auth_update_profile", &auth_update_profile, RunsAs::Task},
    {"auth_resend_verification", &auth_resend_verification, RunsAs::Task},
    {"api_get_catalog", &api_get_catalog, RunsAs::Task},
    {"api_get_catalog_facets", &api_get_catalog_facets, RunsAs::Task},
    {"api_get_timeline", &api_get_timeline, RunsAs::Task},
    {"api_get_product", &api_get_product, RunsAs::Task},
    {"api_get_collections", &api_get_collections, RunsAs::Task},
    {"api_get_library", &api_get_library, RunsAs::Task},
    {"api_get_entitlement", &api_get_entitlement, RunsAs::Task},
    {"api_get_download_links", &api_get_download_links, RunsAs::Task},
    {"api_get_hero_slides", &api_get_hero_slides, RunsAs::Task},
    {"api_get_genres", &api_get_genres, RunsAs::Task},
    {"api_get_install_terms", &api_get_install_terms, RunsAs::Task},
    {"api_get_about_page", &api_get_about_page, RunsAs::Task},
    {"api_get_install_guides", &api_get_install_guides, RunsAs::Task},
    {"api_get_announcements", &api_get_announcements, RunsAs::Task},
    {"download_start", &download_start, RunsAs::Task},
    {"download_resume", &download_resume, RunsAs::Task},
    {"download_pause", &download_pause, RunsAs::Task},
    {"download_cancel", &download_cancel, RunsAs::Task},
    {"api_support_diagnostics", &api_support_diagnostics, RunsAs::Immediate},
});

}  // namespace

std::span<const CommandEntry> command_table() {
  return kTable;
}

}  // namespace mavlet
