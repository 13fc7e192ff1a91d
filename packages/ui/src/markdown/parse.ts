import { safeColor, safeHttpUrl } from "../links/href";

/**
 * The service's small markdown dialect, parsed into a plain tree. The view builds elements from the
 * tree, never an HTML string, so no text of the service is ever interpreted as markup.
 */
export type Inline =
  | { t: "text"; text: string }
  | { t: "image"; alt: string; src: string }
  | { t: "color"; color: string; children: Inline[] }
  | { t: "link"; href: string; text: string }
  | { t: "bold" | "italic" | "strike" | "underline"; children: Inline[] }
  | { t: "code"; text: string };

export type Block =
  | { t: "heading"; level: 1 | 2 | 3; children: Inline[] }
  | { t: "figure"; src: string; alt: string }
  | { t: "paragraph"; children: Inline[] }
  | { t: "list"; ordered: boolean; items: Inline[][] };

type Rule = { re: RegExp; make: (m: RegExpExecArray) => Inline[] };

const text = (value: string): Inline => ({ t: "text", text: value });

// Tried in this order at each place; the first that matches there wins.
const RULES: Rule[] = [
  {
    re: /!\[([^\]]*)\]\(([^)\s]+)\)/y,
    make: (m) => (safeHttpUrl(m[2]!) ? [{ t: "image", alt: m[1]!, src: m[2]! }] : [text(m[0])]),
  },
  {
    re: /\[color=([#a-zA-Z0-9]+)\]([\s\S]+?)\[\/color\]/y,
    make: (m) =>
      safeColor(m[1]!) ? [{ t: "color", color: m[1]!, children: parseInline(m[2]!) }] : [text(m[0])],
  },
  {
    re: /\[([^\]]+)\]\(([^)\s]+)\)/y,
    make: (m) => (safeHttpUrl(m[2]!) ? [{ t: "link", href: m[2]!, text: m[1]! }] : [text(m[1]!)]),
  },
  { re: /\*\*([^*]+)\*\*/y, make: (m) => [{ t: "bold", children: parseInline(m[1]!) }] },
  { re: /\*([^*]+)\*/y, make: (m) => [{ t: "italic", children: parseInline(m[1]!) }] },
  { re: /~~([^~]+)~~/y, make: (m) => [{ t: "strike", children: parseInline(m[1]!) }] },
  { re: /__([^_]+)__/y, make: (m) => [{ t: "underline", children: parseInline(m[1]!) }] },
  { re: /`([^`]+)`/y, make: (m) => [{ t: "code", text: m[1]! }] },
];

const MARKERS = new Set(["!", "[", "*", "~", "_", "`"]);

export function parseInline(source: string): Inline[] {
  const out: Inline[] = [];
  let plainFrom = 0;
  let pos = 0;
  while (pos < source.length) {
    let matched = false;
    if (MARKERS.has(source[pos]!)) {
      for (const rule of RULES) {
        rule.re.lastIndex = pos;
        const m = rule.re.exec(source);
        if (!m) continue;
        if (pos > plainFrom) out.push(text(source.slice(plainFrom, pos)));
        out.push(...rule.make(m));
        pos += m[0].length;
        plainFrom = pos;
        matched = true;
        break;
      }
    }
    if (!matched) pos += 1;
  }
  if (plainFrom < source.length) out.push(text(source.slice(plainFrom)));
  return out;
}

const HEADING = /^(#{1,3})\s+(.+)$/;
const BLOCK_IMAGE = /^!\[([^\]]*)\]\(([^)\s]+)\)$/;
const UNORDERED = /^[-*]\s+(.+)$/;
const ORDERED = /^\d+[.)]\s+(.+)$/;

export function parseBlocks(source: string): Block[] {
  const blocks: Block[] = [];
  let paragraph: string[] | null = null;
  let list: { ordered: boolean; items: Inline[][] } | null = null;

  const endParagraph = () => {
    if (paragraph) blocks.push({ t: "paragraph", children: parseInline(paragraph.join(" ")) });
    paragraph = null;
  };
  const endList = () => {
    if (list) blocks.push({ t: "list", ordered: list.ordered, items: list.items });
    list = null;
  };

  for (const raw of source.replace(/\r\n/g, "\n").split("\n")) {
    const line = raw.trim();
    if (line === "") {
      endParagraph();
      endList();
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      endParagraph();
      endList();
      const level = heading[1]!.length as 1 | 2 | 3;
      blocks.push({ t: "heading", level, children: parseInline(heading[2]!) });
      continue;
    }
    const image = BLOCK_IMAGE.exec(line);
    if (image) {
      endParagraph();
      endList();
      if (safeHttpUrl(image[2]!)) blocks.push({ t: "figure", src: image[2]!, alt: image[1]! });
      else blocks.push({ t: "paragraph", children: [text(line)] });
      continue;
    }
    const unordered = UNORDERED.exec(line);
    const ordered = unordered ? null : ORDERED.exec(line);
    const item = unordered ?? ordered;
    if (item) {
      endParagraph();
      const isOrdered = ordered !== null;
      if (!list || list.ordered !== isOrdered) {
        endList();
        list = { ordered: isOrdered, items: [] };
      }
      list.items.push(parseInline(item[1]!));
      continue;
    }
    endList();
    (paragraph ??= []).push(line);
  }
  endParagraph();
  endList();
  return blocks;
}
