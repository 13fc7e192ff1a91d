import { MarkdownPage } from "@mavlet/ui/contract";
import { command } from "../core/command";

/** The information pages. */
export const settingsApi = {
  getAboutPage: command("api_get_about_page", MarkdownPage),
  getInstallTerms: command("api_get_install_terms", MarkdownPage),
};
