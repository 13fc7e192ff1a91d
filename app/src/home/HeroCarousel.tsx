import { useEffect, useRef, useState, type PointerEvent } from "react";
import { m, useMotionTemplate, useMotionValue, useReducedMotion, useSpring } from "motion/react";
import {
  ArrowLeftIcon,
  ArrowRightIcon,
  Button,
  CoverArt,
  ServiceLink,
  SparkleIcon,
  cx,
  useMounted,
  usePlatform,
} from "@mavlet/ui";
import type { HeroSlide } from "@mavlet/ui/contract";
import { ADVANCE_MS, MAX_SLIDES, slideOffset, slidePose } from "./hero";
import { homeTexts as T } from "./texts";
import { useEffectsMode } from "../effects/effectsStore";

const CARD_SPRING = { type: "spring", stiffness: 150, damping: 24, mass: 0.95 } as const;
const TILT_SPRING = { stiffness: 120, damping: 18, mass: 0.6 };

function SlideButtons({ slide }: { slide: HeroSlide }) {
  const { Link, routes } = usePlatform();
  return (
    <div className="mt-5 flex flex-wrap gap-3">
      {slide.buttons.map((b, i) => (
        <Button key={i} asChild variant={b.variant === "primary" ? "primary" : "secondary"}>
          {/* A button that names a product opens it; any other address is judged by the one rule for service addresses. */}
          {b.product ? (
            <Link to={routes.product(b.product)}>{b.label}</Link>
          ) : (
            <ServiceLink href={b.href}>{b.label}</ServiceLink>
          )}
        </Button>
      ))}
    </div>
  );
}

function SlideContent({ slide, raised }: { slide: HeroSlide; raised: boolean }) {
  const logo = slide.logo?.src ? slide.logo : null;
  return (
    <div
      className="hero-content absolute inset-y-0 start-0 flex w-[min(34rem,70%)] flex-col justify-end p-8 @min-[42rem]:p-12"
      style={raised ? { transform: "translateZ(42px)" } : undefined}
    >
      {slide.eyebrow && (
        <span className="glass mb-3 inline-flex w-fit items-center gap-1.5 rounded-full px-3 py-1 text-xs font-semibold">
          <SparkleIcon className="size-3.5 text-[var(--accent)]" />
          {slide.eyebrow}
        </span>
      )}
      {logo ? (
        <picture>
          {logo.sources.map((s) => (
            <source key={s.type} type={s.type} srcSet={s.srcset} sizes="(max-width: 40rem) 60vw, 30vw" />
          ))}
          <img src={logo.src} alt={slide.title} className="max-h-28 w-auto max-w-full object-contain" />
        </picture>
      ) : (
        <h2 className="text-legible text-3xl font-black leading-tight @min-[42rem]:text-4xl">
          {slide.title}
        </h2>
      )}
      {slide.description && (
        <p className="text-legible mt-3 line-clamp-2 text-sm text-white/85 @min-[42rem]:text-base">
          {slide.description}
        </p>
      )}
      <SlideButtons slide={slide} />
    </div>
  );
}

/**
 * The editorial slides on a turning 3-D stage. The current slide advances by itself every 4.8 s
 * while the pointer is away, except under reduced motion and in lite mode, where only the
 * controls change it.
 */
