/**
 * The object that the desktop shell places on every page, under `window.__MAVLET_BRIDGE__`, before
 * any script of the page runs. The two bridge modules beside this file are its only users.
 *
 * - `invoke(cmd, args, options)` sends a named command with its argument object to the core. The
 *   promise resolves with the command's result, or rejects with its error value exactly as the core
 *   sent it: an object `{code, message}` for a service error, a plain text for everything else.
 * - `transformCallback(callback, once)` keeps a function and returns the number by which the core
 *   calls it back; with `once` the function is forgotten after its first call.
 * - `unregisterCallback(id)` forgets a kept function.
 *
 * Events: the page asks for one with the command "plugin:event|listen" and the arguments
 * `{event, target, handler}` (handler = a callback number); the core answers with an event id and
 * from then on calls the callback with `{event, id, payload}` for each emission. The command
 * "plugin:event|unlisten" with `{event, eventId}` ends it.
 */
export interface DesktopBridge {
  invoke(cmd: string, args: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (message: unknown) => void, once: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __MAVLET_BRIDGE__?: DesktopBridge;
  }
}

export function desktopBridge(): DesktopBridge {
  const bridge = window.__MAVLET_BRIDGE__;
  // Without the shell's object every command would hang forever; failing loudly shows the fault.
  if (!bridge) throw new Error("desktop bridge is not available on this page");
  return bridge;
}
