import { asIs, command } from "../core/command";

/** The shell's own command of the frame. */
export const frameApi = {
  openExternal: command("open_external", asIs, (url: string) => ({ url })),
};
