// The studio page. Every change goes to the server, which hands it to the
// plug-in as a host does; the page shows only what comes back: the panel as
// the host's panel state says, the control as the plug-in draws it, and
// renders of the current settings.
'use strict';

const RangeNames = ['reds', 'yellows', 'greens', 'cyans', 'blues', 'magentas'];
const Endpoints = ['falloffStart', 'rangeStart', 'rangeEnd', 'falloffEnd'];

let current = null;        // the last state from the server
let knownGeneration = 0;   // the newest settings generation heard of
const controls = new Map();  // parameter index -> its widgets

// Changes travel one at a time and in order; a change waiting behind
// another of the same kind (the same parameter, or a mouse move) replaces
// it, so a fast slider or drag sends only where it got to.
const changes = [];
let changing = false;
let dragging = false;

// Pictures are fetched one at a time; asked for again while one is under
// way, exactly one more fetch follows, for the newest settings.
const pictures = {
  view: {busy: false, again: false, shown: 0},
  control: {busy: false, again: false, shown: 0},
};

const $ = (id) => document.getElementById(id);

function markBusy() {
  const busy = changing || changes.length > 0 || pictures.view.busy || pictures.control.busy;
  document.body.dataset.busy = busy ? '1' : '0';
}

function showError(message) {
  const box = $('server-error');
  box.textContent = message || '';
  box.hidden = !message;
}

async function errorOf(response) {
  try {
    const body = await response.json();
    return body.error || response.statusText;
  } catch {
    return response.status + ' ' + response.statusText;
  }
}

// A POST with the fields in the query; the reply's JSON, or null after
// showing what went wrong.
async function post(path, fields, confirmReplace = false) {
  const query = new URLSearchParams(fields).toString();
  try {
    const response = await fetch(path + '?' + query, {method: 'POST'});
    if (response.status === 409 && confirmReplace &&
        confirm(`"${fields.name}" already exists in the output folder. Replace it?`)) {
      return post(path, {...fields, overwrite: '1'});
    }
    if (!response.ok) {
      showError(await errorOf(response));
      return null;
    }
    showError('');
    return await response.json();
  } catch (e) {
    showError('The studio is not answering: ' + e.message);
    return null;
  }
}

function noteGeneration(generation) {
  if (generation > knownGeneration) knownGeneration = generation;
}

function enqueue(change) {
  const last = changes[changes.length - 1];
  const same = last && last.kind === change.kind &&
      (change.kind === 'move' || change.kind === 'time' ||
       (change.kind === 'param' && last.index === change.index));
  if (same) {
    changes[changes.length - 1] = change;
  } else {
    changes.push(change);
  }
  markBusy();
  pump();
}

async function pump() {
  if (changing) return;
  changing = true;
  markBusy();
  let gestureEnded = false;
  try {
    while (changes.length > 0) {
      const change = changes.shift();
      if (change.kind === 'param' || change.kind === 'time' || change.kind === 'post') {
        const state = change.kind === 'param' ?
            await post('/api/param', {index: change.index, value: change.value}) :
            change.kind === 'time' ? await post('/api/time', {time: change.value}) :
            await post(change.path, change.fields);
        if (state) {
          applyState(state);
        } else {
          await refreshState();
        }
      } else {
        if (change.kind === 'move' && !dragging) continue;
        const reply = await post('/api/control/' + change.kind, {x: change.x, y: change.y});
        if (reply) {
          dragging = reply.dragging;
          noteGeneration(reply.generation);
        }
        gestureEnded = gestureEnded || change.kind === 'release';
      }
      updatePictures();
    }
    if (gestureEnded) await refreshState();
  } finally {
    changing = false;
    markBusy();
  }
}

async function refreshState() {
  try {
    const response = await fetch('/api/state');
    if (!response.ok) {
      showError(await errorOf(response));
      return;
    }
    applyState(await response.json());
  } catch (e) {
    showError('The studio is not answering: ' + e.message);
  }
}

// ---------------------------------------------------------------- pictures

function selectedView() {
  return document.querySelector('input[name=view]:checked').value;
}

// The address of the picture of `view` for `region`; float images through
// the exposure and view transform chosen.
function pictureUrl(view, region) {
  const fields = {view, x: region.x, y: region.y, w: region.w, h: region.h, scale: region.scale};
  if (current.image.depth === 32) {
    fields.exposure = $('exposure').value;
    fields.srgb = $('srgb').checked ? '1' : '0';
  }
  return '/api/image?' + new URLSearchParams(fields);
}

