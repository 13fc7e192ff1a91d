import { LoginOutcome, RegisterResult, User } from "@mavlet/ui/contract";
import { z } from "zod/mini";
import { command, nothing } from "../core/command";

/** The account commands; only the session store calls them. */
export const sessionApi = {
  login: command("auth_login", LoginOutcome, (email: string, password: string) => ({
    args: { email, password },
  })),
  loginTotp: command("auth_login_totp", User, (mfaToken: string, code: string) => ({
    args: { mfaToken, code },
  })),
  register: command(
    "auth_register",
    RegisterResult,
    (email: string, password: string, displayName: string) => ({
      args: { email, password, displayName },
    }),
  ),
  resendVerification: command("auth_resend_verification", z.boolean()),
  changePassword: command(
    "auth_change_password",
    nothing,
    (currentPassword: string, newPassword: string) => ({
      currentPassword,
      newPassword,
    }),
  ),
  updateProfile: command("auth_update_profile", User, (displayName: string) => ({ displayName })),
  currentUser: command("auth_current_user", z.nullable(User)),
  logout: command("auth_logout", nothing),
};