export function HeroCarousel({ slides: given }: { slides: HeroSlide[] }) {
  const slides = given.slice(0, MAX_SLIDES);
  const n = slides.length;
  const [current, setCurrent] = useState(0);
  const [hovered, setHovered] = useState(false);
  const reduced = useReducedMotion() ?? false;
  const lite = useEffectsMode() === "lite";
  const mounted = useMounted();
  const k = n ? current % n : 0;
  const go = (to: number) => setCurrent(((to % n) + n) % n);

  const rotateX = useSpring(0, TILT_SPRING);
  const rotateY = useSpring(0, TILT_SPRING);
  const gx = useMotionValue(50);
  const gy = useMotionValue(50);
  const glare = useMotionTemplate`radial-gradient(36% 56% at ${gx}% ${gy}%, #ffffff29, transparent 60%)`;

  // The time the current slide has left; a pause keeps what remains, a new slide starts afresh.
  const left = useRef(ADVANCE_MS);
  useEffect(() => {
    left.current = ADVANCE_MS;
  }, [k]);
  const running = mounted && n > 1 && !hovered && !reduced && !lite;
  useEffect(() => {
    if (!running) return;
    const started = Date.now();
    const timer = setTimeout(() => setCurrent((c) => (c + 1) % n), left.current);
    return () => {
      clearTimeout(timer);
      left.current = Math.max(0, left.current - (Date.now() - started));
    };
  }, [k, running, n]);

  if (n === 0) return null;

  const tilt = (event: PointerEvent<HTMLDivElement>) => {
    if (reduced) return;
    const box = event.currentTarget.getBoundingClientRect();
    const x = (event.clientX - box.left) / box.width - 0.5;
    const y = (event.clientY - box.top) / box.height - 0.5;
    rotateX.set(-14 * y);
    rotateY.set(20 * x);
    gx.set(18 + (x + 0.5) * 64);
    gy.set(12 + (y + 0.5) * 76);
  };

  return (
    <section
      aria-roledescription="carousel"
      aria-label={T.hero}
      className="hero @container relative -mx-8 -mt-6 mb-10 overflow-hidden rounded-b-[var(--radius-3xl)] px-8 pb-6 pt-6"
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => {
        setHovered(false);
        rotateX.set(0);
        rotateY.set(0);
      }}
      data-hero=""
      data-current={k}
    >
      <span aria-hidden="true" className="soft-glow hero-glow hero-glow-a" />
      <span aria-hidden="true" className="soft-glow hero-glow hero-glow-b" />
      <div
        className="relative aspect-video [perspective:1600px] @min-[42rem]:aspect-[2/1]"
        onPointerMove={tilt}
      >
        <span aria-hidden="true" className="hero-stage-shadow" />
        <m.div className="absolute inset-0 [transform-style:preserve-3d]" style={{ rotateX, rotateY }}>
          {slides.map((slide, i) => {
            const d = slideOffset(i, k, n);
            const pose = slidePose(d, reduced);
            const front = d === 0;
            return (
              <m.div
                key={slide.id}
                className="hero-card absolute inset-y-0 start-[5.5%] w-[89%] overflow-hidden rounded-[var(--radius-3xl)] [transform-style:preserve-3d]"
                initial={false}
                animate={{
                  x: `${pose.x}%`,
                  rotateY: pose.rotateY,
                  z: pose.z,
                  scale: pose.scale,
                  opacity: pose.opacity,
                }}
                transition={CARD_SPRING}
                style={{ zIndex: pose.zIndex, pointerEvents: pose.opacity > 0 ? "auto" : "none" }}
                aria-hidden={front ? undefined : true}
                data-slide={i}
                onClick={front ? undefined : () => go(i)}
              >
                <CoverArt
                  color={slide.color}
                  image={slide.image}
                  glyph={false}
                  sizes="100vw"
                  eager={i === 0}
                  className="size-full"
                />
                <span aria-hidden="true" className="hero-shade absolute inset-0" />
                <span aria-hidden="true" className="hero-vignette absolute inset-0" />
                {front && !reduced && (
                  <m.span
                    aria-hidden="true"
                    className="absolute inset-0 mix-blend-screen"
                    style={{ background: glare }}
                  />
                )}
                {front ? (
                  <SlideContent slide={slide} raised={!reduced} />
                ) : (
                  <span
                    aria-hidden="true"
                    className="absolute inset-0 bg-[color-mix(in_oklch,var(--bg-deep)_30%,transparent)]"
                  />
                )}
              </m.div>
            );
          })}
        </m.div>
      </div>
      {mounted && n > 1 && (
        <div className="glass absolute bottom-9 left-1/2 z-40 flex -translate-x-1/2 items-center gap-2 rounded-full px-2 py-1.5">
          <button type="button" aria-label={T.nextSlide} onClick={() => go(k + 1)} className="round-arrow">
            <ArrowRightIcon className="size-4" />
          </button>
          {slides.map((slide, i) => (
            <button
              key={slide.id}
              type="button"
              aria-label={T.slide(i + 1)}
              aria-current={i === k ? "true" : undefined}
              onClick={() => go(i)}
              className={cx("hero-dot", i === k && "hero-dot-current")}
            >
              {i === k && !reduced && (
                <span
                  key={k}
                  className="dot-sweep"
                  style={{
                    animationDuration: `${ADVANCE_MS}ms`,
                    animationPlayState: hovered ? "paused" : undefined,
                  }}
                />
              )}
            </button>
          ))}
          <button
            type="button"
            aria-label={T.previousSlide}
            onClick={() => go(k - 1)}
            className="round-arrow"
          >
            <ArrowLeftIcon className="size-4" />
          </button>
        </div>
      )}
    </section>
  );
}
