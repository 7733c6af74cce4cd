// Direct manipulation on the "Channel Range" control beyond the plug-in's
// own handles. A press the plug-in does not take becomes, inside the
// selected range, a drag of the whole range: all four endpoints move by the
// hue travelled, one undoable step sent as host edits of the range. Near a
// handle, a press is moved onto it, so that the handles are targets of a
// finger's size however small the plug-in draws them.
import {enqueue} from './queue.js';
import {selectedRange, studio} from './state.js';

const BarWidth = 256;
// A finger's target, and a mouse pointer's, in CSS pixels either side.
const TouchReach = 22;
const MouseReach = 6;
const Endpoints = ['falloffStart', 'rangeStart', 'rangeEnd', 'falloffEnd'];

const aroundCircle = (degrees) => ((degrees % 360) + 360) % 360;

// The control's bars put hue 0 at their middle, hue 180 at their right end
// and 181 just right of their left end: a turn across their 256 pixels.
export function barHue(x) {
  return aroundCircle((x - BarWidth / 2) * 360 / BarWidth);
}
export function hueBarX(hue) {
  const h = aroundCircle(hue);
  return Math.trunc((h <= 180 ? h + 180 : h - 180) * BarWidth / 360 + 0.5);
}

let moving = null;  // the whole-range drag going on

// Where to press for `point` (control pixels): on the nearest handle of the
// selected range when one is within reach, else where it is.
export function pressPoint(point, cssPerPixel, touch) {
  const range = selectedRange() && studio.current.preset[selectedRange()];
  if (!range) return point;
  const reach = (touch ? TouchReach : MouseReach) / cssPerPixel;
  let best = null;
  for (const name of Endpoints) {
    const x = hueBarX(range[name]);
    const off = Math.abs(x - point.x);
    if (off <= reach && (!best || off < best.off)) best = {x, off};
  }
  return best ? {x: best.x, y: 19} : point;
}

function inside(range, hue) {
  return aroundCircle(hue - range.rangeStart) <= aroundCircle(range.rangeEnd - range.rangeStart);
}

// The plug-in's answer to the press at `point`: when it took no drag and
// the press lies in the selected range's plateau, the range moves along.
export function pressAnswered(reply, point) {
  const name = selectedRange();
  if (reply.dragging || !name) return;
  const range = studio.current.preset[name];
  if (inside(range, barHue(point.x))) moving = {name, range, x: point.x, last: 0};
}

export function isMovingRange() {
  return moving !== null;
}

function shifted(by, more) {
  const {name, range} = moving;
  const fields = {range: name, more: more ? 1 : 0};
  for (const endpoint of Endpoints) fields[endpoint] = aroundCircle(range[endpoint] + by);
  enqueue({kind: 'post', path: '/api/range', fields, coalesce: 'range-move'});
}

export function moveRangeTo(point) {
  if (!moving) return;
  const by = Math.round((point.x - moving.x) * 360 / BarWidth);
  if (by === moving.last) return;
  moving.last = by;
  shifted(by, true);
}

export function releaseRange(point) {
  if (!moving) return;
  const by = Math.round((point.x - moving.x) * 360 / BarWidth);
  shifted(by, false);
  moving = null;
}
