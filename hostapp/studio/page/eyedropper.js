// The eyedropper: while on, the next press on the image picks its pixel (or
// a dragged box, their mean) instead of panning. It shows the colour before
// and after the look in the file's own units and its hue, then either
// selects the colour range that covers that hue or builds the selected
// range around it; shift widens the selected range to take it in.
import {errorOf, showError, showUnanswered} from './api.js';
import {$} from './dom.js';
import {enqueue, send} from './queue.js';
import {RangeNames, selectedRange, studio} from './state.js';
import {imagePoint, stagePoint} from './viewer.js';

let picking = false;
// The range last built around a picked hue, so that its widths can be
// changed afterwards.
let built = null;

export function isPicking() {
  return picking;
}

export function setPicking(on) {
  picking = on;
  $('pick').setAttribute('aria-pressed', String(on));
  $('stage').classList.toggle('picking', on);
}

// Degrees onto 0..360.
const aroundCircle = (degrees) => ((degrees % 360) + 360) % 360;

// The colour range whose rangeStart..rangeEnd, going round the circle,
// covers `hue`, the one with the nearest centre when several do; when none
// does, the one with the nearest centre of all.
function rangeOfHue(preset, hue) {
  const width = (name) => aroundCircle(preset[name].rangeEnd - preset[name].rangeStart);
  const covering = RangeNames.filter((name) => aroundCircle(hue - preset[name].rangeStart) <= width(name));
  const distance = (name) => {
    const off = aroundCircle(hue - preset[name].rangeStart - width(name) / 2);
    return Math.min(off, 360 - off);
  };
  return (covering.length > 0 ? covering : RangeNames)
    .reduce((best, name) => distance(name) < distance(best) ? name : best);
}

// The four endpoints of a range centred on `hue`: a plateau `width`
// degrees wide, and `falloff` degrees either side of it.
export function endsAround(hue, width, falloff) {
  const rangeStart = Math.round(hue - width / 2);
  return {
    falloffStart: aroundCircle(rangeStart - falloff),
    rangeStart: aroundCircle(rangeStart),
    rangeEnd: aroundCircle(rangeStart + width),
    falloffEnd: aroundCircle(rangeStart + width + falloff),
  };
}

// `range` with its plateau stretched to `hue` on the nearer side, its
// falloff there moved along with it; unchanged when it covers `hue`.
export function widenedTo(range, hue) {
  const ends = {...range};
  const past = aroundCircle(hue - range.rangeEnd);
  const before = aroundCircle(range.rangeStart - hue);
  if (aroundCircle(hue - range.rangeStart) <= aroundCircle(range.rangeEnd - range.rangeStart)) {
    return ends;
  }
  if (past <= before) {
    ends.rangeEnd = aroundCircle(hue);
    ends.falloffEnd = aroundCircle(hue + aroundCircle(range.falloffEnd - range.rangeEnd));
  } else {
    ends.rangeStart = aroundCircle(hue);
    ends.falloffStart = aroundCircle(hue - aroundCircle(range.rangeStart - range.falloffStart));
  }
  return ends;
}

function sendRange(range, ends) {
  send('/api/range', {range, falloffStart: ends.falloffStart, rangeStart: ends.rangeStart,
                      rangeEnd: ends.rangeEnd, falloffEnd: ends.falloffEnd});
}

function buildAround(range, hue) {
  built = {range, hue};
  sendRange(range, endsAround(hue, Number($('pick-width').value), Number($('pick-falloff').value)));
}

// The widths changed after a build apply to the range built, while it is
// still the one selected.
export function wirePicking() {
  for (const id of ['pick-width', 'pick-falloff']) {
    $(id).addEventListener('change', () => {
      if (built && built.range === selectedRange()) buildAround(built.range, built.hue);
    });
  }
}

const shown = (sample, v) => sample.bits === 32 ? v.toFixed(4) : String(Math.round(v * 10) / 10);
const rgb = (sample) =>
  `R ${shown(sample, sample.red)} G ${shown(sample, sample.green)} B ${shown(sample, sample.blue)}`;

async function pickArea(area, widen) {
  try {
    const response = await fetch('/api/sample?' + new URLSearchParams(area));
    if (!response.ok) {
      showError(await errorOf(response));
      return;
    }
    const sample = await response.json();
    const {before, after} = sample;
    const hue = before.hue;
    const selected = selectedRange();
    const building = $('pick-does').value === 'build' && selected;
    const name = widen && selected ? selected : building ? selected : rangeOfHue(studio.current.preset, hue);
    const where = area.w === 1 && area.h === 1 ? `${area.x}, ${area.y}` :
        `${area.x}, ${area.y} (${area.w} × ${area.h} mean)`;
    const units = before.bits === 32 ? 'float' : before.bits + '-bit';
    const text = $('pick-text');
    text.textContent = `${where}: ${rgb(before)} → ${rgb(after)} (${units}), ` +
        `hue ${hue.toFixed(1)}°: ${name}`;
    text.dataset.range = name;
    text.dataset.sample = JSON.stringify(sample);
    if (widen && selected) {
      built = null;
      sendRange(selected, widenedTo(studio.current.preset[selected], Math.round(hue)));
    } else if (building) {
      buildAround(selected, hue);
    } else {
      const popup = studio.current.params.find((p) => p.type === 'popup');
      enqueue({kind: 'param', index: popup.index, value: RangeNames.indexOf(name) + 2});
    }
  } catch (e) {
    showUnanswered(e);
  }
}

// Offered each press on the image, as an image pixel: taken while picking.
// The press and where the pointer is let go span the area measured.
export function pickClicked([x, y]) {
  if (!picking || !studio.current) return false;
  const {width, height} = studio.current.image;
  const done = (event) => {
    window.removeEventListener('pointerup', done);
    const [ex, ey] = imagePoint(stagePoint(event));
    const clamp = (v, size) => Math.min(size - 1, Math.max(0, v));
    const x0 = clamp(Math.min(x, ex), width);
    const y0 = clamp(Math.min(y, ey), height);
    const x1 = clamp(Math.max(x, ex), width);
    const y1 = clamp(Math.max(y, ey), height);
    const inside = x >= 0 && y >= 0 && x < width && y < height;
    // Shift keeps the eyedropper on for the next colour to take in.
    setPicking(event.shiftKey);
    if (inside) pickArea({x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1}, event.shiftKey);
  };
  window.addEventListener('pointerup', done);
  return true;
}
