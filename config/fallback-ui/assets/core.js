/* global window */
// Command bridge: forwards to the bridge object the launcher places in every page of its origin.
function bridge() {
  const ipc = window.__MAVLET_BRIDGE__;
  if (!ipc) throw new Error("the launcher bridge is not available in this page");
  return ipc;
}

export async function invoke(cmd, args = {}, options) {
  return bridge().invoke(cmd, args, options);
}

export function transformCallback(callback, once = false) {
  return bridge().transformCallback(callback, once);
}
