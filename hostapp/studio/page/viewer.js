// Where the viewer looks: its zoom (CSS pixels per image pixel), the image
// point at the stage's top-left corner, and the part of the image worth
// asking the server for, at no more pixels than the screen shows. The
// wheel, the +/- keys and the buttons zoom; dragging the image pans it;
// dragging the split line moves where Before ends and After begins.
export const viewport = {fit: true, zoom: 1, x: 0, y: 0, width: 0, height: 0, split: 0.5};
const MaxZoom = 32;
let pointerOnStage = null;  // the pointer's stage position, for the keys

export function stageSize() {
  const stage = document.getElementById('stage');
  return {w: stage.clientWidth, h: stage.clientHeight};
}

function fitZoom() {
  const {w, h} = stageSize();
  return Math.min(w / viewport.width, h / viewport.height);
}

export function screenPixels() {
  return window.devicePixelRatio || 1;
}

function centreOn(cx, cy, zoom) {
  const {w, h} = stageSize();
  viewport.zoom = zoom;
  viewport.x = cx - w / 2 / zoom;
  viewport.y = cy - h / 2 / zoom;
}

function centre() {
  const {w, h} = stageSize();
  return [viewport.x + w / 2 / viewport.zoom, viewport.y + h / 2 / viewport.zoom];
}

// The centre of the view stays over the image.
function keepInView() {
  const {w, h} = stageSize();
  const [cx, cy] = centre();
  viewport.x += Math.min(viewport.width, Math.max(0, cx)) - cx;
  viewport.y += Math.min(viewport.height, Math.max(0, cy)) - cy;
}

export function fitView() {
  viewport.fit = true;
  centreOn(viewport.width / 2, viewport.height / 2, fitZoom());
}

export function actualPixels() {
  viewport.fit = false;
  centreOn(...centre(), 1 / screenPixels());
}

// A new image starts fitted; the same size keeps the view.
export function setImageSize(width, height) {
  if (width === viewport.width && height === viewport.height) return;
  viewport.width = width;
  viewport.height = height;
  fitView();
}

// Zooms by `factor` keeping the image point under (sx, sy) on the stage
// where it is; the centre of the stage without a pointer there.
export function zoomAround(factor, at = pointerOnStage) {
  const {w, h} = stageSize();
  const [sx, sy] = at ?? [w / 2, h / 2];
  const least = Math.min(fitZoom(), 1 / screenPixels()) / 2;
  const zoom = Math.min(MaxZoom, Math.max(least, viewport.zoom * factor));
  const px = viewport.x + sx / viewport.zoom;
  const py = viewport.y + sy / viewport.zoom;
  viewport.fit = false;
  viewport.zoom = zoom;
  viewport.x = px - sx / zoom;
  viewport.y = py - sy / zoom;
  keepInView();
}

// The visible part of the image and the block size that brings it down to
// about one pixel per screen pixel; blocks start at multiples of their size
// so that panning keeps the same ones. Null when nothing is in sight.
export function visibleRegion() {
  const {w, h} = stageSize();
  const scale = Math.min(64, Math.max(1, Math.floor(1 / (viewport.zoom * screenPixels()))));
  let x0 = Math.max(0, Math.floor(viewport.x));
  let y0 = Math.max(0, Math.floor(viewport.y));
  x0 -= x0 % scale;
  y0 -= y0 % scale;
  const x1 = Math.min(viewport.width, Math.ceil(viewport.x + w / viewport.zoom));
  const y1 = Math.min(viewport.height, Math.ceil(viewport.y + h / viewport.zoom));
  if (x1 <= x0 || y1 <= y0) return null;
  return {x: x0, y: y0, w: x1 - x0, h: y1 - y0, scale};
}

// Puts a picture of `region` where that region is on the stage now; the
// before picture only left of the split line.
export function placePicture(image, region, clipAtSplit) {
  const left = (region.x - viewport.x) * viewport.zoom;
  const top = (region.y - viewport.y) * viewport.zoom;
  const width = region.w * viewport.zoom;
  Object.assign(image.style, {
    left: left + 'px', top: top + 'px', width: width + 'px', height: region.h * viewport.zoom + 'px',
  });
  image.classList.toggle('pixels', viewport.zoom * screenPixels() > 1);
  if (clipAtSplit) {
    const splitX = viewport.split * stageSize().w;
    image.style.clipPath = `inset(0 ${Math.max(0, width - (splitX - left))}px 0 0)`;
  }
}

export function stagePoint(event) {
  const box = document.getElementById('stage').getBoundingClientRect();
  return [event.clientX - box.left, event.clientY - box.top];
}

// The image pixel under a stage point.
export function imagePoint([sx, sy]) {
  return [Math.floor(viewport.x + sx / viewport.zoom), Math.floor(viewport.y + sy / viewport.zoom)];
}

// `changed` runs after every change of the view; `clicked` is offered each
// press on the image first, as an image pixel, and answers whether it took it.
export function wireViewer(changed, clicked) {
  const stage = document.getElementById('stage');
  const line = document.getElementById('split-line');
  stage.addEventListener('wheel', (event) => {
    event.preventDefault();
    // One notch (100 pixels of delta) zooms by a fifth.
    zoomAround(Math.pow(1.2, -event.deltaY / 100), stagePoint(event));
    changed();
  }, {passive: false});
  let drag = null;
  stage.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    if (event.target !== line && clicked(imagePoint(stagePoint(event)))) return;
    stage.setPointerCapture(event.pointerId);
    drag = {onLine: event.target === line, at: stagePoint(event)};
    stage.classList.toggle('panning', !drag.onLine);
  });
  stage.addEventListener('pointermove', (event) => {
    const at = stagePoint(event);
    pointerOnStage = at;
    if (!drag) return;
    if (drag.onLine) {
      viewport.split = Math.min(1, Math.max(0, at[0] / stageSize().w));
    } else {
      viewport.fit = false;
      viewport.x -= (at[0] - drag.at[0]) / viewport.zoom;
      viewport.y -= (at[1] - drag.at[1]) / viewport.zoom;
      keepInView();
    }
    drag.at = at;
    changed();
  });
  const release = () => {
    drag = null;
    stage.classList.remove('panning');
  };
  stage.addEventListener('pointerup', release);
  stage.addEventListener('pointercancel', release);
  stage.addEventListener('pointerleave', () => { if (!drag) pointerOnStage = null; });
  const button = (id, action) => document.getElementById(id).addEventListener('click', () => {
    action();
    changed();
  });
  button('zoom-fit', fitView);
  button('zoom-100', actualPixels);
  button('zoom-in', () => zoomAround(2, null));
  button('zoom-out', () => zoomAround(0.5, null));
  new ResizeObserver(() => {
    if (viewport.width === 0) return;
    if (viewport.fit) fitView();
    changed();
  }).observe(stage);
}
