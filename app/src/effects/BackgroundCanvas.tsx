import { useEffect, useRef } from "react";
import { useReducedMotion } from "motion/react";
import type { EffectsMode } from "./detectEffects";
import { useEffectsMode } from "./effectsStore";

const HUES = [288, 320, 196, 268, 336, 205];
const GLOW_HUE = 292;
/** Drawn at 30% of the box and scaled up by the webview; the blur hides the coarse pixels. */
const SCALE = 0.3;
const FPS: Record<EffectsMode, number> = { full: 15, lite: 8 };
/** A longer pause (a busy page, a frame that came late) must not make the blobs jump. */
const MAX_STEP_MS = 250;
/** How strongly the blobs show over the backdrop's still layers. */
const BLOB_ALPHA = 0.7;
/** The page background, --bg of the theme. */
const BACKGROUND = "#0b0916";

/**
 * The backdrop's still layers under the blobs, as the theme draws them: --primary at 22% from above
 * the top end and --accent at 18% from below the start, each fading out at 60% of its ellipse, and
 * the darkened edges of --vignette. Each is [centre x, centre y, radius x, radius y] as parts of the
 * box, and its colour stops.
 */
const STILL_LAYERS: [number[], [number, string][]][] = [
  [
    [0.8, -0.1, 1.1, 0.9],
    [
      [0, "rgba(156, 99, 255, 0.22)"],
      [0.6, "rgba(156, 99, 255, 0)"],
    ],
  ],
  [
    [0, 1.1, 1, 0.9],
    [
      [0, "rgba(0, 216, 224, 0.18)"],
      [0.6, "rgba(0, 216, 224, 0)"],
    ],
  ],
  [
    [0.5, 0, 1.2, 1],
    [
      [0.4, "rgba(1, 0, 3, 0)"],
      [1, "rgba(1, 0, 3, 0.6)"],
    ],
  ],
];

interface Blob {
  x: number;
  y: number;
  vx: number;
  vy: number;
  r: number;
  hue: number;
  fill?: CanvasGradient;
}

/** One still layer of the backdrop, an elliptical gradient over the whole box, ready to draw. */
interface StillLayer {
  fill: CanvasGradient;
  transform: [number, number, number, number, number, number];
  box: [number, number, number, number];
}

function stillLayer(
  ctx: CanvasRenderingContext2D,
  [cx, cy, rx, ry]: number[],
  stops: [number, string][],
  width: number,
  height: number,
): StillLayer {
  // A circle of the ellipse's width, squeezed to its height: the canvas has no elliptical gradient.
  const [x, y, r, squeeze] = [cx! * width, cy! * height, rx! * width, (ry! * height) / (rx! * width)];
  const fill = ctx.createRadialGradient(0, 0, 0, 0, 0, r);
  for (const [at, color] of stops) fill.addColorStop(at, color);
  return { fill, transform: [1, 0, 0, squeeze, x, y], box: [-x, -y / squeeze, width, height / squeeze] };
}

function fillOf(ctx: CanvasRenderingContext2D, r: number, hue: number): CanvasGradient {
  // Built around the origin once per size; each frame moves the drawing, not the gradient.
  const g = ctx.createRadialGradient(0, 0, 0, 0, 0, r);
  g.addColorStop(0, `hsla(${hue}, 92%, 62%, 0.5)`);
  g.addColorStop(1, `hsla(${hue}, 92%, 62%, 0)`);
  return g;
}

/**
 * The frame's drifting colour background: six additive blobs and a glow that follows the pointer,
 * drawn off screen at low resolution and copied through one blur. It moves only while the launcher
 * is the focused, visible window, at 15 frames a second (8 in lite mode); under reduced motion it
 * is one still frame, redrawn when the window is resized.
 *
 * The canvas holds the whole backdrop in one opaque picture, the still gradients under the blobs
 * included: where the webview paints the page without composited layers, each frame repaints the
 * window, and one picture is far cheaper to repaint than the canvas over three gradient layers.
 */
