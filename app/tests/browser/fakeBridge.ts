/**
 * The stand-in for the desktop shell's bridge object, installed in the page before its scripts run.
 * It answers commands from fixtures, records every call, can hold a command's answer until the test
 * releases it, and emits events to the page's listeners. Runs inside the page: no imports.
 */
export interface FakeBridgeConfig {
  answers: Record<string, unknown>;
  errors?: Record<string, unknown>;
  hold?: string[];
  /** Answers that depend on the arguments: the first case whose `args` the call's arguments contain. */
  cases?: Record<string, Array<{ args: Record<string, unknown>; value: unknown }>>;
}

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export function installFakeBridge(config: FakeBridgeConfig) {
  const answers: Record<string, unknown> = config.answers;
  const errors: Record<string, unknown> = config.errors ?? {};
  const held = new Set(config.hold ?? []);
  const cases = config.cases ?? {};
  const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  const waiting: Array<{ cmd: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners: Array<{ event: string; handler: number; id: number }> = [];
  let nextCallback = 1;
  let nextListener = 1;
  const copy = (v: unknown) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));
  // `part` is contained in `whole` when every member it names is equal there (objects recursively).
  const contains = (whole: unknown, part: unknown): boolean =>
    part !== null && typeof part === "object" && !Array.isArray(part)
      ? whole !== null &&
        typeof whole === "object" &&
        Object.entries(part).every(([k, v]) => contains((whole as Record<string, unknown>)[k], v))
      : JSON.stringify(whole) === JSON.stringify(part);

  const fake = {
    calls,
    setAnswer(cmd: string, value: unknown) {
      answers[cmd] = value;
      delete errors[cmd];
    },
    setError(cmd: string, error: unknown) {
      errors[cmd] = error;
    },
    hold(cmd: string) {
      held.add(cmd);
    },
    release(cmd: string, value: unknown, fail = false) {
      held.delete(cmd);
      const matching = waiting.filter((w) => w.cmd === cmd);
      for (const w of matching) {
        waiting.splice(waiting.indexOf(w), 1);
        if (fail) w.reject(copy(value));
        else w.resolve(copy(value));
      }
    },
    emit(event: string, payload: unknown) {
      for (const l of listeners.filter((x) => x.event === event)) {
        callbacks.get(l.handler)?.({ event, id: l.id, payload: copy(payload) });
      }
    },
    listenerCount: (event: string) => listeners.filter((x) => x.event === event).length,
    callbackCount: () => callbacks.size,
  };

  Object.defineProperty(window, "__fake", { value: fake });
  Object.defineProperty(window, "__MAVLET_BRIDGE__", {
    value: {
      invoke(cmd: string, args: Record<string, unknown> = {}) {
        calls.push({ cmd, args: copy(args) });
        if (cmd === "plugin:event|listen") {
          const id = nextListener++;
          listeners.push({ event: String(args.event), handler: Number(args.handler), id });
          return Promise.resolve(id);
        }
        if (cmd === "plugin:event|unlisten") {
          const at = listeners.findIndex((l) => l.id === args.eventId);
          if (at >= 0) listeners.splice(at, 1);
          return Promise.resolve(null);
        }
        if (held.has(cmd)) return new Promise((resolve, reject) => waiting.push({ cmd, resolve, reject }));
        if (cmd in errors) return Promise.reject(copy(errors[cmd]));
        const matched = (cases[cmd] ?? []).find((c) => contains(args, c.args));
        if (matched) return Promise.resolve(copy(matched.value));
        if (cmd in answers) return Promise.resolve(copy(answers[cmd]));
        return Promise.reject(`Command ${cmd} not found`);
      },
      transformCallback(callback: (message: unknown) => void, once = false) {
        const id = nextCallback++;
        callbacks.set(
          id,
          once
            ? (message) => {
                callbacks.delete(id);
                callback(message);
              }
            : callback,
        );
        return id;
      },
      unregisterCallback(id: number) {
        callbacks.delete(id);
      },
    },
  });
}
