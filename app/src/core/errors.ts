/** How a service error (`AppError::Api` in the core) reaches the interface. */
export interface CommandError {
  code: string;
  message: string;
}

/** The value itself when it is a command error, else null; never throws. */
export function asCommandError(value: unknown): CommandError | null {
  if (typeof value !== "object" || value === null) return null;
  const { code, message } = value as Record<string, unknown>;
  return typeof code === "string" && typeof message === "string" ? (value as CommandError) : null;
}

/** The message a screen shows for a failed action: the service's own text, else the screen's fallback. */
export function failureMessage(value: unknown, fallback: string): string {
  return asCommandError(value)?.message ?? fallback;
}

const ARABIC_BLOCK = /[\u0600-\u06FF]/;

/**
 * The stricter rule of the poll's actions: any failure text is shown only when it is Persian, so a
 * service message gets through and an English technical text never does.
 */
export function persianFailureMessage(value: unknown, fallback: string): string {
  let text: unknown = asCommandError(value)?.message;
  if (text === undefined) {
    if (typeof value === "string") text = value;
    else if (value instanceof Error) text = value.message;
  }
  const trimmed = typeof text === "string" ? text.trim() : "";
  return ARABIC_BLOCK.test(trimmed) ? trimmed : fallback;
}
