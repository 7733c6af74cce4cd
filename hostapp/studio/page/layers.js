// The layer menu: the image's channel layers that hold a colour, the one
// worked on chosen.
import {$, make} from './dom.js';
import {send} from './queue.js';

export function showLayers(image) {
  const menu = $('layer');
  menu.hidden = image.layers.length < 2;
  const names = image.layers.join('\n');
  if (menu.dataset.names !== names) {
    menu.textContent = '';
    for (const layer of image.layers) {
      make('option', {value: layer}, menu).textContent = layer === '' ? 'R, G, B' : layer;
    }
    menu.dataset.names = names;
  }
  menu.value = image.layer;
}

export function wireLayers() {
  $('layer').addEventListener('change', () => send('/api/layer', {layer: $('layer').value}));
}
