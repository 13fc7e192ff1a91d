import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useDebouncedValue } from "@mavlet/ui";

/**
 * The text of a search box that writes itself into the address 300 ms after the last keystroke,
 * replacing the current history entry, and is reset from the address whenever that changes to
 * something other than the box's own trimmed text.
 * `hrefOf` turns the trimmed text into the address; nothing is written while it equals `current`.
 */
export function useDebouncedHref(current: string, hrefOf: (text: string) => string) {
  const navigate = useNavigate();
  const [text, setText] = useState(current);
  const debounced = useDebouncedValue(text, 300);
  const latest = useRef({ current, hrefOf });
  latest.current = { current, hrefOf };

  // The box is reset only when the address says something other than the box: the address holds
  // the trimmed text, and taking it over would eat the space typed before the next word.
  useEffect(() => setText((typed) => (typed.trim() === current ? typed : current)), [current]);

  // Only a settled keystroke writes: a change of the address alone (going back) must not be undone
  // by the text that was typed before it.
  useEffect(() => {
    const trimmed = debounced.trim();
    if (trimmed !== latest.current.current) {
      void navigate(latest.current.hrefOf(trimmed), { replace: true });
    }
  }, [debounced, navigate]);

  return [text, setText] as const;
}
