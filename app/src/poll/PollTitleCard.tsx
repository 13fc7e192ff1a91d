import { useEffect, useState, type CSSProperties } from "react";
import { CheckIcon, CoverArt, ExternalLink, Hint, PlusIcon, TitleMarquee, toPersianDigits } from "@mavlet/ui";
import type { PollTitle } from "@mavlet/ui/contract";
import { titleColour } from "./ballot";
import { pollTexts as T } from "./texts";

const POP_MS = 420;

export interface VoteState {
  /** The round is open and the user may vote in it. */
  shown: boolean;
  spent: boolean;
  pending: boolean;
  onChoose: (cast: boolean) => void;
}

export function PollTitleCard({ title, eager, vote }: { title: PollTitle; eager: boolean; vote: VoteState }) {
  const colour = titleColour(title.id);
  const name = <TitleMarquee title={title.name} className="text-sm font-bold" />;
  return (
    <article
      className="poll-card glass flex flex-col overflow-hidden rounded-[var(--radius-3xl)]"
      style={{ "--title-colour": colour } as CSSProperties}
      data-chosen={title.votedByMe ? "" : undefined}
      data-poll-title={title.id}
    >
      <div className="relative">
        <CoverArt color={colour} image={title.cover} eager={eager} className="aspect-[2/3] w-full" />
        <div className="art-scrim pointer-events-none absolute inset-x-0 bottom-0 h-1/2" aria-hidden="true" />
      </div>
      <div className="flex items-center gap-2 p-3">
        <div className="min-w-0 flex-1">
          {title.igdbUrl ? (
            <ExternalLink href={title.igdbUrl} title={T.igdb(title.name)} className="block hover:underline">
              {name}
            </ExternalLink>
          ) : (
            name
          )}
          {title.releaseYear !== undefined && (
            <p className="text-xs text-muted">{toPersianDigits(title.releaseYear)}</p>
          )}
        </div>
        {vote.shown && <VoteButton selected={title.votedByMe} {...vote} />}
      </div>
    </article>
  );
}

function VoteButton({ selected, spent, pending, onChoose }: VoteState & { selected: boolean }) {
  const [was, setWas] = useState(selected);
  const [popping, setPopping] = useState(false);
  if (was !== selected) {
    setWas(selected);
    setPopping(true);
  }
  useEffect(() => {
    if (!popping) return;
    const timer = setTimeout(() => setPopping(false), POP_MS);
    return () => clearTimeout(timer);
  }, [popping, was]);

  const label = selected ? T.retract : spent ? T.spent : T.vote;
  return (
    <Hint label={label}>
      {/* A disabled button takes no pointer: the hint hangs on a wrapper around it. */}
      <span className="inline-flex shrink-0">
        <button
          type="button"
          aria-label={label}
          aria-pressed={selected}
          disabled={pending || (spent && !selected)}
          onClick={() => onChoose(!selected)}
          className="choice-key"
          data-popping={popping ? "" : undefined}
        >
          {selected ? <CheckIcon className="size-4" /> : <PlusIcon className="size-4" />}
        </button>
      </span>
    </Hint>
  );
}
