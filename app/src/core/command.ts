import { z } from "zod/mini";
import { invokeCommand } from "./invoke";

/** Turns a command's raw result into what the caller gets; every contract schema is one. */
export interface ResultReader<T> {
  parse(result: unknown): T;
}

/**
 * The one way an area defines a command method: the command's name, how its result is read, and how
 * the method's parameters become the argument object. The result is checked before any screen sees
 * it; a failure of the core is passed through unchanged.
 */
export function command<T, P extends unknown[] = []>(
  name: string,
  result: ResultReader<T>,
  args?: (...params: P) => Record<string, unknown>,
): (...params: P) => Promise<T> {
  return async (...params: P) => result.parse(await invokeCommand(name, args ? args(...params) : {}));
}

/** The result unchecked: commands whose answer the interface does not read, or reads as it is. */
export const asIs: ResultReader<unknown> = { parse: (result) => result };

/** Waits for the command and gives no value. */
export const nothing: ResultReader<void> = { parse: () => undefined };

/** Only the `items` list of a listed reply. */
export const itemsOnly = <T>(list: ResultReader<{ items: T[] }>): ResultReader<T[]> => ({
  parse: (result) => list.parse(result).items,
});

/**
 * The `items` of a reply whose shape is checked by hand first, so that the failure names the list:
 * "<word>: unexpected response shape (missing "items" array)".
 */
export function checkedItems<S extends z.ZodMiniType>(word: string, item: S): ResultReader<z.infer<S>[]> {
  const list = z.array(item);
  return {
    parse: (result) => {
      const items = (result as { items?: unknown } | null | undefined)?.items;
      if (!Array.isArray(items)) {
        throw new Error(`${word}: unexpected response shape (missing "items" array)`);
      }
      return list.parse(items);
    },
  };
}

/** Absent and null both travel as null; an empty text is a value and travels as it is. */
export const orNull = <T>(value: T | null | undefined): T | null => value ?? null;
