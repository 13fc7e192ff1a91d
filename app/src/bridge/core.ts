import { desktopBridge } from "./types";

export function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  options?: unknown,
): Promise<T> {
  return desktopBridge().invoke(cmd, args, options) as Promise<T>;
}

export function transformCallback(callback: (message: unknown) => void, once = false): number {
  return desktopBridge().transformCallback(callback, once);
}
