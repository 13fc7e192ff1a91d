import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

/**
 * The import rules of the lint configuration, which every branch's new code meets at merge time.
 * Each override block restates the whole rule, so a block that forgot one of the lists would let
 * that list's imports through in its folder; every case runs in each folder.
 */
const root = fileURLToPath(new URL("../../", import.meta.url));
const eslint = new ESLint({ cwd: root });

async function restricted(file: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: `${root}${file}` });
  return result!.messages.filter((m) => m.ruleId === "no-restricted-imports").map((m) => m.message);
}

const FOLDERS = ["app/src/store/Probe.tsx", "app/src/store/Probe.test.ts", "packages/ui/src/cards/Probe.tsx"];

describe("the lint rules on imports", () => {
  it.each(FOLDERS)("refuse the heavy forms of zod and motion in %s", async (file) => {
    const cases: [string, RegExp][] = [
      ['import { z } from "zod";\nexport const A = z.string();', /zod\/mini/],
      ['import { z } from "zod/v4";\nexport const A = z.string();', /zod\/mini/],
      ['import { motion } from "motion/react";\nexport const A = motion.div;', /`m` components/],
      ['import { motion as M } from "motion/react";\nexport const A = M.div;', /`m` components/],
      ['import { m } from "framer-motion";\nexport const A = m.div;', /motion\/react/],
      ['import { LayoutGroup } from "motion/react";\nexport const A = LayoutGroup;', /`m` components/],
      ['import { domMax } from "motion/react";\nexport const A = domMax;', /`m` components/],
      ['import { animate } from "motion/react";\nexport const A = animate;', /animateSingleValue/],
      [
        'import { useLoaderData } from "react-router";\nexport const A = useLoaderData;',
        /plain browser router/,
      ],
    ];
    for (const [code, message] of cases) {
      const messages = await restricted(file, code);
      expect(messages, code).toHaveLength(1);
      expect(messages[0], code).toMatch(message);
    }
  });

  it.each(FOLDERS)("accept the small forms in %s", async (file) => {
    const code = [
      'import { z } from "zod/mini";',
      'import { AnimatePresence, m, useReducedMotion } from "motion/react";',
      'import { Link, useNavigate } from "react-router";',
      "export const A = [z.nullable(z.string()), AnimatePresence, m.div, useReducedMotion, Link, useNavigate];",
    ].join("\n");
    expect(await restricted(file, code)).toEqual([]);
  });

  it.each(FOLDERS)("refuse layout and drag props on m components in %s", async (file) => {
    const code = (props: string) =>
      `import { m } from "motion/react";\nexport const A = () => <m.div ${props} />;`;
    const [refused] = await eslint.lintText(code('layoutId="pill" drag'), {
      filePath: `${root}${file.replace(/\.tsx?$/, ".tsx")}`,
    });
    expect(refused!.messages.filter((x) => x.ruleId === "no-restricted-syntax")).toHaveLength(2);
    const [kept] = await eslint.lintText(code("animate={{ y: 0 }} whileHover={{ scale: 1.02 }}"), {
      filePath: `${root}${file.replace(/\.tsx?$/, ".tsx")}`,
    });
    expect(kept!.messages).toEqual([]);
  });

  it("still keep the bridge to the client core", async () => {
    const code = 'import { invoke } from "../bridge/core";\nexport const A = invoke;';
    expect(await restricted("app/src/store/Probe.tsx", code)).toHaveLength(1);
    expect(await restricted("app/src/core/Probe.ts", code)).toEqual([]);
  });
});
