import { Button, SearchIcon, TextInput, toPersianDigits } from "@mavlet/ui";
import { isFilterActive, type FilterOption, type LibraryFilter } from "./filter";
import { libraryTexts as T } from "./texts";

const optionText = (o: FilterOption) => `${o.label} (${toPersianDigits(o.count)})`;

function Select({
  id,
  label,
  all,
  value,
  options,
  onChange,
}: {
  id: string;
  label: string;
  all: string;
  value: string;
  options: FilterOption[];
  onChange: (value: string) => void;
}) {
  return (
    <label htmlFor={id} className="flex items-center gap-2 text-sm">
      <span className="text-[var(--text-muted)]">{label}</span>
      <select
        id={id}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="glass-inset h-11 rounded-[var(--radius-control)] px-3"
      >
        <option value="">{all}</option>
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {optionText(o)}
          </option>
        ))}
      </select>
    </label>
  );
}

export function LibraryFilterBar({
  filter,
  onChange,
  platforms,
  genres,
  shown,
  total,
}: {
  filter: LibraryFilter;
  onChange: (filter: LibraryFilter) => void;
  platforms: FilterOption[];
  genres: FilterOption[];
  shown: number;
  total: number;
}) {
  return (
    <div className="glass sticky top-0 z-10 flex flex-wrap items-center gap-3 rounded-[var(--radius-2xl)] p-3">
      <label htmlFor="library-q" className="sr-only">
        {T.searchLabel}
      </label>
      <div className="min-w-56 flex-1">
        <TextInput
          id="library-q"
          type="search"
          icon={<SearchIcon className="size-4" />}
          placeholder={T.searchPlaceholder}
          value={filter.q}
          onChange={(e) => onChange({ ...filter, q: e.target.value })}
        />
      </div>
      {platforms.length > 1 && (
        <Select
          id="library-platform"
          label={T.platform}
          all={T.allPlatforms}
          value={filter.platform}
          options={platforms}
          onChange={(platform) => onChange({ ...filter, platform })}
        />
      )}
      {genres.length > 1 && (
        <Select
          id="library-genre"
          label={T.genre}
          all={T.allGenres}
          value={filter.genre}
          options={genres}
          onChange={(genre) => onChange({ ...filter, genre })}
        />
      )}
      {isFilterActive(filter) && (
        <Button variant="ghost" size="sm" onClick={() => onChange({ q: "", platform: "", genre: "" })}>
          {T.clearAll}
        </Button>
      )}
      <span className="ms-auto text-sm text-[var(--text-muted)]" data-library-count="">
        {shown < total
          ? T.countShown(toPersianDigits(shown), toPersianDigits(total))
          : T.countAll(toPersianDigits(total))}
      </span>
    </div>
  );
}
