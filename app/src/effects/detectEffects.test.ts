import { describe, expect, it } from "vitest";
import { isWeakRenderer, probeEffects } from "./detectEffects";

describe("isWeakRenderer", () => {
  it.each([
    ["Intel(R) UHD Graphics 620", true],
    ["ANGLE (Intel, Intel(R) Iris(R) Xe Graphics Direct3D11 vs_5_0 ps_5_0, D3D11)", true],
    ["Intel(R) Arc(TM) A770 Graphics", false],
    ["Intel(R) Arc B580 Graphics", false],
    ["AMD Radeon(TM) Graphics", true],
    ["AMD Radeon Graphics", true],
    ["AMD Radeon Vega 8 Graphics", true],
    ["AMD Radeon 780M Graphics", true],
    ["AMD Radeon RX 6600", false],
    ["Google SwiftShader", true],
    ["llvmpipe (LLVM 15.0.6, 256 bits)", true],
    ["Microsoft Basic Render Driver", true],
    ["NVIDIA GeForce RTX 3060/PCIe/SSE2", false],
    ["", false],
  ])("%j: %s", (name, weak) => {
    expect(isWeakRenderer(name)).toBe(weak);
  });
});

/** A canvas whose WebGL context answers as the test says. */
function canvas(gl: null | { renderer?: string; lose?: () => void; throws?: boolean }) {
  const context = gl && {
    getExtension: (name: string) => {
      if (gl.throws) throw new Error("lost");
      if (name === "WEBGL_debug_renderer_info")
        return gl.renderer === undefined ? null : { UNMASKED_RENDERER_WEBGL: 7 };
      if (name === "WEBGL_lose_context") return gl.lose ? { loseContext: gl.lose } : null;
      return null;
    },
    getParameter: (p: number) => (p === 7 ? gl.renderer : null),
  };
  return () => ({ getContext: () => context }) as unknown as HTMLCanvasElement;
}

describe("probeEffects", () => {
  it.each([
    ["no context that performs well", canvas(null), "lite"],
    ["a weak renderer", canvas({ renderer: "Intel(R) UHD Graphics 620" }), "lite"],
    ["a strong renderer", canvas({ renderer: "AMD Radeon RX 6600" }), "full"],
    ["a context that hides its renderer", canvas({}), "full"],
    ["a probe that throws", canvas({ throws: true }), "full"],
  ])("gives %s %s", (_name, create, mode) => {
    expect(probeEffects(create)).toBe(mode);
  });

  it("asks for a context without a major performance caveat and releases it at once", () => {
    let options: unknown;
    let released = false;
    const create = () =>
      ({
        getContext: (_kind: string, o: unknown) => {
          options = o;
          return canvas({ renderer: "x", lose: () => (released = true) })()!.getContext("webgl");
        },
      }) as unknown as HTMLCanvasElement;
    probeEffects(create);
    expect(options).toEqual({ failIfMajorPerformanceCaveat: true });
    expect(released).toBe(true);
  });
});
