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

// The interface's script has a size budget, so the libraries are used in their smaller forms: zod's
// mini build (functions instead of methods, the same parsing), and motion's `m` components, whose
// features LazyMotion loads once for the whole app (app/src/frame/AppProviders): the animation and
// gesture features only; layout and drag animations would add a sixth of the script. Likewise the
// plain router of react-router, without the data router's loaders, actions and error pages.
const HEAVY = [
  { name: "zod", message: 'Import "zod/mini": the classic build carries every method on every schema.' },
  { name: "zod/v4", message: 'Import "zod/mini".' },
  { name: "zod/v4/classic", message: 'Import "zod/mini".' },
  { name: "framer-motion", message: 'Import from "motion/react", and animate with `m` components.' },
  {
    name: "motion/react",
    importNames: ["motion", "domMax", "LayoutGroup", "Reorder"],
    message:
      "Use `m` components with animation and gesture props: `motion` bundles every feature, and the app loads no layout or drag features (LazyMotion in app/src/frame/AppProviders).",
  },
  {
    name: "motion/react",
    importNames: ["animate"],
    message:
      "Animate a number or a motion value with `animateSingleValue`: `animate` also carries sequences and element animation.",
  },
  {
    name: "react-router",
    importNames: [
      "createBrowserRouter",
      "createHashRouter",
      "createMemoryRouter",
      "RouterProvider",
      "useLoaderData",
      "useRouteLoaderData",
      "useActionData",
      "useFetcher",
      "useFetchers",
      "useNavigation",
      "useRevalidator",
      "useRouteError",
      "useBlocker",
      "useMatches",
      "Form",
      "ScrollRestoration",
      "Await",
    ],
    message:
      "The interface runs the plain browser router (app/src/frame/router): the data router's APIs are not in it.",
  },
];
// Without the layout and drag features these props of an `m` component would do nothing, silently.
const NO_LAYOUT_PROPS = {
  selector:
    "JSXOpeningElement[name.object.name='m'] > JSXAttribute[name.name=/^(layout|layoutId|layoutDependency|layoutScroll|layoutRoot|drag|dragConstraints|dragElastic|dragMomentum|dragSnapToOrigin|onDrag|onDragStart|onDragEnd)$/]",
  message: "The app loads no layout or drag features: animate a transform or a size instead.",
};
// A form that left validation to the webview showed its English bubbles ("Enter an email
// address", "Match the requested format") in the Persian interface: every form judges its fields in
// its submit handler and says what is wrong in Persian.
const OWN_VALIDATION = {
  selector: "JSXOpeningElement[name.name='form']:not(:has(JSXAttribute[name.name='noValidate']))",
  message: "Give the form noValidate and check its fields in the submit handler, with Persian messages.",
};
const restrict = (...patterns) => ["error", { paths: HEAVY, patterns }];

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
      "no-restricted-imports": restrict(),
      "no-restricted-syntax": ["error", NO_LAYOUT_PROPS, OWN_VALIDATION],
    },
  },
  {
    files: ["app/src/**/*.{ts,tsx}"],
    ignores: ["app/src/core/**", "app/src/bridge/**"],
    rules: { "no-restricted-imports": restrict(BRIDGE, INVOKE) },
  },
  {
    // A test may stand in for the core by mocking the raw invoke.
    files: ["app/src/**/*.test.ts"],
    ignores: ["app/src/core/**"],
    rules: { "no-restricted-imports": restrict(BRIDGE) },
  },
  {
    files: ["packages/ui/src/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrict(BRIDGE, INVOKE, LAUNCHER) },
  },
);
