import { useRef } from "react";

/** k elements of a list, each drawn uniformly from those not yet taken. */
export function pickRandom<T>(list: readonly T[], k: number, random: () => number = Math.random): T[] {
  const rest = [...list];
  const picked: T[] = [];
  while (picked.length < k && rest.length > 0) {
    picked.push(rest.splice(Math.floor(random() * rest.length), 1)[0]!);
  }
  return picked;
}

/**
 * What stays drawn of a list: k drawn at the first look, then the same ones through every refetch
 * (less any that are gone) instead of a new draw under the user's eyes.
 */
export function keptPicks<T extends { id: string }>(
  previous: readonly string[] | null,
  list: readonly T[],
  k: number,
  random: () => number = Math.random,
): string[] {
  if (previous === null) return pickRandom(list, k, random).map((item) => item.id);
  const present = new Set(list.map((item) => item.id));
  return previous.filter((id) => present.has(id));
}

/** `keptPicks` for the life of a component; nothing is drawn before the list has arrived. */
export function useKeptPicks<T extends { id: string }>(list: readonly T[] | undefined, k: number): T[] {
  const picked = useRef<string[] | null>(null);
  if (!list) return [];
  picked.current = keptPicks(picked.current, list, k);
  const byId = new Map(list.map((item) => [item.id, item]));
  return picked.current.flatMap((id) => byId.get(id) ?? []);
}
