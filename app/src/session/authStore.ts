import { create } from "zustand";
import { persist } from "zustand/middleware";
import { safeJSONStorage, type KeyValueStorage } from "@mavlet/ui";
import type { RegisterResult, User } from "@mavlet/ui/contract";
import { queryClient } from "../frame/queryClient";
import { sessionApi } from "./api";

export type { User };

export type LoginResult = { status: "authenticated" } | { status: "mfaRequired"; mfaToken: string };

export interface AuthState {
  user: User | null;
  initialized: boolean;
  login: (email: string, password: string) => Promise<LoginResult>;
  completeMfaLogin: (mfaToken: string, code: string) => Promise<void>;
  register: (email: string, password: string, displayName: string) => Promise<RegisterResult>;
  resendVerification: () => Promise<boolean>;
  changePassword: (currentPassword: string, newPassword: string) => Promise<void>;
  updateProfile: (displayName: string) => Promise<void>;
  logout: () => Promise<void>;
}

export interface AuthDeps {
  clearCache: () => void;
  storage?: () => KeyValueStorage | null;
}

export const AUTH_STORAGE_KEY = "mavlet-auth";

export function createAuthStore({ clearCache, storage }: AuthDeps) {
  // Counts the session changes made on this page (sign-in, second factor, profile, sign-out). The
  // start-up check remembers the count it began with: an answer that arrives after a change is
  // stale and must neither replace a user who signed in meanwhile nor bring back one who left.
  let changes = 0;

  const useAuthStore = create<AuthState>()(
    persist(
      (set) => ({
        user: null,
        initialized: false,
        login: async (email, password) => {
          const result = await sessionApi.login(email, password);
          if (result.status === "mfaRequired") return result;
          changes += 1;
          clearCache();
          set({ user: result.user });
          return { status: "authenticated" };
        },
        completeMfaLogin: async (mfaToken, code) => {
          const user = await sessionApi.loginTotp(mfaToken, code);
          changes += 1;
          clearCache();
          set({ user });
        },
        register: (email, password, displayName) => sessionApi.register(email, password, displayName),
        resendVerification: () => sessionApi.resendVerification(),
        changePassword: (currentPassword, newPassword) =>
          sessionApi.changePassword(currentPassword, newPassword),
        updateProfile: async (displayName) => {
          const user = await sessionApi.updateProfile(displayName);
          changes += 1;
          set({ user });
        },
        logout: async () => {
          changes += 1;
          try {
            await sessionApi.logout();
          } catch {
            // Signing out works locally even when the core cannot reach the service.
          }
          clearCache();
          set({ user: null });
        },
      }),
      {
        name: AUTH_STORAGE_KEY,
        version: 2,
        storage: safeJSONStorage(storage),
        // Nothing of the user is ever written: every start asks the core, which holds the tokens.
        partialize: () => ({}),
        migrate: () => ({ user: null }),
        // Nor is anything read back: an entry that holds a user (edited by hand, or written by
        // another build) must not put that user on screen; only the start-up check decides.
        merge: (_stored, current) => current,
      },
    ),
  );

  /** The start-up session check; runs once. */
  function restore(): Promise<void> {
    const startedAt = changes;
    const settle = (user: User | null) => {
      if (changes === startedAt) useAuthStore.setState({ user, initialized: true });
      else useAuthStore.setState({ initialized: true });
    };
    return sessionApi.currentUser().then(
      (user) => settle(user),
      () => settle(null),
    );
  }

  return { useAuthStore, restore };
}

const auth = createAuthStore({ clearCache: () => queryClient.clear() });

export const useAuthStore = auth.useAuthStore;

void auth.restore();
