// Changes travel one at a time and in order; a change waiting behind
// another of the same kind (the same parameter, a mouse move, or a post of
// the same `coalesce` name) replaces
// it, so a fast slider or drag sends only where it got to. Each answer's
// state goes to the panel, and the pictures follow every change.
import {errorOf, post, showError, showUnanswered} from './api.js';
import {setBusy} from './busy.js';
import {noteGeneration} from './state.js';

const changes = [];
let changing = false;
let dragging = false;
let applyState = () => {};
let changed = () => {};

// `stateArrived(state)` shows each state the server sends; `sent()` runs
// after every change.
export function wireQueue(stateArrived, sent) {
  applyState = stateArrived;
  changed = sent;
}

export function queueSettled() {
  return !changing && changes.length === 0;
}

function markBusy() {
  setBusy('changes', changing || changes.length > 0);
}

export function enqueue(change) {
  const last = changes[changes.length - 1];
  const same = last && last.kind === change.kind &&
      (change.kind === 'move' || change.kind === 'time' ||
       (change.kind === 'param' && last.index === change.index) ||
       (change.kind === 'post' && change.coalesce && last.coalesce === change.coalesce));
  if (same) {
    changes[changes.length - 1] = change;
  } else {
    changes.push(change);
  }
  markBusy();
  pump();
}

// A change that answers with the new state, in line with the others.
export function send(path, fields = {}) {
  enqueue({kind: 'post', path, fields});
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
          if (change.answered) change.answered(reply);
        }
        gestureEnded = gestureEnded || change.kind === 'release';
      }
      changed();
    }
    if (gestureEnded) await refreshState();
  } finally {
    changing = false;
    markBusy();
  }
}

export async function refreshState() {
  try {
    const response = await fetch('/api/state');
    if (!response.ok) {
      showError(await errorOf(response));
      return;
    }
    applyState(await response.json());
  } catch (e) {
    showUnanswered(e);
  }
}
