import { formatNumber, toAsciiDigits } from "@mavlet/ui";
import { walletTexts } from "./texts";

/** The amounts of a top-up and a donation, and the address of the outside payment page. */

export const TOP_UP_MIN = 10_000;
export const TOP_UP_DEFAULT = 100_000;
export const TOP_UP_PRESETS = [50_000, 100_000, 200_000, 500_000] as const;

export const DONATION_MIN = 1_000;
export const DONATION_PRESETS = [20_000, 50_000, 100_000] as const;

// Twelve digits stay far below 2^53 and print as plain digits, never as an exponent in the address.
const MAX_DIGITS = 12;

/**
 * The top-up amount typed in the free field: digits of any keyboard count (the field's own
 * placeholder shows Persian ones); every other character is dropped.
 */
export function parseTopUpAmount(text: string): number {
  const digits = toAsciiDigits(text)
    .replace(/[^0-9]/g, "")
    .replace(/^0+/, "")
    .slice(0, MAX_DIGITS);
  return digits === "" ? 0 : Number(digits);
}

/**
 * The donation field read as a whole number (NaN for what is no number at all), in the digits of
 * any keyboard.
 */
export const donationAmount = (field: string): number => Math.floor(Number(toAsciiDigits(field)));

export const donationValid = (amount: number, balance: number): boolean =>
  Number.isFinite(amount) && amount >= DONATION_MIN && amount % DONATION_MIN === 0 && amount <= balance;

/** The outside donation page, with the amount and the message that names this wallet's code. */
export const donationPageUrl = (amount: number, code: string): string =>
  `${__MAVLET_DONATION_ORIGIN__}/mavlet?webintent&donate=${amount}&message=${encodeURIComponent(walletTexts.message(code))}`;

/**
 * What the re-check after a payment says: the credit since the page was opened, or that nothing
 * has arrived yet. A lower balance (a purchase meanwhile) counts as nothing credited.
 */
export function creditedNote(balance: number, baseline: number): { title?: string; text: string } {
  const credited = Math.max(0, balance - baseline);
  if (credited === 0) return { text: walletTexts.notYet };
  return {
    title: walletTexts.creditedTitle,
    text: walletTexts.credited(formatNumber(credited), formatNumber(balance)),
  };
}
