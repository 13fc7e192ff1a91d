/** The launcher-update check and dialog; the update interface's own work fills these. */
export function UpdateChecker() {
  return null;
}
