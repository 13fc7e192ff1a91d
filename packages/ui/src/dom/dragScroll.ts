const THRESHOLD_PX = 8;
const MAX_VELOCITY = 4; // px per ms
const MIN_START_VELOCITY = 0.05;
const MIN_VELOCITY = 0.02;

/** Lets a horizontal rail be dragged with the mouse, with a short glide; returns the remover. */
export function dragScroll(element: HTMLElement): () => void {
  let down = false;
  let moved = false;
  let pointerId = -1;
  let startX = 0;
  let startScroll = 0;
  let lastX = 0;
  let lastTime = 0;
  let velocity = 0;
  let glide = 0;

  const stopGlide = () => {
    if (glide) cancelAnimationFrame(glide);
    glide = 0;
  };

  const onDown = (event: PointerEvent) => {
    if (event.pointerType !== "mouse") return;
    stopGlide();
    down = true;
    moved = false;
    pointerId = event.pointerId;
    startX = lastX = event.clientX;
    startScroll = element.scrollLeft;
    lastTime = performance.now();
    velocity = 0;
  };

  const onMove = (event: PointerEvent) => {
    if (!down || event.pointerId !== pointerId) return;
    const d = event.clientX - startX;
    if (!moved && Math.abs(d) > THRESHOLD_PX) {
      moved = true;
      element.setPointerCapture?.(pointerId);
    }
    if (!moved) return;
    element.scrollLeft = startScroll - d;
    const now = performance.now();
    const dt = now - lastTime;
    if (dt > 0) {
      velocity = 0.7 * velocity + 0.3 * (-(event.clientX - lastX) / dt);
      lastX = event.clientX;
      lastTime = now;
    }
  };

  const onUp = (event: PointerEvent) => {
    if (!down || event.pointerId !== pointerId) return;
    down = false;
    if (element.hasPointerCapture?.(pointerId)) element.releasePointerCapture(pointerId);
    let v = Math.max(-MAX_VELOCITY, Math.min(MAX_VELOCITY, velocity));
    if (Math.abs(v) < MIN_START_VELOCITY) return;
    let last = performance.now();
    const step = (now: number) => {
      const elapsed = now - last;
      last = now;
      element.scrollLeft += v * elapsed;
      v *= Math.pow(0.94, elapsed / 16);
      glide = Math.abs(v) < MIN_VELOCITY ? 0 : requestAnimationFrame(step);
    };
    glide = requestAnimationFrame(step);
  };

  // The click that ends a real drag must not open the card under the pointer.
  const onClick = (event: MouseEvent) => {
    if (!moved) return;
    moved = false;
    event.preventDefault();
    event.stopPropagation();
  };
  const onDragStart = (event: DragEvent) => event.preventDefault();

  element.addEventListener("pointerdown", onDown);
  element.addEventListener("pointermove", onMove);
  element.addEventListener("pointerup", onUp);
  element.addEventListener("pointercancel", onUp);
  element.addEventListener("click", onClick, true);
  element.addEventListener("dragstart", onDragStart);
  return () => {
    stopGlide();
    element.removeEventListener("pointerdown", onDown);
    element.removeEventListener("pointermove", onMove);
    element.removeEventListener("pointerup", onUp);
    element.removeEventListener("pointercancel", onUp);
    element.removeEventListener("click", onClick, true);
    element.removeEventListener("dragstart", onDragStart);
  };
}
