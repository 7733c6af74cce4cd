// The panel as the host's panel state says: one row per parameter with the
// plug-in's names and greying, the "Channel Range" control as the plug-in
// draws it with its endpoints, the look's notes and the frame slider.
import {$, make} from './dom.js';
import {resetSelectedRange} from './editing.js';
import {showLayers} from './layers.js';
import {placePictures} from './pictures.js';
import {isMovingRange, moveRangeTo, pressAnswered, pressPoint, releaseRange} from './range_drag.js';
import {offerRenderName} from './saving.js';
import {enqueue, send} from './queue.js';
import {noteGeneration, RangeNames, selectedRange, studio} from './state.js';
import {setImageSize} from './viewer.js';

const Endpoints = ['falloffStart', 'rangeStart', 'rangeEnd', 'falloffEnd'];

const controls = new Map();  // parameter index -> its widgets

function buildNumberControl(row, param) {
  const isAngle = param.type === 'angle';
  const range = make('input', {
    type: 'range',
    min: isAngle ? -180 : param.min,
    max: isAngle ? 180 : param.max,
    step: 1,
    'aria-label': param.title,
  }, row);
  const number = make('input', {type: 'number', step: 'any', 'aria-label': param.title}, row);
  range.addEventListener('input', () => {
    number.value = range.value;
    enqueue({kind: 'param', index: param.index, value: range.value});
  });
  range.addEventListener('pointerdown', () => range.dataset.held = '1');
  range.addEventListener('pointerup', () => delete range.dataset.held);
  number.addEventListener('input', () => number.dataset.typing = '1');
  number.addEventListener('change', () => {
    delete number.dataset.typing;
    if (number.value === '' || !Number.isFinite(Number(number.value))) return;
    enqueue({kind: 'param', index: param.index, value: number.value});
  });
  return {range, number};
}

function buildChannelRange(row) {
  const image = make('img', {id: 'channel-range', alt: 'Channel Range control', draggable: 'false'},
                     row);
  make('div', {id: 'range-text', class: 'text'}, row);
  const endpoints = make('div', {id: 'endpoints'}, row);
  for (const name of Endpoints) {
    const label = make('label', {}, endpoints);
    label.append(name + ' ');
    const input = make('input', {type: 'number', id: 'endpoint-' + name, min: 0, max: 359, step: 1},
                       label);
    input.addEventListener('input', () => input.dataset.typing = '1');
    input.addEventListener('change', () => {
      delete input.dataset.typing;
      const channel = selectedRange();
      if (input.value === '' || !channel) return;
      send('/api/endpoint', {range: channel, endpoint: name, value: input.value});
    });
  }
  const resetRange = make('button', {id: 'reset-range', type: 'button'}, row);
  resetRange.textContent = 'Reset range';
  resetRange.addEventListener('click', resetSelectedRange);
  // As large as the panel allows in whole multiples, so that every pixel
  // shown is one the plug-in drew.
  // Narrower than twice its size (a phone), it takes the panel's width.
  new ResizeObserver(() => {
    const times = row.clientWidth < 512 ? row.clientWidth / 256 :
        Math.floor(row.clientWidth / 256);
    image.style.width = 256 * times + 'px';
    image.style.height = 38 * times + 'px';
  }).observe(row);
  const point = (event) => {
    const box = image.getBoundingClientRect();
    const width = image.naturalWidth || 256;
    const height = image.naturalHeight || 38;
    return {
      x: Math.floor((event.clientX - box.left) * width / box.width),
      y: Math.floor((event.clientY - box.top) * height / box.height),
    };
  };
  let held = false;
  image.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    image.setPointerCapture(event.pointerId);
    held = true;
    const cssPerPixel = image.getBoundingClientRect().width / (image.naturalWidth || 256);
    const at = pressPoint(point(event), cssPerPixel, event.pointerType === 'touch');
    enqueue({kind: 'press', ...at, answered: (reply) => pressAnswered(reply, at)});
  });
  image.addEventListener('pointermove', (event) => {
    if (!held) return;
    if (isMovingRange()) {
      moveRangeTo(point(event));
    } else {
      enqueue({kind: 'move', ...point(event)});
    }
  });
  const release = (event) => {
    if (!held) return;
    held = false;
    releaseRange(point(event));
    enqueue({kind: 'release', ...point(event)});
  };
  image.addEventListener('pointerup', release);
  image.addEventListener('pointercancel', release);
  return {image};
}

function buildPanel(params) {
  const box = $('controls');
  box.textContent = '';
  for (const param of params) {
    const row = make('div', {class: 'control ' + param.type, 'data-index': param.index}, box);
    const widgets = {row, title: make('span', {class: 'title'}, row)};
    if (param.type === 'popup') {
      widgets.select = make('select', {'aria-label': param.title}, row);
      param.items.forEach((item, i) => {
        make('option', {value: i + 1}, widgets.select).textContent = item;
      });
      widgets.select.addEventListener('change', () => {
        enqueue({kind: 'param', index: param.index, value: widgets.select.value});
      });
    } else if (param.type === 'checkbox') {
      const label = make('label', {}, row);
      widgets.checkbox = make('input', {type: 'checkbox'}, label);
      widgets.label = make('span', {}, label);
      widgets.checkbox.addEventListener('change', () => {
        enqueue({kind: 'param', index: param.index, value: widgets.checkbox.checked ? 1 : 0});
      });
    } else if (param.type === 'angle' || param.type === 'slider') {
      Object.assign(widgets, buildNumberControl(row, param));
    } else if (param.type === 'arbitrary') {
      Object.assign(widgets, buildChannelRange(row));
    }
    if (param.type !== 'arbitrary') {
      widgets.text = make('span', {class: 'text'}, row);
      widgets.reset = make('button', {class: 'reset', type: 'button',
                                      title: 'Reset to the default', 'aria-label': 'Reset ' + param.name}, row);
      widgets.reset.textContent = '↺';
      widgets.reset.addEventListener('click', () => {
        send('/api/reset', {what: 'param', index: param.index});
      });
    }
    controls.set(param.index, widgets);
  }
}

