import { createHash } from "node:crypto";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const appDir = fileURLToPath(new URL("../..", import.meta.url));
export const distDir = join(appDir, "dist");
export const policy = readFileSync(join(appDir, "content-security-policy.txt"), "utf8").trim();

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

/** The built files as the desktop shell holds them: request path → bytes. */
export function loadTable(): Map<string, Buffer> {
  const table = new Map<string, Buffer>();
  for (const name of readdirSync(distDir, { recursive: true }) as string[]) {
    const path = join(distDir, name);
    if (statSync(path).isFile()) table.set(`/${normalize(name).split("\\").join("/")}`, readFileSync(path));
  }
  return table;
}

const hashOf = (bytes: Buffer) => `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;

/**
 * The header the shell sends with the entry page: the policy of the meta tag, extended by the hashes
 * of the three scripts (command bridge, event bridge, main script), which only the page's own
 * origin may load.
 */
export function policyHeader(table: Map<string, Buffer>): string {
  const pick = (prefix: string) => [...table].find(([key]) => key.startsWith(prefix) && key.endsWith(".js"));
  const scripts = ["/assets/core-", "/assets/event-", "/assets/index-"].map((prefix) => {
    const entry = pick(prefix);
    if (!entry) throw new Error(`no ${prefix}*.js in the build`);
    return hashOf(entry[1]);
  });
  return `${policy}; script-src 'self' ${scripts.join(" ")}`;
}

/** Exact key, then key + ".html", then key + "/index.html", then the entry page. */
export function resolvePath(table: Map<string, Buffer>, path: string): string {
  for (const key of [path, `${path}.html`, `${path.replace(/\/$/, "")}/index.html`]) {
    if (table.has(key)) return key;
  }
  return "/index.html";
}

export interface TestServer {
  origin: string;
  close: () => Promise<void>;
}

export async function startServer(): Promise<TestServer> {
  const table = loadTable();
  const header = policyHeader(table);
  const server: Server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://127.0.0.1").pathname);
    const key = resolvePath(table, path);
    const headers: Record<string, string> = {
      "content-type": TYPES[extname(key)] ?? "application/octet-stream",
      "cache-control": "no-store",
    };
    if (key === "/index.html") headers["content-security-policy"] = header;
    res.writeHead(200, headers);
    res.end(table.get(key));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("no address");
  return {
    origin: `http://127.0.0.1:${address.port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
