import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import {
  CheckIcon,
  CloseIcon,
  cx,
  ExitFullscreenIcon,
  FullscreenIcon,
  MoreIcon,
  MuteIcon,
  PauseIcon,
  PictureInPictureIcon,
  PlayIcon,
  SpeedIcon,
  usePlatform,
  VolumeIcon,
  YoutubeIcon,
  AparatIcon,
} from "@mavlet/ui";
import { mediaTime, seekTarget, SPEEDS, speedText } from "./mediaTime";
import { galleryTexts as T } from "./texts";

export interface VideoPlayerProps {
  src: string;
  poster?: string;
  title: string;
  youtubeUrl: string | null;
  aparatUrl: string | null;
  onClose: () => void;
  onError: () => void;
}

const IDLE_MS = 2600;

/** The same video on outside sites, Aparat first, each only when the video has its address. */
export function outsideLinks(video: { aparatUrl: string | null; youtubeUrl: string | null }) {
  return [
    { url: video.aparatUrl, label: T.onAparat, Icon: AparatIcon },
    { url: video.youtubeUrl, label: T.onYoutube, Icon: YoutubeIcon },
  ].filter((link): link is typeof link & { url: string } => Boolean(link.url));
}

const inTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement &&
  (target.isContentEditable ||
    target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLInputElement && !["range", "checkbox", "radio", "button"].includes(target.type)));

function IconButton({
  label,
  onClick,
  children,
}: {
  label: string;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className="grid size-9 place-items-center rounded-full text-white/90 hover:bg-white/15 hover:text-white"
    >
      {children}
    </button>
  );
}

