import type * as CoreBridge from "../bridge/core";

export type InvokeFn = <T = unknown>(name: string, args?: Record<string, unknown>) => Promise<T>;

let coreModule: Promise<typeof CoreBridge> | undefined;

/**
 * The one function that sends a command to the core. The bridge module is loaded on the first call
 * so that the main script starts without it; the promise is passed through unchanged (no retry, no
 * time limit): its rejection value is the core's error exactly as the bridge delivers it.
 */
export const invokeCommand: InvokeFn = async <T>(name: string, args: Record<string, unknown> = {}) => {
  coreModule ??= import("../bridge/core");
  const core = await coreModule;
  return core.invoke<T>(name, args);
};
