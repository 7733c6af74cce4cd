// The mix: how much of the effect's result the pictures, the render to file
// and the saved presets keep, blended with the image as a compositing host's
// mix blends. It is the host's, not the effect's. A value is sent when it is
// let go, so that a drag of the slider is one step to undo.
import {$} from './dom.js';
import {send} from './queue.js';

export function showMix(state) {
  if (typeof state.mix !== 'number') return;
  const text = String(state.mix);
  $('mix').value = text;
  $('mix-number').value = text;
}

export function wireMix() {
  $('mix').addEventListener('input', () => {
    $('mix-number').value = $('mix').value;
  });
  for (const id of ['mix', 'mix-number']) {
    $(id).addEventListener('change', () => send('/api/mix', {mix: $(id).value}));
  }
}
