import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The desktop bridge is reached only through the client core (app/src/core: the command helper and
// the event subscriptions); screens, stores and shared components never touch it.
const BRIDGE = {
  group: ["**/bridge", "**/bridge/*"],
  message: "Only the client core (app/src/core) talks to the desktop bridge.",
};
const INVOKE = {
  group: ["**/core/invoke"],
  message: "Define the command in its area's api.ts with the helper of app/src/core/command.",
};
// The shared package reaches the launcher only through its platform contract.
const LAUNCHER = {
  group: ["**/app/src/**", "@mavlet/app", "@mavlet/app/**"],
  message: "The shared package never imports the launcher's own modules.",
};

export default tseslint.config(
  { ignores: ["app/dist/**", "build/**", "node_modules/**", "src/**", "tests/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "@typescript-eslint/consistent-type-imports": "error",
    },
  },
  {
    files: ["app/src/**/*.{ts,tsx}"],
    ignores: ["app/src/core/**", "app/src/bridge/**"],
    rules: { "no-restricted-imports": ["error", { patterns: [BRIDGE, INVOKE] }] },
  },
  {
    // A test may stand in for the core by mocking the raw invoke.
    files: ["app/src/**/*.test.ts"],
    ignores: ["app/src/core/**"],
    rules: { "no-restricted-imports": ["error", { patterns: [BRIDGE] }] },
  },
  {
    files: ["packages/ui/src/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [BRIDGE, INVOKE, LAUNCHER] }] },
  },
);
