import { z } from "zod/mini";

/** The signed-in user as the core restores it or the service returns it. */
export const User = z.object({
  id: z.string(),
  displayName: z.string(),
  email: z.string(),
  emailVerified: z.boolean(),
});
export type User = z.infer<typeof User>;

/** The answer to a sign-in: either done, or a second factor is asked for with its token. */
export const LoginOutcome = z.discriminatedUnion("status", [
  z.object({ status: z.literal("authenticated"), user: User }),
  z.object({ status: z.literal("mfaRequired"), mfaToken: z.string() }),
]);
export type LoginOutcome = z.infer<typeof LoginOutcome>;

export const RegisterResult = z.object({ email: z.string(), verificationSent: z.boolean() });
export type RegisterResult = z.infer<typeof RegisterResult>;
