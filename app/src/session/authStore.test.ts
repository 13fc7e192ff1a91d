import { describe, expect, it, vi } from "vitest";
import { invokeCommand, type InvokeFn } from "../core/invoke";
import { AUTH_STORAGE_KEY, createAuthStore, type User } from "./authStore";
import { memoryStorage as memory } from "@mavlet/ui/storage/memory";

vi.mock("../core/invoke", () => ({ invokeCommand: vi.fn() }));

const maryam: User = { id: "u-1", displayName: "مریم", email: "m@example.com", emailVerified: true };
const reza: User = { id: "u-2", displayName: "رضا", email: "r@example.com", emailVerified: false };

/** A core whose answers the test releases one by one. */
function deferredCore() {
  const calls: Array<{
    name: string;
    args: unknown;
    resolve: (v: unknown) => void;
    reject: (e: unknown) => void;
  }> = [];
  const invoke = ((name: string, args?: Record<string, unknown>) =>
    new Promise<unknown>((resolve, reject) => calls.push({ name, args, resolve, reject }))) as InvokeFn;
  const answer = async (name: string, value: unknown, fail = false) => {
    const call = calls.find((c) => c.name === name);
    if (!call) throw new Error(`no pending ${name}`);
    calls.splice(calls.indexOf(call), 1);
    if (fail) call.reject(value);
    else call.resolve(value);
    await new Promise((r) => setTimeout(r, 0));
  };
  return { invoke, calls, answer };
}

function setup(initial: Record<string, string> = {}) {
  const core = deferredCore();
  const storage = memory(initial);
  const clearCache = vi.fn();
  vi.mocked(invokeCommand).mockImplementation(core.invoke);
  const auth = createAuthStore({ clearCache, storage: () => storage });
  const restored = auth.restore();
  return { core, storage, clearCache, store: auth.useAuthStore, restored };
}

describe("stored state", () => {
  it.each([
    ["nothing stored", {}],
    [
      "an entry of version 1 with a user",
      { [AUTH_STORAGE_KEY]: JSON.stringify({ state: { user: maryam }, version: 1 }) },
    ],
    [
      "an entry of this version that holds a signed-in user",
      { [AUTH_STORAGE_KEY]: JSON.stringify({ state: { user: maryam, initialized: true }, version: 2 }) },
    ],
    ["corrupt JSON", { [AUTH_STORAGE_KEY]: "{not json" }],
    ["an entry that is not a record", { [AUTH_STORAGE_KEY]: "[1,2]" }],
  ])("starts signed out and unchecked with %s", (_name, initial) => {
    const { store } = setup(initial);
    expect(store.getState().user).toBeNull();
    expect(store.getState().initialized).toBe(false);
  });

  it("never writes the user to local storage", async () => {
    const { core, storage, store } = setup();
    const login = store.getState().login("m@example.com", "pw");
    await core.answer("auth_login", { status: "authenticated", user: maryam });
    await login;
    expect(store.getState().user).toEqual(maryam);
    expect(JSON.parse(storage.data.get(AUTH_STORAGE_KEY)!)).toEqual({ state: {}, version: 2 });
  });
});

describe("session check at start", () => {
  it("restores the user the core knows", async () => {
    const { core, store } = setup();
    await core.answer("auth_current_user", maryam);
    expect(store.getState()).toMatchObject({ user: maryam, initialized: true });
  });

  it.each([
    ["null", null, false],
    ["a failure", "secure store error", true],
    ["a user record that breaks the contract", { id: "u-1", displayName: 7 }, false],
  ])("treats %s like nobody signed in", async (_name, value, fail) => {
    const { core, store } = setup();
    await core.answer("auth_current_user", value, fail);
    expect(store.getState()).toMatchObject({ user: null, initialized: true });
  });

  it("does not let a late answer replace a user who signed in meanwhile", async () => {
    const { core, store } = setup();
    const login = store.getState().login("r@example.com", "pw");
    await core.answer("auth_login", { status: "authenticated", user: reza });
    await login;
    await core.answer("auth_current_user", null);
    expect(store.getState()).toMatchObject({ user: reza, initialized: true });
  });

  it("does not bring back a user who signed out meanwhile", async () => {
    const { core, store } = setup();
    const logout = store.getState().logout();
    await core.answer("auth_logout", null);
    await logout;
    await core.answer("auth_current_user", maryam);
    expect(store.getState()).toMatchObject({ user: null, initialized: true });
  });
});

describe("actions", () => {
  it("sends the sign-in wrapped under args and changes nothing when a second factor is asked", async () => {
    const { core, clearCache, store } = setup();
    const login = store.getState().login("m@example.com", "pw");
    expect(core.calls.at(-1)).toMatchObject({
      name: "auth_login",
      args: { args: { email: "m@example.com", password: "pw" } },
    });
    await core.answer("auth_login", { status: "mfaRequired", mfaToken: "tok" });
    await expect(login).resolves.toEqual({ status: "mfaRequired", mfaToken: "tok" });
    expect(store.getState().user).toBeNull();
    expect(clearCache).not.toHaveBeenCalled();
  });

  it("completes the second factor, emptying the cache", async () => {
    const { core, clearCache, store } = setup();
    const done = store.getState().completeMfaLogin("tok", "123456");
    expect(core.calls.at(-1)).toMatchObject({
      name: "auth_login_totp",
      args: { args: { mfaToken: "tok", code: "123456" } },
    });
    await core.answer("auth_login_totp", maryam);
    await done;
    expect(store.getState().user).toEqual(maryam);
    expect(clearCache).toHaveBeenCalledTimes(1);
  });

  it("refuses a user record that breaks the contract like a failed sign-in", async () => {
    const { core, store } = setup();
    const login = store.getState().login("m@example.com", "pw");
    const outcome = expect(login).rejects.toBeInstanceOf(Error);
    await core.answer("auth_login", { status: "authenticated", user: { id: "u-1" } });
    await outcome;
    expect(store.getState().user).toBeNull();
  });

  it("passes a failed sign-in to the caller", async () => {
    const { core, store } = setup();
    const login = store.getState().login("m@example.com", "bad");
    const error = { code: "AUTH_INVALID", message: "نادرست" };
    const outcome = expect(login).rejects.toBe(error);
    await core.answer("auth_login", error, true);
    await outcome;
  });

  it("signs out locally even when the core fails", async () => {
    const { core, clearCache, store } = setup();
    store.setState({ user: maryam });
    const logout = store.getState().logout();
    await core.answer("auth_logout", "network error", true);
    await expect(logout).resolves.toBeUndefined();
    expect(store.getState().user).toBeNull();
    expect(clearCache).toHaveBeenCalledTimes(1);
  });

  it("sends the password change and profile unwrapped", async () => {
    const { core, store } = setup();
    void store.getState().changePassword("old", "new");
    void store.getState().updateProfile("مریم ر");
    expect(core.calls.slice(-2).map((c) => [c.name, c.args])).toEqual([
      ["auth_change_password", { currentPassword: "old", newPassword: "new" }],
      ["auth_update_profile", { displayName: "مریم ر" }],
    ]);
    await core.answer("auth_update_profile", { ...maryam, displayName: "مریم ر" });
    expect(store.getState().user?.displayName).toBe("مریم ر");
  });
});