// Fetches `url` into `image`; the response, or null after showing why not.
async function load(image, url) {
  const response = await fetch(url);
  if (!response.ok) {
    showError(await errorOf(response));
    return null;
  }
  const old = image.src;
  image.src = URL.createObjectURL(await response.blob());
  await image.decode().catch(() => {});
  if (old.startsWith('blob:')) URL.revokeObjectURL(old);
  return response;
}

// The pictures of the visible region: the chosen view, and in Split the
// before picture over its left part too.
async function loadView() {
  const region = visibleRegion();
  if (!region) return {generation: knownGeneration};
  const view = selectedView();
  const split = view === 'split';
  const response = await load($('view'), pictureUrl(split ? 'after' : view, region));
  if (!response) return null;
  if (split && !await load($('view-before'), pictureUrl('before', region))) return null;
  for (const image of [$('view'), $('view-before')]) image.dataset.region = JSON.stringify(region);
  $('view-before').hidden = !split;
  $('split-line').hidden = !split;
  showViewStatus(response.headers, view, region);
  placePictures();
  return {generation: Number(response.headers.get('X-Generation'))};
}

async function loadControl() {
  const response = await load($('channel-range'), '/api/control.png');
  return response && {generation: Number(response.headers.get('X-Generation'))};
}

async function fetchPicture(which) {
  const task = pictures[which];
  if (task.busy) {
    task.again = true;
    return;
  }
  task.busy = true;
  markBusy();
  try {
    do {
      task.again = false;
      const loaded = which === 'view' ? await loadView() : await loadControl();
      if (!loaded) break;
      const image = which === 'view' ? $('view') : $('channel-range');
      image.dataset.generation = String(loaded.generation);
      task.shown = loaded.generation;
      noteGeneration(loaded.generation);
    } while (task.again || task.shown < knownGeneration);
  } catch (e) {
    showError('The studio is not answering: ' + e.message);
  } finally {
    task.busy = false;
    markBusy();
  }
}

function updatePictures() {
  fetchPicture('view');
  fetchPicture('control');
}

// The pictures shown follow the view at once; a picture for the new view
// follows when the server has made it.
function placePictures() {
  for (const [id, clip] of [['view', false], ['view-before', true]]) {
    const image = $(id);
    if (image.dataset.region) placePicture(image, JSON.parse(image.dataset.region), clip);
  }
  $('split-line').style.left = viewport.split * stageSize().w + 'px';
  $('zoom-text').textContent = Math.round(viewport.zoom * screenPixels() * 100) + ' %';
}

function viewChanged() {
  placePictures();
  if (current) fetchPicture('view');
}

function showViewStatus(headers, view, region) {
  $('view').dataset.view = view;
  $('legend').hidden = view !== 'difference';
  const size = `${region.w} × ${region.h} at ${region.x}, ${region.y}` +
      (region.scale > 1 ? `, 1 of ${region.scale} × ${region.scale}` : '');
  if (view === 'difference') {
    const changed = Number(headers.get('X-Changed-Pixels'));
    const largest = Number(headers.get('X-Largest-Change'));
    $('view-status').textContent = changed === 0 ?
        `${size}: the settings change no pixel` :
        `${size}: ${changed} pixels changed, by up to ${largest} of 255 in one channel`;
  } else if (view === 'range-effect') {
    const largest = Number(headers.get('X-Largest-Change'));
    $('view-status').textContent = `${size}: what ${current.preset.channel} alone changes, ` +
        (largest === 0 ? 'nothing' : `up to ${largest} of 255 in one channel (white)`);
  } else if (view === 'split') {
    $('view-status').textContent = `${size}: without the effect left of the line, with it right`;
  } else {
    $('view-status').textContent = `${size}, ${view === 'before' ? 'without' : 'with'} the effect`;
  }
}

// ------------------------------------------------------------------ panel