/** The inline player of a gallery video, with its own controls, keys and speed menu. */
export function VideoPlayer({
  src,
  poster,
  title,
  youtubeUrl,
  aparatUrl,
  onClose,
  onError,
}: VideoPlayerProps) {
  const { openExternal } = usePlatform();
  const boxRef = useRef<HTMLDivElement>(null);
  const videoRef = useRef<HTMLVideoElement>(null);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(0);
  const [duration, setDuration] = useState(Number.NaN);
  const [buffered, setBuffered] = useState(0);
  const [volume, setVolume] = useState(1);
  const [muted, setMuted] = useState(false);
  const [speed, setSpeed] = useState(1);
  const [fullscreen, setFullscreen] = useState(false);
  const [menu, setMenu] = useState<null | "main" | "speed">(null);
  const [idle, setIdle] = useState(false);
  const idleTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  const video = () => videoRef.current;
  const play = useCallback(() => {
    const v = videoRef.current;
    if (!v) return;
    v.play().catch((error: unknown) => {
      // A play cut short by a pause or by leaving the slide is no failure of the video.
      if (!(error instanceof DOMException && error.name === "AbortError")) onError();
    });
  }, [onError]);
  const toggle = useCallback(() => {
    const v = videoRef.current;
    if (!v) return;
    if (v.paused) play();
    else v.pause();
  }, [play]);
  const toggleFullscreen = useCallback(() => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else boxRef.current?.requestFullscreen().catch(() => {});
  }, []);
  const toggleMute = useCallback(() => {
    const v = videoRef.current;
    if (!v) return;
    if (v.muted || v.volume === 0) {
      v.muted = false;
      if (v.volume === 0) v.volume = 0.5;
    } else v.muted = true;
  }, []);

  /** Shows the controls, and hides them again after a while unless something keeps them. */
  const wake = useCallback(() => {
    setIdle(false);
    clearTimeout(idleTimer.current);
    idleTimer.current = setTimeout(() => setIdle(true), IDLE_MS);
  }, []);
  useEffect(() => () => clearTimeout(idleTimer.current), []);

  // Played once, when the player opens: the gallery hands a new onError with every redraw of the
  // product page (an item added to the cart, a comment posted), which must not undo a pause.
  const playOnOpen = useEffectEvent(play);
  useEffect(() => playOnOpen(), []);

  useEffect(() => {
    const onFullscreen = () => setFullscreen(document.fullscreenElement === boxRef.current);
    document.addEventListener("fullscreenchange", onFullscreen);
    return () => document.removeEventListener("fullscreenchange", onFullscreen);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (inTextField(event.target)) return;
      const v = videoRef.current;
      if (!v) return;
      const key = event.key;
      if (key === " " || key === "k") toggle();
      else if (key === "ArrowRight") v.currentTime = seekTarget(v.currentTime, -5, v.duration);
      else if (key === "ArrowLeft") v.currentTime = seekTarget(v.currentTime, 5, v.duration);
      else if (key === "m") toggleMute();
      else if (key === "f") toggleFullscreen();
      else if (key === "Escape") {
        if (menu) setMenu(null);
        else if (!document.fullscreenElement) onClose();
        else return;
      } else return;
      event.preventDefault();
      wake();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [menu, onClose, toggle, toggleFullscreen, toggleMute, wake]);

  const hidden = playing && idle && menu === null;
  const quiet = muted || volume === 0;
  const openOutside = (url: string) => {
    setMenu(null);
    openExternal(url);
  };
  const pipSupported = typeof document !== "undefined" && document.pictureInPictureEnabled === true;
  const menuItem =
    "flex w-full items-center justify-between gap-3 rounded-[var(--radius-chip)] px-3 py-2 text-start text-sm hover:bg-white/10";

  return (
    <div
      ref={boxRef}
      className={cx(
        "relative aspect-video w-full overflow-hidden rounded-[var(--radius-3xl)] bg-black",
        hidden && "cursor-none",
      )}
      onPointerMove={wake}
      onPointerLeave={() => {
        if (playing) setIdle(true);
      }}
      data-video-player=""
      data-controls={hidden ? "hidden" : "shown"}
    >
      <video
        ref={videoRef}
        src={src}
        poster={poster}
        playsInline
        preload="metadata"
        controlsList="nodownload noremoteplayback"
        disableRemotePlayback
        onContextMenu={(e) => e.preventDefault()}
        onPlay={() => {
          setPlaying(true);
          wake();
        }}
        onPause={() => {
          setPlaying(false);
          setIdle(false);
        }}
        onTimeUpdate={(e) => setTime(e.currentTarget.currentTime)}
        onDurationChange={(e) => setDuration(e.currentTarget.duration)}
        onLoadedMetadata={(e) => setDuration(e.currentTarget.duration)}
        onProgress={(e) => {
          const b = e.currentTarget.buffered;
          setBuffered(b.length > 0 ? b.end(b.length - 1) : 0);
        }}
        onVolumeChange={(e) => {
          setVolume(e.currentTarget.volume);
          setMuted(e.currentTarget.muted);
        }}
        onRateChange={(e) => setSpeed(e.currentTarget.playbackRate)}
        onError={onError}
        className="size-full object-contain"
      />
      <button
        type="button"
        aria-label={T.pictureToggle(playing)}
        onClick={toggle}
        onDoubleClick={toggleFullscreen}
        className="absolute inset-0"
      />
      <div
        className={cx(
          "pointer-events-none absolute inset-0 flex flex-col justify-between transition-opacity duration-300",
          hidden && "opacity-0",
        )}
      >
        <div className="pointer-events-auto flex items-center justify-between gap-2 bg-gradient-to-b from-black/70 to-transparent p-3 text-white">
          <p className="truncate text-sm font-semibold">{title}</p>
          <IconButton label={T.closeVideo} onClick={onClose}>
            <CloseIcon className="size-5" />
          </IconButton>
        </div>
        <div className="pointer-events-auto flex flex-col gap-1 bg-gradient-to-t from-black/80 to-transparent p-3 text-white">
          <div className="relative h-4" dir="ltr">
            <span
              className="absolute inset-y-1.5 left-0 rounded-full bg-white/30"
              style={{
                width: Number.isFinite(duration) && duration > 0 ? `${(buffered / duration) * 100}%` : "0%",
              }}
            />
            <input
              type="range"
              aria-label={T.seek}
              min={0}
              max={Number.isFinite(duration) ? duration : 0}
              step={0.1}
              value={time}
              onChange={(e) => {
                const v = video();
                if (v) v.currentTime = Number(e.target.value);
              }}
              className="absolute inset-0 w-full accent-[var(--primary)]"
            />
          </div>
          <div className="flex items-center gap-1" dir="ltr">
            <IconButton label={playing ? T.pause : T.play} onClick={toggle}>
              {playing ? <PauseIcon className="size-5" /> : <PlayIcon className="size-5" />}
            </IconButton>
            <IconButton label={quiet ? T.unmute : T.mute} onClick={toggleMute}>
              {quiet ? <MuteIcon className="size-5" /> : <VolumeIcon className="size-5" />}
            </IconButton>
            <input
              type="range"
              aria-label={T.volume}
              min={0}
              max={1}
              step={0.05}
              value={muted ? 0 : volume}
              onChange={(e) => {
                const v = video();
                if (!v) return;
                const next = Number(e.target.value);
                v.volume = next;
                v.muted = next === 0;
              }}
              className="w-20 accent-[var(--primary)]"
            />
            <span className="ms-2 text-xs tabular-nums" data-video-time="">
              {mediaTime(time)} / {mediaTime(duration)}
            </span>
            {speed !== 1 && <span className="ms-2 text-xs">{speedText(speed)}</span>}
            <span className="flex-1" />
            <IconButton label={fullscreen ? T.exitFullscreen : T.fullscreen} onClick={toggleFullscreen}>
              {fullscreen ? <ExitFullscreenIcon className="size-5" /> : <FullscreenIcon className="size-5" />}
            </IconButton>
            <IconButton label={T.more} onClick={() => setMenu(menu ? null : "main")}>
              <MoreIcon className="size-5" />
            </IconButton>
          </div>
        </div>
      </div>
      {menu && (
        <>
          <button
            type="button"
            aria-label={T.closeMenu}
            className="absolute inset-0 cursor-default"
            onClick={() => setMenu(null)}
          />
          <div
            role="menu"
            aria-label={T.menu}
            className="glass absolute bottom-16 end-3 w-60 rounded-[var(--radius-2xl)] p-1.5 text-white"
          >
            {menu === "main" ? (
              <>
                <button type="button" role="menuitem" className={menuItem} onClick={() => setMenu("speed")}>
                  <span className="flex items-center gap-2">
                    <SpeedIcon className="size-4" />
                    {T.speed}
                  </span>
                  <span className="text-xs text-white/70">
                    {speed === 1 ? T.normalSpeed : speedText(speed)}
                  </span>
                </button>
                {pipSupported && (
                  <button
                    type="button"
                    role="menuitem"
                    className={menuItem}
                    onClick={() => {
                      setMenu(null);
                      video()
                        ?.requestPictureInPicture()
                        .catch(() => {});
                    }}
                  >
                    <span className="flex items-center gap-2">
                      <PictureInPictureIcon className="size-4" />
                      {T.pip}
                    </span>
                  </button>
                )}
                <button
                  type="button"
                  role="menuitem"
                  className={menuItem}
                  onClick={() => {
                    setMenu(null);
                    toggleFullscreen();
                  }}
                >
                  {fullscreen ? T.exitFullscreen : T.showFullscreen}
                </button>
                {outsideLinks({ youtubeUrl, aparatUrl }).map(({ url, label, Icon }) => (
                  <button
                    key={url}
                    type="button"
                    role="menuitem"
                    className={menuItem}
                    onClick={() => openOutside(url)}
                  >
                    <span className="flex items-center gap-2">
                      <Icon className="size-4" />
                      {label}
                    </span>
                  </button>
                ))}
                <button type="button" role="menuitem" className={menuItem} onClick={onClose}>
                  {T.closeVideo}
                </button>
              </>
            ) : (
              SPEEDS.map((s) => (
                <button
                  key={s}
                  type="button"
                  role="menuitemradio"
                  aria-checked={s === speed}
                  className={menuItem}
                  onClick={() => {
                    const v = video();
                    if (v) v.playbackRate = s;
                    setMenu(null);
                  }}
                >
                  {speedText(s)}
                  {s === speed && <CheckIcon className="size-4" />}
                </button>
              ))
            )}
          </div>
        </>
      )}
    </div>
  );
}
