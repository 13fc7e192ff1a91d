export type EffectsMode = "lite" | "full";

// Intel's integrated parts, AMD's integrated Radeon Graphics (Radeon(TM) Graphics, Radeon Vega N
// Graphics, Radeon NNNM Graphics) and the three software renderers; Intel's discrete Arc A and B
// series are strong enough for the full effects.
const WEAK = /intel|radeon(\(tm\))?( vega \d+| \d{3}m)? graphics|swiftshader|llvmpipe|basic render/i;
const STRONG_INTEL = /arc(\(tm\))? [ab]\d/i;

export const isWeakRenderer = (name: string) => WEAK.test(name) && !STRONG_INTEL.test(name);

/**
 * The mode this machine's graphics can carry: lite without a WebGL context that performs well, or
 * on a weak renderer; full otherwise, and when the probe itself fails.
 */
export function probeEffects(createCanvas: () => HTMLCanvasElement): EffectsMode {
  try {
    const gl = createCanvas().getContext("webgl", { failIfMajorPerformanceCaveat: true });
    if (!gl) return "lite";
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) ?? "") : "";
    gl.getExtension("WEBGL_lose_context")?.loseContext();
    return isWeakRenderer(renderer) ? "lite" : "full";
  } catch {
    return "full";
  }
}

let detected: EffectsMode | undefined;

/** The probe's answer, asked once per page load. */
export function detectEffects(): EffectsMode {
  detected ??= probeEffects(() => document.createElement("canvas"));
  return detected;
}