function make(tag, attributes = {}, parent = null) {
  const element = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (parent) parent.appendChild(element);
  return element;
}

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
      const channel = current && current.preset && current.preset.channel;
      if (input.value === '' || !RangeNames.includes(channel)) return;
      send('/api/endpoint', {range: channel, endpoint: name, value: input.value});
    });
  }
  const resetRange = make('button', {id: 'reset-range', type: 'button'}, row);
  resetRange.textContent = 'Reset range';
  resetRange.addEventListener('click', resetSelectedRange);
  // As large as the panel allows in whole multiples, so that every pixel
  // shown is one the plug-in drew.
  new ResizeObserver(() => {
    const times = Math.max(1, Math.floor(row.clientWidth / 256));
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
    enqueue({kind: 'press', ...point(event)});
  });
  image.addEventListener('pointermove', (event) => {
    if (held) enqueue({kind: 'move', ...point(event)});
  });
  const release = (event) => {
    if (!held) return;
    held = false;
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
    } else if (param.type === 'custom') {
      Object.assign(widgets, buildChannelRange(row));
    }
    if (param.type !== 'custom') {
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

function applyState(state) {
  if (!current) buildPanel(state.params);
  const image = state.image;
  $('image-name').textContent = `${image.name}: ${image.width} × ${image.height}, ` +
      `${image.depth === 32 ? 'float' : image.depth + ' bits per channel'}`;
  current = state;
  $('float-view').hidden = image.depth !== 32;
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
  $('time-row').hidden = time.keys.length === 0;
  if (time.keys.length === 0) return;
  const first = Math.min(time.keys[0], time.current);
  let last = Math.max(time.keys[time.keys.length - 1], time.current);
  if (last === first) last = first + 1;
  const range = $('time');
  range.min = String(first);
  range.max = String(last);
  if (!range.dataset.held) range.value = String(time.current);
  if (document.activeElement !== $('time-number')) $('time-number').value = String(time.current);
  const list = $('time-keys');
  list.textContent = '';
  for (const key of time.keys) make('option', {value: key}, list);
  $('time-text').textContent = 'keys at ' + time.keys.join(', ');
}

function wireTime() {
  const range = $('time');
  range.addEventListener('pointerdown', () => { range.dataset.held = '1'; });
  range.addEventListener('pointerup', () => { delete range.dataset.held; });
  range.addEventListener('input', () => enqueue({kind: 'time', value: range.value}));
  $('time-number').addEventListener('change', () => {
    const value = Math.trunc(Number($('time-number').value));
    if (Number.isFinite(value)) enqueue({kind: 'time', value});
  });
}

// ---------------------------------------------------------------- editing

// A change that answers with the new state, in line with the others.
function send(path, fields = {}) {
  enqueue({kind: 'post', path, fields});
}

function resetSelectedRange() {
  const channel = current && current.preset && current.preset.channel;
  if (RangeNames.includes(channel)) send('/api/reset', {what: 'range', range: channel});
}

// Moves "Channel Control" by `by` choices, wrapping around.
function stepChannel(by) {
  const param = current && current.params.find((p) => p.type === 'popup');
  if (!param || param.greyed) return;
  const count = param.items.length;
  const value = ((param.value - 1 + by + count) % count) + 1;
  enqueue({kind: 'param', index: param.index, value});
}

function toggleBeforeAfter() {
  const next = selectedView() === 'before' ? 'after' : 'before';
  document.querySelector(`input[name=view][value=${next}]`).checked = true;
  fetchPicture('view');
}

// ------------------------------------------------------------- eyedropper

// While on, the next press on the image picks its pixel instead of panning.
let picking = false;

function setPicking(on) {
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
    const name = rangeOfHue(current.preset, pixel.hue);
    const shown = (v) => pixel.depth === 32 ? v.toFixed(4) : String(v);
    const text = $('pick-text');
    text.textContent = `${x}, ${y}: R ${shown(pixel.red)} G ${shown(pixel.green)} ` +
        `B ${shown(pixel.blue)}, hue ${pixel.hue.toFixed(1)}°: ${name}`;
    text.dataset.range = name;
    const popup = current.params.find((p) => p.type === 'popup');
    enqueue({kind: 'param', index: popup.index, value: RangeNames.indexOf(name) + 2});
  } catch (e) {
    showError('The studio is not answering: ' + e.message);
  }
}

function showHelp(open) {
  $('help').hidden = !open;
}

function typingText(target) {
  return target instanceof HTMLInputElement && target.type !== 'range' &&
      target.type !== 'checkbox' && target.type !== 'radio' || target instanceof HTMLSelectElement;
}

