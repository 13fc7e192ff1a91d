/** The top bar's chip of a waiting launcher update; the update interface's own work fills it. */
export function UpdateChip() {
  return null;
}
