/** k elements of a list, each drawn uniformly from those not yet taken. */
export function pickRandom<T>(list: readonly T[], k: number, random: () => number = Math.random): T[] {
  const rest = [...list];
  const picked: T[] = [];
  while (picked.length < k && rest.length > 0) {
    picked.push(rest.splice(Math.floor(random() * rest.length), 1)[0]!);
  }
  return picked;
}
