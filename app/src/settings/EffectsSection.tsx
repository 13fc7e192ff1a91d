import { SparkleIcon, cx } from "@mavlet/ui";
import { detectEffects } from "../effects/detectEffects";
import { useEffectsMode, useEffectsStore } from "../effects/effectsStore";
import { SettingsCard } from "./SettingsCard";
import { settingsTexts as T } from "./texts";

export function EffectsSection() {
  const mode = useEffectsMode();
  const choice = useEffectsStore((s) => s.choice);
  const setChoice = useEffectsStore((s) => s.setChoice);
  const on = mode === "full";
  // Off by the probe, not by the user: say why, so the switch does not look broken.
  const detectedOff = choice === null && detectEffects() !== "full";
  return (
    <SettingsCard
      name="effects"
      icon={<SparkleIcon />}
      title={T.effectsTitle}
      description={T.effectsDescription}
    >
      <div className="flex items-center gap-4">
        <button
          type="button"
          role="switch"
          aria-checked={on}
          aria-label={T.effectsSwitch}
          onClick={() => setChoice(on ? "lite" : "full")}
          className={cx(
            "relative h-7 w-12 shrink-0 rounded-full transition-colors",
            on ? "bg-[var(--primary)]" : "bg-white/15",
          )}
        >
          <span
            aria-hidden="true"
            className={cx(
              "absolute top-1 size-5 rounded-full bg-white shadow transition-[inset-inline-start]",
              on ? "start-6" : "start-1",
            )}
          />
        </button>
        <p className="text-sm text-[var(--text-muted)]" data-effects-note="">
          {detectedOff ? T.effectsDetectedOff : T.effectsHint}
        </p>
      </div>
    </SettingsCard>
  );
}
