import { useState } from "react";
import { SearchIcon, TextInput, usePlatform } from "@mavlet/ui";
import { storeTexts } from "./texts";

/** The top bar's search box: Enter opens the search page with the trimmed text. */
export function QuickSearch() {
  const { navigate, routes } = usePlatform();
  const [text, setText] = useState("");
  return (
    <form
      role="search"
      className="app-no-drag w-full max-w-[22rem]"
      onSubmit={(event) => {
        event.preventDefault();
        const q = text.trim();
        if (!q) return;
        setText("");
        navigate(routes.search(q));
      }}
    >
      <TextInput
        variant="glass"
        icon={<SearchIcon />}
        value={text}
        onChange={(event) => setText(event.target.value)}
        placeholder={storeTexts.quickSearchPlaceholder}
        aria-label={storeTexts.quickSearchLabel}
      />
    </form>
  );
}
