/** The invitation to a new poll round; shown by the poll screens' own work. */
export function PollInvitePopup() {
  return null;
}
