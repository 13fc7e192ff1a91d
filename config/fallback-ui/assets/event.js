/* global window */
// Event bridge: listens to events of the launcher through the command bridge.
import { invoke, transformCallback } from "./core.js";

function eventTarget(options) {
  const target = options ? options.target : undefined;
  if (typeof target === "string") return { kind: "AnyLabel", label: target };
  if (target && typeof target === "object") return target;
  return { kind: "Any" };
}

export async function listen(event, handler, options) {
  const callbackId = transformCallback(handler);
  const eventId = await invoke("plugin:event|listen", {
    event,
    target: eventTarget(options),
    handler: callbackId,
  });
  return async () => {
    window.__MAVLET_BRIDGE__.unregisterCallback(callbackId);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}
