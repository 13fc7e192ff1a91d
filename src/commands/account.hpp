#pragma once
// The account commands: sign-in (with a second factor), registration, current user, sign-out,
// profile, password and the verification e-mail.

#include "lib/command.hpp"

namespace mavlet {

CommandReply auth_login(CommandCall& call);
CommandReply auth_login_totp(CommandCall& call);
CommandReply auth_register(CommandCall& call);
CommandReply auth_current_user(CommandCall& call);
CommandReply auth_logout(CommandCall& call);
CommandReply auth_change_password(CommandCall& call);
CommandReply auth_update_profile(CommandCall& call);
CommandReply auth_resend_verification(CommandCall& call);

}  // namespace mavlet
