import { invoke, transformCallback } from "./core";
import { desktopBridge } from "./types";

export interface EventMessage<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventTarget = string | { kind: string; label?: string };

export interface ListenOptions {
  target?: EventTarget;
}

export type UnlistenFn = () => Promise<void>;

function targetOf(target: EventTarget | undefined) {
  if (typeof target === "string") return { kind: "AnyLabel", label: target };
  if (target && typeof target === "object") return target;
  return { kind: "Any" };
}

export async function listen<T>(
  event: string,
  handler: (message: EventMessage<T>) => void,
  options?: ListenOptions,
): Promise<UnlistenFn> {
  const handlerId = transformCallback(handler as (message: unknown) => void);
  const eventId = await invoke<number>("plugin:event|listen", {
    event,
    target: targetOf(options?.target),
    handler: handlerId,
  });
  return async () => {
    // Forget the page-side function first, so an emission already on its way finds nobody.
    desktopBridge().unregisterCallback(handlerId);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}
