// The composition root: every command of the program by name, from every area of the core.

#include <array>

#include "commands/account.hpp"
#include "commands/catalog.hpp"
#include "commands/community.hpp"
#include "commands/shell_commands.hpp"
#include "commands/store.hpp"
#include "detect/detect.hpp"
#include "downloads/downloads.hpp"
#include "installer/install_job.hpp"
#include "installer/revert.hpp"
#include "lib/command.hpp"
#include "support/attachments.hpp"
#include "support/diagnostics.hpp"
#include "support/tickets.hpp"
#include "updater/updater.hpp"

namespace mavlet {

namespace {

// Each row ties the name a caller sends to the function that answers it. The two are independent:
// "open_external" runs open_external_command, so renaming a function leaves the command's name
// alone, while changing the string changes what callers must send. to_array takes the length from
// the rows, so adding one needs no count elsewhere. A handler with another signature does not
// compile, but a repeated name does, so names must be kept unique by hand. Only
// api_support_diagnostics is Immediate: it holds up the calling thread until it has answered, so
// work that may wait belongs under Task.
constexpr auto kTable = std::to_array<CommandEntry>({
    {"pick_folder", &pick_folder, RunsAs::Task},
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
    {"api_support_topics", &api_support_topics, RunsAs::Task},
    {"api_support_unread", &api_support_unread, RunsAs::Task},
    {"api_get_tickets", &api_get_tickets, RunsAs::Task},
    {"api_get_ticket", &api_get_ticket, RunsAs::Task},
    {"api_create_ticket", &api_create_ticket, RunsAs::Task},
    {"api_reply_ticket", &api_reply_ticket, RunsAs::Task},
    {"api_mark_ticket_read", &api_mark_ticket_read, RunsAs::Task},
    {"api_solve_ticket", &api_solve_ticket, RunsAs::Task},
    {"api_reopen_ticket", &api_reopen_ticket, RunsAs::Task},
    {"api_support_pick_attachment", &api_support_pick_attachment, RunsAs::Task},
    {"api_support_attachment_data", &api_support_attachment_data, RunsAs::Task},
    {"api_support_save_attachment", &api_support_save_attachment, RunsAs::Task},
    {"api_support_delete_attachment", &api_support_delete_attachment, RunsAs::Task},
    {"api_support_diagnostics", &api_support_diagnostics, RunsAs::Immediate},
    {"api_get_favorites", &api_get_favorites, RunsAs::Task},
    {"api_set_favorite", &api_set_favorite, RunsAs::Task},
    {"api_get_comments", &api_get_comments, RunsAs::Task},
    {"api_get_comment_replies", &api_get_comment_replies, RunsAs::Task},
    {"api_add_comment", &api_add_comment, RunsAs::Task},
    {"api_delete_comment", &api_delete_comment, RunsAs::Task},
    {"api_get_product_faqs", &api_get_product_faqs, RunsAs::Task},
    {"api_get_poll", &api_get_poll, RunsAs::Task},
    {"api_get_poll_rounds", &api_get_poll_rounds, RunsAs::Task},
    {"api_cast_poll_vote", &api_cast_poll_vote, RunsAs::Task},
    {"api_retract_poll_vote", &api_retract_poll_vote, RunsAs::Task},
    {"api_claim_free", &api_claim_free, RunsAs::Task},
    {"api_get_wallet", &api_get_wallet, RunsAs::Task},
    {"api_get_wallet_transactions", &api_get_wallet_transactions, RunsAs::Task},
    {"api_get_payment_code", &api_get_payment_code, RunsAs::Task},
    {"api_purchase", &api_purchase, RunsAs::Task},
    {"api_preview_discount", &api_preview_discount, RunsAs::Task},
    {"api_get_wallet_transaction", &api_get_wallet_transaction, RunsAs::Task},
    {"api_donate", &api_donate, RunsAs::Task},
    {"detect_install", &detect_install, RunsAs::Task},
    {"install_start", &install_start, RunsAs::Task},
    {"install_revert", &install_revert, RunsAs::Task},
    {"installs_list", &installs_list, RunsAs::Task},
    {"update_check", &update_check, RunsAs::Task},
    {"update_install", &update_install, RunsAs::Task},
});

}  // namespace

// kTable has internal linkage, so other files reach the rows through this function. The span
// copies nothing: it points at the constexpr array, which lives as long as the program, and the
// names are views of string literals, so the span, a pointer to a row or a copied row can be kept
// without a lifetime concern. The table is a compile-time constant, so it can be read even while
// other static objects are being initialized, and from several threads without a lock. Rows come
// in the order written above, which is not sorted by name, so a binary search would not work on
// it.
std::span<const CommandEntry> command_table() {
  return kTable;
}

}  // namespace mavlet
