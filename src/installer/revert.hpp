#pragma once
// Undoing an installation from its record, and listing the installations.

#include <string>

#include "lib/app_error.hpp"
#include "lib/command.hpp"
#include "lib/services.hpp"

namespace mavlet {

// The revert job; blocking. Restores every backed-up file, deletes the files the install added and
// the folders it made once they are empty, removes the backups and, last, the record. Emits
// "reverting" per recorded file and "reverted".
Outcome<Done> revert_install(Services& services, const std::string& product_id);

// install_revert {productId} -> null, once the job has ended. A failed job also sends one "error"
// event with the version "".
CommandReply install_revert(CommandCall& call);

// installs_list -> the records of the installs folder in their compact form, in listing order.
// Unreadable, misnamed and unsound records are skipped; a missing folder lists nothing.
CommandReply installs_list(CommandCall& call);

}  // namespace mavlet