export function BackgroundCanvas() {
  const ref = useRef<HTMLCanvasElement>(null);
  const mode = useEffectsMode();
  const reduced = useReducedMotion() ?? false;

  useEffect(() => {
    const canvas = ref.current;
    const ctx = canvas?.getContext("2d", { alpha: false });
    const off = document.createElement("canvas");
    const offCtx = off.getContext("2d");
    if (!canvas || !ctx || !offCtx) return;
    const interval = 1000 / FPS[mode];
    let width = 1;
    let height = 1;
    let blobs: Blob[] = [];
    let still: StillLayer[] = [];
    const glow = {
      x: 0,
      y: 0,
      tx: 0,
      ty: 0,
      inside: false,
      r: 1,
      fill: undefined as CanvasGradient | undefined,
    };

    const draw = () => {
      offCtx.clearRect(0, 0, width, height);
      offCtx.globalCompositeOperation = "lighter";
      const square = (x: number, y: number, r: number, fill: CanvasGradient | undefined) => {
        if (!fill) return;
        offCtx.setTransform(1, 0, 0, 1, x, y);
        offCtx.fillStyle = fill;
        offCtx.fillRect(-r, -r, 2 * r, 2 * r);
      };
      for (const b of blobs) square(b.x, b.y, b.r, b.fill);
      if (glow.inside) square(glow.x, glow.y, glow.r, glow.fill);
      offCtx.setTransform(1, 0, 0, 1, 0, 0);
      offCtx.globalCompositeOperation = "source-over";
      ctx.fillStyle = BACKGROUND;
      ctx.fillRect(0, 0, width, height);
      for (const layer of still) {
        ctx.setTransform(...layer.transform);
        ctx.fillStyle = layer.fill;
        ctx.fillRect(...layer.box);
      }
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = BLOB_ALPHA;
      ctx.filter = `blur(${34 * SCALE}px) saturate(140%)`;
      ctx.drawImage(off, 0, 0);
      ctx.filter = "none";
      ctx.globalAlpha = 1;
    };

    const size = () => {
      const box = canvas.getBoundingClientRect();
      width = Math.max(1, Math.round(box.width * SCALE));
      height = Math.max(1, Math.round(box.height * SCALE));
      canvas.width = off.width = width;
      canvas.height = off.height = height;
      const short = Math.min(width, height);
      if (blobs.length === 0) {
        blobs = HUES.map((hue) => {
          const angle = Math.random() * 2 * Math.PI;
          const speed = 0.012 + Math.random() * 0.018;
          return {
            x: Math.random() * width,
            y: Math.random() * height,
            vx: Math.cos(angle) * speed,
            vy: Math.sin(angle) * speed,
            r: short * (0.42 + Math.random() * 0.24),
            hue,
          };
        });
        glow.x = glow.tx = width / 2;
        glow.y = glow.ty = height / 2;
      }
      for (const b of blobs) b.fill = fillOf(offCtx, b.r, b.hue);
      glow.r = short * 0.4;
      glow.fill = fillOf(offCtx, glow.r, GLOW_HUE);
      still = STILL_LAYERS.map(([shape, stops]) => stillLayer(ctx, shape, stops, width, height));
      if (reduced) draw();
    };

    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame = 0;
    let last = 0;
    let running = false;
    const step = () => {
      timer = setTimeout(() => (frame = requestAnimationFrame(step)), interval);
      const now = performance.now();
      const dt = Math.min(MAX_STEP_MS, now - last);
      last = now;
      for (const b of blobs) {
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        // Back onto the edge it crossed, heading inwards.
        if (b.x < 0) [b.x, b.vx] = [0, Math.abs(b.vx)];
        else if (b.x > width) [b.x, b.vx] = [width, -Math.abs(b.vx)];
        if (b.y < 0) [b.y, b.vy] = [0, Math.abs(b.vy)];
        else if (b.y > height) [b.y, b.vy] = [height, -Math.abs(b.vy)];
      }
      glow.x += (glow.tx - glow.x) * 0.22;
      glow.y += (glow.ty - glow.y) * 0.22;
      draw();
    };
    const start = () => {
      if (reduced || running) return;
      running = true;
      // Resumes where it stopped: the time away does not count as movement.
      last = performance.now();
      frame = requestAnimationFrame(step);
    };
    const stop = () => {
      running = false;
      clearTimeout(timer);
      cancelAnimationFrame(frame);
    };
    const onVisibility = () => (document.hidden ? stop() : start());
    const onMove = (event: MouseEvent) => {
      const box = canvas.getBoundingClientRect();
      glow.tx = (event.clientX - box.left) * SCALE;
      glow.ty = (event.clientY - box.top) * SCALE;
      glow.inside = true;
    };
    const onLeave = () => (glow.inside = false);

    const observer = new ResizeObserver(size);
    observer.observe(canvas);
    size();
    if (!reduced) {
      addEventListener("focus", start);
      addEventListener("blur", stop);
      document.addEventListener("visibilitychange", onVisibility);
      addEventListener("mousemove", onMove);
      document.documentElement.addEventListener("mouseleave", onLeave);
      start();
    }
    return () => {
      stop();
      observer.disconnect();
      removeEventListener("focus", start);
      removeEventListener("blur", stop);
      document.removeEventListener("visibilitychange", onVisibility);
      removeEventListener("mousemove", onMove);
      document.documentElement.removeEventListener("mouseleave", onLeave);
    };
  }, [mode, reduced]);

  return (
    <canvas
      ref={ref}
      aria-hidden="true"
      className="pointer-events-none absolute inset-0 size-full"
      data-background-canvas={mode}
    />
  );
}
