// The look at a glance: one row for the master and one per colour range,
// each with its interval on the hue circle, its amounts, and the colour at
// its centre before and after the look. Every colour shown is one the
// plug-in rendered (/api/overview); a row selects its channel.
import {$, make} from './dom.js';
import {enqueue} from './queue.js';
import {RangeNames, studio} from './state.js';

const Channels = ['master', ...RangeNames];
let shown = {generation: 0, overview: null};
let asking = false;
let wanted = 0;
const RestMs = 120;

export function overviewSettled() {
  return !asking && wanted === shown.generation;
}

const aroundCircle = (degrees) => ((degrees % 360) + 360) % 360;

// The hue halfway through the range's plateau, going forward.
export function centreOf(range) {
  return Math.round(aroundCircle(range.rangeStart +
                                 aroundCircle(range.rangeEnd - range.rangeStart) / 2)) % 360;
}

const signed = (value) => (value > 0 ? '+' : value < 0 ? '−' : '') + Math.abs(value);

function amountsText(amounts) {
  return `H ${signed(amounts.hue)}° S ${signed(amounts.saturation)} L ${signed(amounts.lightness)}`;
}

function buildRows() {
  const box = $('overview');
  box.textContent = '';
  for (const [i, channel] of Channels.entries()) {
    const row = make('button', {type: 'button', class: 'overview-row', 'data-channel': channel,
                                'aria-pressed': 'false'}, box);
    make('span', {class: 'name'}, row).textContent = channel;
    make('canvas', {class: 'hues', width: 360, height: 12}, row);
    make('span', {class: 'swatch source', title: 'before'}, row);
    make('span', {class: 'swatch result', title: 'after the look'}, row);
    make('span', {class: 'amounts'}, row);
    row.addEventListener('click', () => {
      const popup = studio.current.params.find((p) => p.type === 'popup');
      enqueue({kind: 'param', index: popup.index, value: i + 1});
    });
  }
}

// The circle after the look along the bar, the source above it; outside
// the range's falloffs dimmed, its plateau marked.
function drawHues(canvas, overview, range) {
  const context = canvas.getContext('2d');
  for (let degrees = 0; degrees < 360; ++degrees) {
    context.fillStyle = overview.source[degrees];
    context.fillRect(degrees, 0, 1, 5);
    context.fillStyle = overview.result[degrees];
    context.fillRect(degrees, 5, 1, 7);
  }
  if (!range) return;
  const inside = (from, to, degrees) => aroundCircle(degrees - from) <= aroundCircle(to - from);
  context.fillStyle = 'rgba(0, 0, 0, 0.6)';
  for (let degrees = 0; degrees < 360; ++degrees) {
    if (!inside(range.falloffStart, range.falloffEnd, degrees)) context.fillRect(degrees, 0, 1, 12);
  }
  context.fillStyle = '#fff';
  for (let degrees = 0; degrees < 360; ++degrees) {
    if (inside(range.rangeStart, range.rangeEnd, degrees)) context.fillRect(degrees, 11, 1, 1);
  }
}

function showRows(state, overview) {
  const preset = state.preset;
  for (const row of $('overview').children) {
    const channel = row.dataset.channel;
    const values = preset[channel];
    const range = RangeNames.includes(channel) ? values : null;
    row.setAttribute('aria-pressed', String(preset.channel === channel));
    row.querySelector('.amounts').textContent = amountsText(values) +
        (range ? `, ${range.falloffStart}–${range.rangeStart}–${range.rangeEnd}–${range.falloffEnd}°` : '');
    drawHues(row.querySelector('canvas'), overview, range);
    for (const side of ['source', 'result']) {
      const swatch = row.querySelector('.swatch.' + side);
      swatch.hidden = !range;
      if (!range) continue;
      swatch.dataset.hue = String(centreOf(range));
      swatch.dataset.colour = overview[side][centreOf(range)];
      swatch.style.background = swatch.dataset.colour;
    }
  }
  $('overview').dataset.generation = String(overview.generation);
}

// Asks for the rendered circle whenever the settings have moved on, one
// request at a time; the rows always show the newest state.
export async function showOverview(state) {
  if (!$('overview').firstChild) buildRows();
  wanted = Math.max(wanted, state.generation);
  if (shown.overview) showRows(state, shown.overview);
  if (asking) return;
  asking = true;
  try {
    while (shown.generation < wanted) {
      // While a slider or a drag goes on, the preview comes first: the
      // circle is asked for once the settings have rested a moment.
      let seen;
      do {
        seen = wanted;
        await new Promise((resolve) => setTimeout(resolve, RestMs));
      } while (seen !== wanted);
      const response = await fetch('/api/overview');
      if (!response.ok) throw new Error(response.statusText);
      const overview = await response.json();
      shown = {generation: overview.generation, overview};
      wanted = Math.max(wanted, overview.generation);
      showRows(studio.current, overview);
    }
  } catch {
    // The page's own requests report what went wrong; the rows keep the
    // last circle they had.
    shown.generation = wanted;
  } finally {
    asking = false;
  }
}