function showParam(param) {
  const w = controls.get(param.index);
  w.row.classList.toggle('greyed', param.greyed);
  w.row.dataset.greyed = param.greyed ? '1' : '0';
  w.row.dataset.title = param.title;
  w.title.textContent = param.type === 'checkbox' ? param.name : param.title;
  if (w.reset) w.reset.disabled = param.greyed;
  if (w.text) w.text.textContent = param.type === 'checkbox' ? '' : param.text;
  if (w.select) {
    w.select.value = String(param.value);
    w.select.disabled = param.greyed;
  }
  if (w.checkbox) {
    w.checkbox.checked = param.value !== 0;
    w.checkbox.disabled = param.greyed;
    w.label.textContent = param.label;
  }
  if (w.range) {
    if (!w.range.dataset.held) w.range.value = String(param.value);
    if (!w.number.dataset.typing) w.number.value = String(param.value);
    w.range.disabled = param.greyed;
    w.number.disabled = param.greyed;
  }
}

function showRange(preset) {
  const text = $('range-text');
  if (!text || !preset) return;
  const range = preset[preset.channel];
  const picked = range && RangeNames.includes(preset.channel);
  $('endpoints').hidden = !picked;
  $('reset-range').hidden = !picked;
  if (!picked) {
    text.textContent = 'Pick a colour range in "Channel Control" to move its endpoints.';
    return;
  }
  for (const name of Endpoints) {
    const input = $('endpoint-' + name);
    if (!input.dataset.typing) input.value = String(range[name]);
  }
  text.textContent = preset.channel + ': ' +
      Endpoints.map((name) => `${name} ${range[name]}°`).join(', ');
}

export function applyState(state) {
  if (!studio.current) buildPanel(state.params);
  const image = state.image;
  const shown = state.sequence ? `${state.sequence.pattern} (frame ${state.sequence.frame})` : image.name;
  $('image-name').textContent = `${shown}: ${image.width} × ${image.height}, ${image.samples}`;
  studio.current = state;
  $('float-view').hidden = image.depth !== 32;
  offerRenderName(image);
  showLayers(image);
  setImageSize(image.width, image.height);
  placePictures();
  noteGeneration(state.generation);
  document.body.dataset.generation = String(state.generation);
  state.params.forEach(showParam);
  $('undo').disabled = state.undoSteps === 0;
  $('redo').disabled = state.redoSteps === 0;
  showRange(state.preset);
  showTime(state.time);
  showLookNotes(state.notes);
}

// What the host said of the look opened last: each value outside its
// control's limits, and what the effect makes of it.
function showLookNotes(notes) {
  const list = $('look-notes');
  const lines = notes || [];
  if (list.dataset.shown === JSON.stringify(lines)) return;
  list.dataset.shown = JSON.stringify(lines);
  list.replaceChildren(...lines.map((line) => {
    const item = make('li');
    item.textContent = line;
    return item;
  }));
  list.hidden = lines.length === 0;
}

// The frame slider spans the keyed frames (and the frame shown, should it
// lie outside them); it is there only when something is animated.
function showTime(time) {
  // A sequence's frames are moments as much as keys are.
  const marks = [...time.keys, ...(time.frames ?? [])];
  $('time-row').hidden = marks.length === 0;
  if (marks.length === 0) return;
  const first = Math.min(...marks, time.current);
  let last = Math.max(...marks, time.current);
  if (last === first) last = first + 1;
  const range = $('time');
  range.min = String(first);
  range.max = String(last);
  if (!range.dataset.held) range.value = String(time.current);
  if (document.activeElement !== $('time-number')) $('time-number').value = String(time.current);
  const list = $('time-keys');
  list.textContent = '';
  for (const key of time.keys) make('option', {value: key}, list);
  const frames = time.frames ? `frames ${time.frames[0]}–${time.frames[time.frames.length - 1]}` : '';
  const keys = time.keys.length > 0 ? 'keys at ' + time.keys.join(', ') : '';
  $('time-text').textContent = [frames, keys].filter(Boolean).join('; ');
}

export function wireTime() {
  const range = $('time');
  range.addEventListener('pointerdown', () => { range.dataset.held = '1'; });
  range.addEventListener('pointerup', () => { delete range.dataset.held; });
  range.addEventListener('input', () => enqueue({kind: 'time', value: range.value}));
  $('time-number').addEventListener('change', () => {
    const value = Math.trunc(Number($('time-number').value));
    if (Number.isFinite(value)) enqueue({kind: 'time', value});
  });
}
