// The pictures the page shows: the viewer's region of the image in the view
// chosen, and the "Channel Range" control as the plug-in draws it. Each is
// fetched one at a time; asked for again while one is under way, exactly
// one more fetch follows, for the newest settings.
import {errorOf, showError, showUnanswered} from './api.js';
import {setBusy} from './busy.js';
import {$} from './dom.js';
import {noteGeneration, studio} from './state.js';
import {placePicture, screenPixels, stageSize, viewport, visibleRegion} from './viewer.js';

const pictures = {
  view: {busy: false, again: false, shown: 0},
  control: {busy: false, again: false, shown: 0},
};

// Both pictures show the newest settings heard of, and neither is on its way.
export function picturesSettled() {
  return !pictures.view.busy && !pictures.control.busy &&
      pictures.view.shown >= studio.knownGeneration &&
      pictures.control.shown >= studio.knownGeneration;
}

export function selectedView() {
  return document.querySelector('input[name=view]:checked').value;
}

// The address of the picture of `view` for `region`; float images through
// the exposure chosen (the server shows them through the display and view).
function pictureUrl(view, region) {
  const fields = {view, x: region.x, y: region.y, w: region.w, h: region.h, scale: region.scale};
  if (studio.current.image.depth === 32) {
    fields.exposure = $('exposure').value;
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
  if (!region) return {generation: studio.knownGeneration};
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

export async function fetchPicture(which) {
  const task = pictures[which];
  if (task.busy) {
    task.again = true;
    return;
  }
  task.busy = true;
  setBusy(which, true);
  try {
    do {
      task.again = false;
      const loaded = which === 'view' ? await loadView() : await loadControl();
      if (!loaded) break;
      const image = which === 'view' ? $('view') : $('channel-range');
      image.dataset.generation = String(loaded.generation);
      task.shown = loaded.generation;
      noteGeneration(loaded.generation);
    } while (task.again || task.shown < studio.knownGeneration);
  } catch (e) {
    showUnanswered(e);
  } finally {
    task.busy = false;
    setBusy(which, false);
  }
}

export function updatePictures() {
  fetchPicture('view');
  fetchPicture('control');
}

// The pictures shown follow the view at once; a picture for the new view
// follows when the server has made it.
export function placePictures() {
  for (const [id, clip] of [['view', false], ['view-before', true]]) {
    const image = $(id);
    if (image.dataset.region) placePicture(image, JSON.parse(image.dataset.region), clip);
  }
  $('split-line').style.left = viewport.split * stageSize().w + 'px';
  $('zoom-text').textContent = Math.round(viewport.zoom * screenPixels() * 100) + ' %';
}

export function viewChanged() {
  placePictures();
  if (studio.current) fetchPicture('view');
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
    $('view-status').textContent = `${size}: what ${studio.current.preset.channel} alone changes, ` +
        (largest === 0 ? 'nothing' : `up to ${largest} of 255 in one channel (white)`);
  } else if (view === 'split') {
    $('view-status').textContent = `${size}: without the effect left of the line, with it right`;
  } else {
    $('view-status').textContent = `${size}, ${view === 'before' ? 'without' : 'with'} the effect`;
  }
}
