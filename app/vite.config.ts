import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";

const here = fileURLToPath(new URL(".", import.meta.url));

// The policy text lives in one file so that the entry page's meta tag and the header the desktop
// shell sends stay byte for byte the same: the webview applies both, and a source missing from
// either one blocks the resource.
const policy = readFileSync(`${here}content-security-policy.txt`, "utf8").trim();

// The built files the desktop shell embeds, and nothing else: an extra chunk or an inlined font
// would silently change what the shell serves and which script hashes it must send.
const EXPECTED = [
  /^index\.html$/,
  /^assets\/index-[\w-]+\.js$/,
  /^assets\/index-[\w-]+\.css$/,
  /^assets\/core-[\w-]+\.js$/,
  /^assets\/event-[\w-]+\.js$/,
  /^brand\/mavlet-logo\.svg$/,
  /^assets\/vazirmatn-arabic-wght-normal-[\w-]+\.woff2$/,
  /^assets\/vazirmatn-latin-wght-normal-[\w-]+\.woff2$/,
  /^assets\/vazirmatn-latin-ext-wght-normal-[\w-]+\.woff2$/,
];

function embeddedFiles(): Plugin {
  return {
    name: "mavlet-embedded-files",
    apply: "build",
    transformIndexHtml: (html) => html.replace("%MAVLET_CSP%", policy),
    // Run once everything, the public folder included, is on disk.
    closeBundle() {
      const dir = `${here}dist`;
      const names = (readdirSync(dir, { recursive: true }) as string[])
        .map((n) => n.split("\\").join("/"))
        .filter((n) => statSync(`${dir}/${n}`).isFile())
        .sort();
      const unexpected = names.filter((n) => !EXPECTED.some((re) => re.test(n)));
      const missing = EXPECTED.filter((re) => !names.some((n) => re.test(n)));
      if (unexpected.length || missing.length) {
        this.error(
          `built files differ from the embedded set: unexpected ${JSON.stringify(unexpected)}, missing ${missing.map(String).join(" ")}`,
        );
      }
      const rows = names.map((name) => {
        const bytes = readFileSync(`${dir}/${name}`);
        const stored = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
        const hash = name.endsWith(".js")
          ? `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`
          : "";
        return { name, served: bytes.length, stored, hash };
      });
      const width = Math.max(...rows.map((r) => r.name.length));
      const lines = rows.map(
        (r) =>
          `  /${r.name.padEnd(width)}  ${String(r.served).padStart(9)} B  ${String(r.stored).padStart(9)} B brotli  ${r.hash}`,
      );
      console.log(`\nembedded files (${rows.length}):\n${lines.join("\n")}`);
    },
  };
}

// react-router publishes no production condition: its package resolves to the build with the
// development warnings unless the script is pointed at the production one.
const routerProduction = `${dirname(createRequire(import.meta.url).resolve("react-router/package.json"))}/dist/production/index.mjs`;

export default defineConfig(({ command }) => ({
  root: here,
  plugins: [react(), tailwindcss(), embeddedFiles()],
  resolve: command === "build" ? { alias: [{ find: /^react-router$/, replacement: routerProduction }] } : {},
  define: {
    // The service's public web site (forgot-password page); a deployment setting of the build.
    __MAVLET_SITE_ORIGIN__: JSON.stringify(process.env.MAVLET_SITE_ORIGIN ?? "https://mavlet.ir"),
    // The outside donation service that takes wallet top-ups; a deployment setting of the build.
    __MAVLET_DONATION_ORIGIN__: JSON.stringify(process.env.MAVLET_DONATION_ORIGIN ?? "https://daramet.com"),
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // Terser packs the script a few per cent tighter than esbuild, which keeps the whole interface
    // within its size budget. Anonymous functions that never read `this` become arrows: none of
    // them is a constructor (the output keeps classes as classes).
    minify: "terser",
    terserOptions: {
      ecma: 2020,
      module: true,
      compress: { passes: 3, unsafe_arrows: true },
    },
    cssCodeSplit: false,
    // No preload tags or polyfill: the entry page holds exactly one script and one stylesheet.
    modulePreload: false,
    // Fonts stay files (fetched per subset only when a character needs them), never data URLs.
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    chunkSizeWarningLimit: 2000,
    rollupOptions: {
      // The event bridge is an entry of its own so that every build holds it, whether or not a
      // screen subscribes yet; the main script still loads it only on first use.
      preserveEntrySignatures: "exports-only",
      input: { index: `${here}index.html`, event: `${here}src/bridge/event.ts` },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        // One stylesheet, named after the entry page like the main script.
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith(".css"))
            ? "assets/index-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
      onwarn(warning, warn) {
        // zod's sources carry comments that Rollup reports and drops; nothing to act on.
        if (warning.code === "INVALID_ANNOTATION") return;
        warn(warning);
      },
    },
  },
}));
