import type { CSSProperties, ReactNode } from "react";
import { SearchIcon, Spinner, cx, formatNumber } from "@mavlet/ui";
import { SORTS, asSort, type PollSort } from "./ballot";
import { pollTexts as T, sortLabels } from "./texts";

function Lens({
  on,
  colour,
  onToggle,
  children,
}: {
  on: boolean;
  colour: string;
  onToggle: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-pressed={on}
      onClick={onToggle}
      className="poll-lens"
      style={{ "--lens": colour } as CSSProperties}
    >
      {children}
    </button>
  );
}

/** Search, the two filters and the order of the titles; it stays under the top bar while scrolling. */
export function PollFilterBar({
  term,
  onTerm,
  busy,
  open,
  mine,
  onMine,
  topSize,
  top,
  onTop,
  sort,
  onSort,
  total,
}: {
  term: string;
  onTerm: (term: string) => void;
  busy: boolean;
  open: boolean;
  mine: boolean;
  onMine: (mine: boolean) => void;
  topSize: number;
  top: boolean;
  onTop: (top: boolean) => void;
  sort: PollSort;
  onSort: (sort: PollSort) => void;
  total: number;
}) {
  return (
    <div
      className="glass sticky top-0 z-10 flex flex-wrap items-center gap-3 rounded-[var(--radius-3xl)] p-3"
      data-poll-filters=""
    >
      <label className="glass-inset flex h-10 min-w-[16rem] flex-1 items-center gap-2 rounded-[var(--radius-control)] px-3">
        <SearchIcon className="size-4 shrink-0 text-muted" />
        <input
          type="search"
          aria-label={T.search}
          placeholder={T.searchPlaceholder}
          value={term}
          onChange={(event) => onTerm(event.target.value)}
          className="min-w-0 flex-1 bg-transparent text-sm outline-none placeholder:text-faint"
        />
        {busy && <Spinner className="size-4" />}
      </label>
      {open && (
        <Lens on={mine} colour="var(--success)" onToggle={() => onMine(!mine)}>
          {T.mine}
        </Lens>
      )}
      {topSize > 0 && (
        <Lens on={top} colour="var(--warning)" onToggle={() => onTop(!top)}>
          {T.top(formatNumber(topSize))}
        </Lens>
      )}
      <select
        aria-label={T.sortLabel}
        value={sort}
        onChange={(event) => onSort(asSort(event.target.value))}
        className={cx("glass-inset h-10 rounded-[var(--radius-control)] px-3 text-sm outline-none")}
      >
        {SORTS.map((value) => (
          <option key={value} value={value}>
            {sortLabels[value]}
          </option>
        ))}
      </select>
      <span className="ms-auto text-sm text-muted" data-poll-count="">
        {T.count(formatNumber(total))}
      </span>
    </div>
  );
}
