import type { z } from "zod/mini";
import { DownloadProgress, InstallProgress, UpdateProgress } from "@mavlet/ui/contract";
import type * as EventBridge from "../bridge/event";
import type { EventMessage, UnlistenFn } from "../bridge/event";

export type Unsubscribe = () => void;
export type ListenFn = <T>(event: string, handler: (message: EventMessage<T>) => void) => Promise<UnlistenFn>;

let eventModule: Promise<typeof EventBridge> | undefined;

const lazyListen: ListenFn = async (event, handler) => {
  eventModule ??= import("../bridge/event");
  return (await eventModule).listen(event, handler);
};

/**
 * Subscribes to one progress event. Returns at once; the registration completes later, so an
 * unsubscribe that comes first is remembered and applied as soon as the unlisten function exists.
 */
export function subscribe<T extends z.ZodMiniType>(
  listen: ListenFn,
  event: string,
  schema: T,
  handler: (payload: z.infer<T>) => void,
): Unsubscribe {
  let ended = false;
  let unlisten: UnlistenFn | undefined;
  const stop = (fn: UnlistenFn) => {
    fn().catch(() => {});
  };
  listen<unknown>(event, (message) => {
    if (ended) return;
    const parsed = schema.safeParse(message?.payload);
    if (parsed.success) handler(parsed.data);
  }).then(
    (fn) => {
      if (ended) stop(fn);
      else unlisten = fn;
    },
    // A bridge that cannot register a listener leaves the screen without live progress, nothing worse.
    () => {},
  );
  return () => {
    if (ended) return;
    ended = true;
    if (unlisten) stop(unlisten);
    unlisten = undefined;
  };
}

export function createSubscriptions(listen: ListenFn) {
  return {
    onDownloadProgress: (handler: (p: DownloadProgress) => void) =>
      subscribe(listen, "download://progress", DownloadProgress, handler),
    onInstallProgress: (handler: (p: InstallProgress) => void) =>
      subscribe(listen, "install://progress", InstallProgress, handler),
    onUpdateProgress: (handler: (p: UpdateProgress) => void) =>
      subscribe(listen, "update://progress", UpdateProgress, handler),
  };
}

export const { onDownloadProgress, onInstallProgress, onUpdateProgress } = createSubscriptions(lazyListen);
