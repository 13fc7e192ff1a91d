import { settingsTexts as T } from "./texts";

export const MIN_PASSWORD_LENGTH = 8;

/** Why a password change cannot be sent yet, in the order the user meets the rules; null when it can. */
export function passwordProblem(current: string, next: string, repeat: string): string | null {
  if (current === "" || next === "" || repeat === "") return T.passwordsMissing;
  // Counted as typed, blanks included: the service compares the very same text.
  if (next.length < MIN_PASSWORD_LENGTH) return T.passwordShort;
  if (next !== repeat) return T.passwordMismatch;
  return null;
}
