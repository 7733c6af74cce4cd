// The eyedropper: while on, the next press on the image picks its pixel
// instead of panning, and selects the colour range of its hue.
import {errorOf, showError, showUnanswered} from './api.js';
import {$} from './dom.js';
import {enqueue} from './queue.js';
import {RangeNames, studio} from './state.js';

let picking = false;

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

// Shows the source pixel at (x, y) and selects the range of its hue as the
// channel popup does, an ordinary edit.
async function pickAt(x, y) {
  setPicking(false);
  try {
    const response = await fetch('/api/pixel?' + new URLSearchParams({x, y}));
    if (!response.ok) {
      showError(await errorOf(response));
      return;
    }
    const pixel = await response.json();
    const name = rangeOfHue(studio.current.preset, pixel.hue);
    const shown = (v) => pixel.depth === 32 ? v.toFixed(4) : String(v);
    const text = $('pick-text');
    text.textContent = `${x}, ${y}: R ${shown(pixel.red)} G ${shown(pixel.green)} ` +
        `B ${shown(pixel.blue)}, hue ${pixel.hue.toFixed(1)}°: ${name}`;
    text.dataset.range = name;
    const popup = studio.current.params.find((p) => p.type === 'popup');
    enqueue({kind: 'param', index: popup.index, value: RangeNames.indexOf(name) + 2});
  } catch (e) {
    showUnanswered(e);
  }
}

// Offered each press on the image, as an image pixel: taken while picking.
export function pickClicked([x, y]) {
  if (!picking || !studio.current) return false;
  if (x >= 0 && y >= 0 && x < studio.current.image.width && y < studio.current.image.height) {
    pickAt(x, y);
  }
  return true;
}
