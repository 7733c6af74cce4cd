// Edits beside the panel's own: undo and redo, the resets, and the keys.
import {$} from './dom.js';
import {isPicking, setPicking} from './eyedropper.js';
import {fetchPicture, selectedView, viewChanged} from './pictures.js';
import {enqueue, send} from './queue.js';
import {selectedRange, studio} from './state.js';
import {actualPixels, fitView, zoomAround} from './viewer.js';

export function resetSelectedRange() {
  const channel = selectedRange();
  if (channel) send('/api/reset', {what: 'range', range: channel});
}

// Moves "Channel Control" by `by` choices, wrapping around.
function stepChannel(by) {
  const param = studio.current && studio.current.params.find((p) => p.type === 'popup');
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
    'i': () => setPicking(!isPicking()),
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

export function wireEditing() {
  $('undo').addEventListener('click', () => send('/api/undo'));
  $('redo').addEventListener('click', () => send('/api/redo'));
  $('reset-all').addEventListener('click', () => send('/api/reset', {what: 'all'}));
  $('help-open').addEventListener('click', () => showHelp(true));
  $('pick').addEventListener('click', () => setPicking(!isPicking()));
  $('help-close').addEventListener('click', () => showHelp(false));
  document.addEventListener('keydown', onKey);
}
