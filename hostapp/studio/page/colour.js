// The colour bar: the space the file is read in, the working space the
// effect grades in (chosen from the config's spaces, or left to the rule),
// and the display and view the pictures are shown through. A change goes
// to the server, which grades and renders to file in the new space and
// puts it in the command it shows.
import {$, make} from './dom.js';
import {send} from './queue.js';

// Fills `menu` with `items` ([value, text]) unless it holds them already.
function fill(menu, items) {
  const names = items.map(([value, text]) => value + '\t' + text).join('\n');
  if (menu.dataset.names === names) return;
  menu.textContent = '';
  for (const [value, text] of items) make('option', {value}, menu).textContent = text;
  menu.dataset.names = names;
}

let shown = null;

export function showColour(state) {
  const colour = state.colour;
  $('colour-bar').hidden = !colour || !colour.spaces;
  if (!colour || !colour.spaces) return;
  shown = colour;
  $('colour-input').textContent = 'File: ' + colour.input;
  $('colour-input').title = 'Read as ' + colour.input + ' (' + colour.inputFrom + ')' +
      (colour.managed ? ', written in ' + colour.output : '');
  const rule = colour.managed ? 'by the rule' : 'as stored';
  fill($('colour-working'), [['', rule], ...colour.spaces.map((space) => [space, space])]);
  $('colour-working').value = colour.workingAsked;
  $('colour-working').options[0].textContent =
      colour.workingAsked === '' ? `${rule} (${colour.working})` : rule;
  $('colour-working').title = colour.managed ?
      'Graded in ' + colour.working + (colour.converts ? ', converted from and to the file\'s space' : '') :
      'Colour management is off: the stored values are graded; choosing a space turns it on';
  fill($('colour-display'), colour.displays.map((display) => [display.name, display.name]));
  $('colour-display').value = colour.display;
  const display = colour.displays.find((one) => one.name === colour.display);
  fill($('colour-view'), (display ? display.views : []).map((view) => [view, view]));
  $('colour-view').value = colour.view;
}

function change(fields) {
  send('/api/colour', fields);
}

export function wireColour() {
  $('colour-working').addEventListener('change', () => change({working: $('colour-working').value}));
  $('colour-display').addEventListener('change', () => {
    const name = $('colour-display').value;
    const display = shown && shown.displays.find((one) => one.name === name);
    const views = display ? display.views : [];
    // The view stays where the new display has it, else its first (default).
    const view = views.includes($('colour-view').value) ? $('colour-view').value : views[0] || '';
    change({display: name, view});
  });
  $('colour-view').addEventListener('change', () => change({view: $('colour-view').value}));
}