function onKey(event) {
  const key = event.key.toLowerCase();
  // A file name being typed keeps the field's own undo.
  const inText = event.target instanceof HTMLInputElement && event.target.type === 'text';
  if ((event.ctrlKey || event.metaKey) && !inText) {
    if (key === 'z' && !event.shiftKey) {
      send('/api/undo');
    } else if ((key === 'z' && event.shiftKey) || key === 'y') {
      send('/api/redo');
    } else {
      return;
    }
    event.preventDefault();
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey || typingText(event.target)) return;
  const actions = {
    '?': () => showHelp($('help').hidden),
    'escape': () => showHelp(false),
    'b': toggleBeforeAfter,
    'i': () => setPicking(!picking),
    '+': () => zoomAround(2),
    '=': () => zoomAround(2),
    '-': () => zoomAround(0.5),
    'f': fitView,
    '1': actualPixels,
    'r': resetSelectedRange,
    ']': () => stepChannel(1),
    '[': () => stepChannel(-1),
  };
  const action = actions[key];
  if (!action) return;
  event.preventDefault();
  action();
  if ('+=-f1'.includes(key)) viewChanged();
}

function wireEditing() {
  $('undo').addEventListener('click', () => send('/api/undo'));
  $('redo').addEventListener('click', () => send('/api/redo'));
  $('reset-all').addEventListener('click', () => send('/api/reset', {what: 'all'}));
  $('help-open').addEventListener('click', () => showHelp(true));
  $('pick').addEventListener('click', () => setPicking(!picking));
  $('help-close').addEventListener('click', () => showHelp(false));
  document.addEventListener('keydown', onKey);
}

// ------------------------------------------------------------------- saving

function wireSave(formId, kind) {
  const form = $(formId);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const status = $('save-status');
    status.textContent = 'Saving…';
    status.classList.remove('failed');
    const reply = await post('/api/save', {kind, name: form.elements.name.value}, true);
    status.textContent = reply ? 'Saved ' + reply.path : 'Not saved: ' +
        $('server-error').textContent;
    status.classList.toggle('failed', !reply);
    status.dataset.path = reply ? reply.path : '';
    const command = $('render-command');
    command.textContent = reply && reply.command ? reply.command : '';
    $('render-command-box').hidden = !command.textContent;
  });
}

async function showFiles() {
  const list = $('open-list');
  list.textContent = '';
  try {
    const response = await fetch('/api/files');
    if (!response.ok) {
      showError(await errorOf(response));
      return;
    }
    const {files, looks} = await response.json();
    if (files.length === 0) make('li', {}, list).textContent = 'The output folder has no images or presets.';
    const offer = (fields, text, title, path) => {
      const button = make('button', {type: 'button', title, ...fields}, make('li', {}, list));
      button.textContent = text;
      button.addEventListener('click', () => {
        list.hidden = true;
        send(path, {name: fields['data-name'] ?? fields['data-look']});
      });
    };
    for (const file of files) {
      offer({'data-name': file.name}, `${file.name} (${file.kind === 'image' ? 'image' : 'preset'})`,
            '', '/api/open');
    }
    if (looks.length > 0) make('li', {class: 'open-heading'}, list).textContent = 'Looks that come with Tintora';
    for (const look of looks) offer({'data-look': look.name}, look.name, look.description, '/api/look');
    list.hidden = false;
  } catch (e) {
    showError('The studio is not answering: ' + e.message);
  }
}

// The test and the user's console wait on this: nothing is being sent and
// the pictures show the newest settings.
window.studioIdle = () => new Promise((resolve) => {
  const check = () => {
    const settled = current && !changing && changes.length === 0 && !pictures.view.busy &&
        !pictures.control.busy && pictures.view.shown >= knownGeneration &&
        pictures.control.shown >= knownGeneration;
    if (settled) {
      resolve(knownGeneration);
    } else {
      setTimeout(check, 20);
    }
  };
  check();
});

async function start() {
  for (const radio of document.querySelectorAll('input[name=view]')) {
    radio.addEventListener('change', () => fetchPicture('view'));
  }
  wireViewer(viewChanged, ([x, y]) => {
    if (!picking || !current) return false;
    if (x >= 0 && y >= 0 && x < current.image.width && y < current.image.height) pickAt(x, y);
    return true;
  });
  $('exposure').addEventListener('input', () => {
    $('exposure-text').textContent = Number($('exposure').value).toFixed(1) + ' stops';
    fetchPicture('view');
  });
  $('srgb').addEventListener('change', () => fetchPicture('view'));
  wireEditing();
  wireTime();
  $('open-button').addEventListener('click', () => {
    if ($('open-list').hidden) {
      showFiles();
    } else {
      $('open-list').hidden = true;
    }
  });
  wireSave('save-settings', 'settings');
  wireSave('save-preset', 'preset');
  wireSave('save-render', 'render');
  await refreshState();
  updatePictures();
}

start();
