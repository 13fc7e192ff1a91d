import { UpdateCheckResult } from "@mavlet/ui/contract";
import { asIs, command } from "../core/command";

export const updateApi = {
  updateCheck: command("update_check", UpdateCheckResult),
  // With restart true the core restarts the launcher after a successful update and never answers.
  updateInstall: command("update_install", asIs, (restart: boolean = true) => ({ restart })),
};
