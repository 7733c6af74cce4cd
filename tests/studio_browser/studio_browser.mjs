// Drives `tintora studio` in Debian's chromium through Playwright and checks
// after every edit that the page shows what the plug-in and the host say:
// the preview equals a `tintora render` of the saved settings, the control
// equals `tintora control`, the panel carries the plug-in's names and
// greying, and the saved settings load back to the same values.
//
//   node studio_browser.mjs TINTORA [--screenshot DIR]
//
// With --screenshot the page is also pictured at three window sizes into
// DIR/studio-1440.png, studio-1280.png and studio-390.png.
//
// Exits 77 (skipped) when there is no chromium to drive.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import {decodePng} from './png.mjs';

const Skipped = 77;
const tintora = path.resolve(process.argv[2] ?? '');
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshotDir = screenshotAt > 0 ? path.resolve(process.argv[screenshotAt + 1]) : null;

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

const browserPath = onPath('chromium') ?? onPath('chromium-browser');
if (!browserPath) {
  console.log('SKIPPED: chromium is not installed and could not be installed');
  process.exit(Skipped);
}
if (!fs.existsSync(tintora)) {
  console.error(`usage: node studio_browser.mjs TINTORA (not found: "${tintora}")`);
  process.exit(2);
}
const {chromium} = await import('playwright-core');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-studio-test-'));
const outDir = path.join(work, 'out');
const run = (...args) => execFileSync(tintora, args, {encoding: 'utf8'});
const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));

// The studio on a free port; resolves with its address once it prints it.
function startStudio(args) {
  const child = spawn(tintora, ['studio', ...args, '--port', '0'], {stdio: ['ignore', 'pipe', 'pipe']});
  let printed = '';
  const address = new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      const found = printed.match(/http:\/\/\S+/);
      if (found) resolve(found[0]);
    });
    child.stderr.on('data', (chunk) => process.stderr.write(chunk));
    child.on('exit', (code) => reject(new Error(`the studio ended early (${code}): ${printed}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({code, signal})));
  return {child, address, exited};
}

async function stopStudio(studio) {
  studio.child.kill('SIGINT');
  const {code} = await studio.exited;
  assert.equal(code, 0, 'the studio stops cleanly on SIGINT');
}

// Where a hue sits on the control's bars (bar offset).
function hueToBarX(hue) {
  let h = hue;
  if (h > 360) h -= 360 * (1 + Math.floor((h - 361) / 360));
  if (h < 0) h += 360 * (1 + Math.floor((-h - 1) / 360));
  const x = h <= 180 ? h * 0.7111111111111111 + 128 + 0.5 : (h - 180) * 0.7111111111111111 + 0.5;
  return Math.trunc(x);
}

const failures = [];
let steps = 0;
async function step(name, body) {
  ++steps;
  try {
    await body();
    console.log(`ok: ${name}`);
  } catch (e) {
    failures.push(name);
    console.log(`FAILED: ${name}\n${e.stack ?? e}`);
  }
}

// -------------------------------------------------------------------------

run('demo', path.join(work, 'demo'));
const image = path.join(work, 'demo', 'chart.png');
const studio = startStudio([image, '--out', outDir]);
const url = await studio.address;

const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  // Playwright adds --no-sandbox itself when the sandbox is off.
  chromiumSandbox: process.getuid() !== 0,
  // Screen pixels are the page's pixels, unconverted.
  args: ['--force-color-profile=srgb'],
});
const page = await browser.newPage({viewport: {width: 1440, height: 900}});
await page.goto(url);
const idle = () => page.evaluate(() => window.studioIdle());
await idle();

// The picture the page shows, as RGBA.
async function shown(selector) {
  const bytes = await page.evaluate(async (s) => {
    const response = await fetch(document.querySelector(s).src);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  }, selector);
  return decodePng(Buffer.from(bytes));
}

const state = () => page.evaluate(async () => (await fetch('/api/state')).json());

// The unadjusted preview, as the page shows it before the effect: the input
// that `tintora render` gets, so that both work at the preview size.
let beforeFile = null;
async function keepPreviewInput(name) {
  await page.check('input[name=view][value=before]');
  await idle();
  beforeFile = path.join(work, name);
  fs.writeFileSync(beforeFile, await page.evaluate(async () => {
    const response = await fetch(document.getElementById('view').src);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  }).then((bytes) => Buffer.from(bytes)));
  await page.check('input[name=view][value=after]');
  await idle();
}
await keepPreviewInput('preview-input.png');

let saved = 0;
async function saveFromPage(formId, name) {
  await page.fill(`#${formId} input[name=name]`, name);
  await page.click(`#${formId} button`);
  await page.waitForFunction((n) => (document.getElementById('save-status').dataset.path ?? '').endsWith(n), name);
  return path.join(outDir, name);
}

// After each edit: the panel, the preview, the control and the saved
// settings agree with the plug-in run by the other commands.
async function checkAgainstCommands(label, expectedPanel) {
  await idle();
  const panel = await page.$$eval('.control', (rows) => rows.map((row) => ({
    index: Number(row.dataset.index),
    title: row.dataset.title,
    greyed: row.dataset.greyed === '1',
  })));
  for (const [index, title, greyed] of expectedPanel) {
    const row = panel.find((r) => r.index === index);
    assert.deepEqual({title: row.title, greyed: row.greyed}, {title, greyed},
                     `${label}: parameter ${index}`);
  }

  const settings = await saveFromPage('save-settings', `step${++saved}.json`);
  const rendered = path.join(work, `render${saved}.png`);
  run('render', beforeFile, rendered, '--preset', settings);
  const expected = decodePng(fs.readFileSync(rendered));
  const preview = await shown('#view');
  assert.deepEqual([preview.width, preview.height], [expected.width, expected.height]);
  assert.ok(preview.rgba.equals(expected.rgba), `${label}: the preview equals tintora render`);

  const drawn = path.join(work, `control${saved}.png`);
  run('control', drawn, '--preset', settings, '--scale', '1');
  const control = await shown('#channel-range');
  assert.ok(control.rgba.equals(decodePng(fs.readFileSync(drawn)).rgba),
            `${label}: the control equals tintora control`);

  // Loaded back by another command, the settings give the page's values.
  const loaded = path.join(work, `loaded${saved}.json`);
  run('edit', '--preset', settings, '--save', loaded);
  assert.deepEqual(readJson(loaded), (await state()).preset, `${label}: settings load back`);
  return settings;
}

const masterNames = [[1, 'Channel Control', false], [3, 'Master Hue', false],
  [4, 'Master Saturation', false], [5, 'Master Lightness', false], [6, 'Colorize', false],
  [7, 'Colorize Hue', true], [8, 'Colorize Saturation', true], [9, 'Colorize Lightness', true]];
const redNames = [[1, 'Channel Control', false], [3, 'Red Hue', false],
  [4, 'Red Saturation', false], [5, 'Red Lightness', false],
  [7, 'Colorize Hue', true], [8, 'Colorize Saturation', true], [9, 'Colorize Lightness', true]];
const colorizeOn = [[1, 'Channel Control', true], [3, 'Red Hue', true],
  [4, 'Red Saturation', true], [5, 'Red Lightness', true],
  [7, 'Colorize Hue', false], [8, 'Colorize Saturation', false], [9, 'Colorize Lightness', false]];

await step('the page opens with the declared controls', async () => {
  await checkAgainstCommands('opened', masterNames);
});

await step('Pick and I select the colour range of the clicked pixel\'s hue, an undoable edit', async () => {
  assert.match(await page.textContent('#help'), /I\s*Pick/, 'the help lists I');
  const source = decodePng(fs.readFileSync(image));
  // The chart's top band runs through every hue: pixel x has hue (x + 0.5) / 2
  // before rounding to 8 bits. 59 and 61 lie between the reds and the yellows,
  // nearer the centre of one or the other.
  const y = 40;
  const cases = [[0, 'reds'], [59, 'reds'], [61, 'yellows'], [239, 'greens'], [359, 'cyans'],
    [479, 'blues'], [599, 'magentas'], [719, 'reds']];
  for (const [k, [x, expected]] of cases.entries()) {
    if (k % 2 === 0) {
      await page.click('#pick');
    } else {
      await page.locator('body').click({position: {x: 5, y: 5}});
      await page.keyboard.press('i');
    }
    // Four screen pixels per image pixel, the pixel near the stage's corner.
    await page.evaluate(([px, py]) => {
      Object.assign(viewport, {fit: false, zoom: 4, x: px - 10, y: py - 10});
      viewChanged();
    }, [x, y]);
    const stage = await page.locator('#stage').boundingBox();
    await page.mouse.click(stage.x + 42, stage.y + 42);
    await page.waitForFunction((t) => document.getElementById('pick-text').textContent.startsWith(t),
                               `${x}, ${y}:`);
    await idle();
    assert.equal((await state()).preset.channel, expected, `pixel ${x}`);
    const pixel = await page.evaluate(async (q) => (await fetch('/api/pixel?' + q)).json(), `x=${x}&y=${y}`);
    const at = (y * source.width + x) * 4;
    assert.deepEqual([pixel.red, pixel.green, pixel.blue, pixel.alpha],
                     Array.from(source.rgba.subarray(at, at + 4)), `pixel ${x} as in the file`);
  }
  await page.keyboard.press('Control+z');
  await idle();
  assert.equal((await state()).preset.channel, 'magentas', 'a pick is undone like a popup choice');
  for (const query of ['x=-1&y=0', 'x=720&y=0', 'x=0&y=480', 'x=a&y=0', 'x=0', 'x=1.5&y=0']) {
    const status = await page.evaluate(async (q) => (await fetch('/api/pixel?' + q)).status, query);
    assert.equal(status, 400, query);
  }
  await page.click('#zoom-fit');
  await idle();
});

await step('picking Reds renames the channel controls', async () => {
  await page.selectOption('.control[data-index="1"] select', '2');
  await checkAgainstCommands('reds', redNames);
});

await step('the red hue moves to +40', async () => {
  await page.fill('.control[data-index="3"] input[type=number]', '40');
  await page.press('.control[data-index="3"] input[type=number]', 'Enter');
  await idle();
  assert.equal(await page.textContent('.control[data-index="3"] .text'), '40°');
  assert.equal((await state()).preset.reds.hue, 40);
  await checkAgainstCommands('hue', redNames);
});

const dragPixels = 12;
let dragSteps = null;  // the saved steps just before and just after the drag
await step(`dragging the reds rangeStart handle ${dragPixels} pixels gives what tintora edit gives`, async () => {
  const before = (await state()).preset;
  const start = hueToBarX(before.reds.rangeStart);
  const box = await page.locator('#channel-range').boundingBox();
  const scale = box.width / 256;
  const at = (x) => [box.x + (x + 0.5) * scale, box.y + 19.5 * box.height / 38];
  await page.mouse.move(...at(start));
  await page.mouse.down();
  for (let k = 1; k <= 4; ++k) await page.mouse.move(...at(start + dragPixels * k / 4));
  await page.mouse.up();
  const settings = await checkAgainstCommands('drag', redNames);
  dragSteps = [saved - 1, saved];

  const previous = path.join(outDir, `step${saved - 1}.json`);
  const edited = path.join(work, 'edited.json');
  run('edit', '--preset', previous, '--drag', `reds.rangeStart=+${dragPixels}px`, '--save', edited);
  const fromPage = readJson(path.join(work, `loaded${saved}.json`));
  assert.deepEqual(readJson(edited), fromPage, 'the page drag and the tintora edit drag agree');
  assert.notEqual(fromPage.reds.rangeStart, before.reds.rangeStart, 'the drag moved the endpoint');
  assert.ok(fs.existsSync(settings));
});

const fullRender = (source, settings, name) => {
  const file = path.join(work, name);
  run('render', source, file, '--preset', settings);
  return decodePng(fs.readFileSync(file));
};
const renderedAt = (n) => decodePng(fs.readFileSync(path.join(work, `render${n}.png`))).rgba;
const loadedAt = (n) => readJson(path.join(work, `loaded${n}.json`));

await step('undo takes the whole drag back and redo takes it again', async () => {
  const [beforeDrag, afterDrag] = dragSteps;
  await page.keyboard.press('Control+z');
  await checkAgainstCommands('undo', redNames);
  assert.ok(renderedAt(saved).equals(renderedAt(beforeDrag)), 'after undo: the render before the drag');
  assert.deepEqual(loadedAt(saved), loadedAt(beforeDrag));
  await page.click('#redo');
  await checkAgainstCommands('redo', redNames);
  assert.ok(renderedAt(saved).equals(renderedAt(afterDrag)), 'after redo: the render after the drag');
  assert.deepEqual(loadedAt(saved), loadedAt(afterDrag));
  assert.equal(await page.isDisabled('#redo'), true, 'nothing is left to redo');
});

await step('a typed endpoint moves the selected range as a preset with it does', async () => {
  const previous = loadedAt(saved);
  await page.fill('#endpoint-rangeEnd', '50');
  await page.press('#endpoint-rangeEnd', 'Enter');
  await checkAgainstCommands('typed endpoint', redNames);
  const expected = path.join(work, 'typed.json');
  fs.writeFileSync(expected, JSON.stringify({...previous, reds: {...previous.reds, rangeEnd: 50}}));
  run('edit', '--preset', expected, '--save', expected);
  assert.deepEqual(loadedAt(saved), readJson(expected));
  assert.equal(await page.inputValue('#endpoint-rangeEnd'), '50');
});

// The plug-in's round trip through HSL moves some 8-bit pixels by 1 even with
// every amount at zero, so a range that changes nothing shows exactly what
// those settings show: at most 1 of 255, nearly black.
await step('Range effect shows what the selected range alone changes, as tintora render does', async () => {
  const source = decodePng(fs.readFileSync(image));
  const users = (await state()).preset;
  const ranges = ['reds', 'yellows', 'greens', 'cyans', 'blues', 'magentas'];
  // The settings with only `kept`'s amounts, rendered by the command; each
  // pixel's largest channel change as a grey level.
  const expectedAlone = (kept) => {
    const alone = {...users, colorize: {...users.colorize, enabled: false}};
    for (const name of ['master', ...ranges].filter((n) => n !== kept)) {
      alone[name] = {...users[name], hue: 0, saturation: 0, lightness: 0};
    }
    const file = path.join(work, `${kept}-alone.json`);
    fs.writeFileSync(file, JSON.stringify(alone));
    const rendered = fullRender(image, file, `${kept}-alone.png`);
    const grey = Buffer.alloc(source.rgba.length);
    for (let i = 0; i < grey.length; i += 4) {
      let change = 0;
      for (let c = 0; c < 4; ++c) change = Math.max(change, Math.abs(rendered.rgba[i + c] - source.rgba[i + c]));
      grey.fill(change, i, i + 3);
      grey[i + 3] = 255;
    }
    return grey;
  };
  const largest = (grey) => grey.reduce((most, v, i) => i % 4 === 3 ? most : Math.max(most, v), 0);
  await page.check('input[name=view][value=range-effect]');
  await page.locator('body').click({position: {x: 5, y: 5}});
  for (const [channel, key, changes] of [['reds', null, true], ['yellows', ']', false]]) {
    if (key) await page.keyboard.press(key);
    await idle();
    assert.equal((await state()).preset.channel, channel);
    assert.deepEqual(JSON.parse(await page.getAttribute('#view', 'data-region')),
                     {x: 0, y: 0, w: source.width, h: source.height, scale: 1});
    const expected = expectedAlone(channel);
    assert.ok((await shown('#view')).rgba.equals(expected), `${channel} alone, as tintora render gives it`);
    assert.equal(largest(expected) > 1, changes, `${channel}: up to ${largest(expected)}`);
  }
  assert.match(await page.textContent('#view-status'), /what yellows alone changes/);
  await page.keyboard.press('[');
  await page.check('input[name=view][value=after]');
  await idle();
  assert.deepEqual((await state()).preset, users, 'the user\'s settings are kept');
});

await step('ticking Colorize greys the channel controls', async () => {
  await page.check('.control[data-index="6"] input[type=checkbox]');
  await checkAgainstCommands('colorize on', colorizeOn);
});

await step('unticking Colorize frees them again', async () => {
  await page.uncheck('.control[data-index="6"] input[type=checkbox]');
  await checkAgainstCommands('colorize off', redNames);
});

await step('a fast slider sends only where it got to', async () => {
  let edits = 0;
  const count = (request) => { if (request.url().includes('/api/param')) ++edits; };
  page.on('request', count);
  await page.$eval('.control[data-index="4"] input[type=range]', (range) => {
    for (let v = 1; v <= 30; ++v) {
      range.value = String(v);
      range.dispatchEvent(new Event('input'));
    }
  });
  await checkAgainstCommands('slider', redNames);
  page.off('request', count);
  assert.equal((await state()).preset.reds.saturation, 30);
  assert.ok(edits < 30, `${edits} edits sent for 30 moves`);
});

await step('reset takes a control, a range or everything to the defaults, each one step', async () => {
  const defaultsFile = path.join(work, 'defaults.json');
  run('edit', '--save', defaultsFile);
  const defaults = readJson(defaultsFile);
  const edited = loadedAt(saved);
  assert.notDeepEqual(edited.reds, defaults.reds, 'the reds start edited');

  await page.click('.control[data-index="4"] button.reset');
  await checkAgainstCommands('reset saturation', redNames);
  assert.deepEqual(loadedAt(saved).reds, {...edited.reds, saturation: defaults.reds.saturation});

  await page.click('#reset-range');
  await checkAgainstCommands('reset reds', redNames);
  assert.deepEqual(loadedAt(saved), {...edited, reds: defaults.reds});

  await page.click('#reset-all');
  await checkAgainstCommands('reset all', masterNames);
  assert.deepEqual(loadedAt(saved), defaults);

  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await checkAgainstCommands('two undos', redNames);
  assert.deepEqual(loadedAt(saved), {...edited, reds: {...edited.reds, saturation: 0}});
  await page.keyboard.press('Control+y');
  await page.keyboard.press('Control+Shift+z');
  await checkAgainstCommands('two redos', masterNames);
  assert.deepEqual(loadedAt(saved), defaults);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await checkAgainstCommands('back to the edits', redNames);
  assert.deepEqual(loadedAt(saved), edited);
});

await step('? lists the keyboard shortcuts; [ ] step the channel; b shows Before', async () => {
  await page.locator('body').click({position: {x: 5, y: 5}});
  await page.keyboard.press('?');
  assert.match(await page.textContent('#help'), /Undo[\s\S]*Redo[\s\S]*Next channel/);
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#help'), true);
  await page.keyboard.press(']');
  await idle();
  assert.equal((await state()).preset.channel, 'yellows');
  await page.keyboard.press('[');
  await idle();
  assert.equal((await state()).preset.channel, 'reds');
  await page.keyboard.press('b');
  await idle();
  assert.equal(await page.getAttribute('#view', 'data-view'), 'before');
  await page.keyboard.press('b');
  await idle();
  assert.equal(await page.getAttribute('#view', 'data-view'), 'after');
});

await step('the difference view marks the changed pixels', async () => {
  await page.check('input[name=view][value=difference]');
  await idle();
  assert.match(await page.textContent('#view-status'), /pixels changed/);
  await page.check('input[name=view][value=after]');
  await idle();
});

await step('files are written only inside the output folder', async () => {
  const post = (query) => page.evaluate(async (q) => {
    const response = await fetch('/api/save?' + q, {method: 'POST'});
    return {status: response.status, body: await response.json()};
  }, query);
  fs.symlinkSync(os.tmpdir(), path.join(outDir, 'elsewhere'));
  for (const name of ['../escape.json', '/tmp/escape.json', 'a/b.json', '..', '', 'elsewhere',
    'a\\b.json']) {
    const reply = await post(new URLSearchParams({kind: 'settings', name}).toString());
    assert.equal(reply.status, 400, `"${name}" is refused`);
  }
  assert.equal((await post('kind=render&name=full.png')).status, 200);
  assert.deepEqual(decodePng(fs.readFileSync(path.join(outDir, 'full.png'))).width, 720);
  assert.equal((await post('kind=preset&name=look.json')).status, 200);
  assert.equal((await post('kind=nothing&name=x.json')).status, 400);
});

// The words of a POSIX shell command line, split and unquoted as the
// shell does for plain words, single quotes and backslashes.
function shellWords(line) {
  const words = [];
  let word = null;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (c === "'") {
      const end = line.indexOf("'", i + 1);
      assert.ok(end > i, `an unclosed quote in ${line}`);
      word = (word ?? '') + line.slice(i + 1, end);
      i = end;
    } else if (c === '\\') {
      word = (word ?? '') + line[++i];
    } else if (c === ' ') {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word ?? '') + c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

await step('the command shown with a saved preset renders what the studio renders', async () => {
  const name = "Ann's look 1.json";
  await saveFromPage('save-preset', name);
  const words = shellWords(await page.textContent('#render-command'));
  assert.deepEqual([words[0], words[1], words[2], words[4], words[5]],
                   ['tintora', 'render', image, '--preset', path.join(outDir, name)]);
  run(...words.slice(1));
  const fromPage = await saveFromPage('save-render', 'studio-full.png');
  assert.ok(decodePng(fs.readFileSync(words[3])).rgba.equals(decodePng(fs.readFileSync(fromPage)).rgba),
            'the command and the page render the same pixels');
});

await step('Open… lists the folder\'s images and presets and opens them', async () => {
  fs.copyFileSync(path.join(work, 'demo', 'chart_tintora.png'), path.join(outDir, 'other.png'));
  fs.writeFileSync(path.join(outDir, 'notes.txt'), 'not listed');
  const openList = async () => {
    await page.click('#open-button');
    await page.waitForFunction(() => !document.getElementById('open-list').hidden);
  };
  await openList();
  const listed = await page.$$eval('#open-list button', (buttons) => buttons.map((b) => b.dataset.name));
  for (const name of ['other.png', 'look.json', 'full.png']) assert.ok(listed.includes(name), name);
  for (const name of ['elsewhere', 'notes.txt']) assert.ok(!listed.includes(name), name);

  await page.click('#open-list button[data-name="other.png"]');
  await idle();
  assert.equal((await state()).image.name, 'other.png');
  await keepPreviewInput('other-preview-input.png');
  assert.ok(!decodePng(fs.readFileSync(beforeFile)).rgba.equals(
    decodePng(fs.readFileSync(path.join(work, 'preview-input.png'))).rgba), 'another image is shown');
  await checkAgainstCommands('other image', redNames);

  await page.click('.control[data-index="5"] button.reset');
  await page.fill('.control[data-index="5"] input[type=number]', '-20');
  await page.press('.control[data-index="5"] input[type=number]', 'Enter');
  await idle();
  const look = readJson(path.join(outDir, 'look.json'));
  assert.notDeepEqual((await state()).preset, look);
  await openList();
  await page.click('#open-list button[data-name="look.json"]');
  await checkAgainstCommands('opened preset', redNames);
  assert.deepEqual(loadedAt(saved), look);
  await page.keyboard.press('Control+z');
  await idle();
  assert.equal((await state()).preset.reds.lightness, -20, 'opening a preset is undone as one step');

  const openStatus = (name) => page.evaluate(async (n) =>
    (await fetch('/api/open?' + new URLSearchParams({name: n}), {method: 'POST'})).status, name);
  for (const name of ['elsewhere', 'notes.txt', '../out/other.png', 'missing.png', '', '/etc/passwd']) {
    assert.equal(await openStatus(name), 400, `"${name}" is refused`);
  }
});

// Every route that changes settings or writes a file, with values it would
// take from the page itself.
const changingRoutes = ['/api/param?index=4&value=30', '/api/undo', '/api/redo', '/api/reset?what=all',
  '/api/endpoint?range=reds&endpoint=rangeStart&value=10', '/api/time?time=7', '/api/look?name=vivid',
  '/api/control/press?x=10&y=20', '/api/control/move?x=20&y=20', '/api/control/release?x=20&y=20',
  '/api/save?kind=settings&name=cross.json', '/api/save?kind=preset&name=cross-preset.json',
  '/api/save?kind=render&name=cross.png', '/api/open?name=other.png'];

// A POST from outside the browser, with any headers.
const rawPost = (address, headers) => new Promise((resolve, reject) => {
  const request = http.request(address, {method: 'POST', headers: {'Content-Length': 0, ...headers}},
                               (response) => { response.resume(); resolve(response.statusCode); });
  request.on('error', reject);
  request.end();
});

await step('another origin changes nothing and writes no file, on every route that changes state', async () => {
  const {origin, searchParams} = new URL(url);
  const token = searchParams.get('token');
  const before = await state();
  const filesBefore = fs.readdirSync(outDir).sort();
  // A page elsewhere that has learnt the token: its Origin alone is refused.
  for (const route of changingRoutes) {
    assert.equal(await rawPost(origin + route, {'X-Tintora-Token': token, Origin: 'http://evil.example'}), 403, route);
    assert.equal(await rawPost(origin + route, {Origin: origin}), 403, `${route} without the token`);
  }
  // A real page of another origin in the same browser, which has the
  // studio's cookie: plain cross-origin POSTs, sent without a preflight.
  const elsewhere = http.createServer((request, response) => response.end('<!doctype html><p>elsewhere</p>'));
  await new Promise((resolve) => elsewhere.listen(0, '127.0.0.1', resolve));
  const other = await browser.newPage();
  await other.goto(`http://localhost:${elsewhere.address().port}/`);
  await other.evaluate(async ({origin, routes}) => {
    const sink = document.createElement('iframe');
    sink.name = 'sink';
    document.body.append(sink);
    for (const route of routes) {
      await fetch(origin + route, {method: 'POST', mode: 'no-cors', credentials: 'include'}).catch(() => {});
      // A form posted into a frame: the classic cross-site request.
      const form = document.createElement('form');
      form.method = 'POST';
      form.action = origin + route;
      form.target = 'sink';
      document.body.append(form);
      const loaded = new Promise((resolve) => {
        sink.addEventListener('load', resolve, {once: true});
        setTimeout(resolve, 2000);
      });
      form.submit();
      await loaded;
    }
  }, {origin, routes: changingRoutes});
  await other.close();
  elsewhere.close();
  const after = await state();
  assert.equal(after.generation, before.generation, 'the settings were not touched');
  assert.deepEqual(after.preset, before.preset);
  assert.deepEqual(fs.readdirSync(outDir).sort(), filesBefore, 'no file was written');
});

await step('bad requests get 400 and leave the server answering', async () => {
  const statusOf = (p, method = 'POST') => page.evaluate(async ([u, m]) =>
    (await fetch(u, {method: m})).status, [p, method]);
  assert.equal(await statusOf('/api/param?index=3&value=x'), 400);
  assert.equal(await statusOf('/api/param?index=2&value=1'), 400);
  assert.equal(await statusOf('/api/param?index=4&value=1e9'), 400);
  assert.equal(await statusOf('/api/control/move?x=a&y=1'), 400);
  for (const query of ['range=reds&endpoint=rangeEnd&value=360', 'range=reds&endpoint=rangeEnd&value=-1',
    'range=reds&endpoint=rangeEnd&value=1.5', 'range=master&endpoint=rangeEnd&value=1',
    'range=reds&endpoint=hue&value=1', 'range=reds&endpoint=rangeEnd']) {
    assert.equal(await statusOf('/api/endpoint?' + query), 400, query);
  }
  assert.equal(await statusOf('/api/reset?what=param&index=2'), 400);
  assert.equal(await statusOf('/api/reset?what=range&range=master'), 400);
  assert.equal(await statusOf('/api/reset?what=nothing'), 400);
  assert.equal(await statusOf('/api/image?view=sideways', 'GET'), 400);
  for (const query of ['x=700&y=0&w=21&h=1&scale=1', 'x=-1&y=0&w=1&h=1&scale=1', 'x=0&y=0&w=0&h=1&scale=1',
    'x=0&y=0&w=1&h=1&scale=0', 'x=0&y=0&w=1&h=1&scale=65', 'x=0&y=0&w=1&h=1', 'x=a&y=0&w=1&h=1&scale=1',
    'x=0&y=0&w=1&h=1&scale=1&exposure=nan', 'x=0&y=0&w=1&h=1&scale=1&exposure=21',
    'x=0&y=0&w=1&h=1&scale=1&srgb=2']) {
    assert.equal(await statusOf('/api/image?view=after&' + query, 'GET'), 400, query);
  }
  assert.equal(await statusOf('/api/image?view=after&x=719&y=479&w=1&h=1&scale=64', 'GET'), 200);
  assert.equal(await statusOf('/api/state', 'GET'), 200);
});

// Where the elements are at the window size in use.
const boxOf = (selector) => page.locator(selector).first().boundingBox();
const regionShown = async () => JSON.parse(await page.getAttribute('#view', 'data-region'));
// The image the studio has open now.
const openImage = async () => path.join(outDir, (await state()).image.name);
function crop(picture, region) {
  const rgba = Buffer.alloc(region.w * region.h * 4);
  for (let y = 0; y < region.h; ++y) {
    const from = ((region.y + y) * picture.width + region.x) * 4;
    picture.rgba.copy(rgba, y * region.w * 4, from, from + region.w * 4);
  }
  return rgba;
}
// The same means the server takes: each output pixel the rounded mean of
// its block, the edge blocks smaller.
function boxDown(picture, region) {
  const s = region.scale;
  const width = Math.ceil(region.w / s);
  const height = Math.ceil(region.h / s);
  const rgba = Buffer.alloc(width * height * 4);
  for (let oy = 0; oy < height; ++oy) {
    for (let ox = 0; ox < width; ++ox) {
      const y0 = region.y + oy * s;
      const x0 = region.x + ox * s;
      const y1 = Math.min(y0 + s, region.y + region.h);
      const x1 = Math.min(x0 + s, region.x + region.w);
      const count = (y1 - y0) * (x1 - x0);
      for (let c = 0; c < 4; ++c) {
        let sum = 0;
        for (let y = y0; y < y1; ++y) {
          for (let x = x0; x < x1; ++x) sum += picture.rgba[(y * picture.width + x) * 4 + c];
        }
        rgba[(oy * width + ox) * 4 + c] = Math.floor((sum * 2 + count) / (count * 2));
      }
    }
  }
  return rgba;
}

await step('zoomed and panned, the viewer shows that region of tintora render', async () => {
  const settings = await saveFromPage('save-settings', 'zoomed.json');
  const source = decodePng(fs.readFileSync(await openImage()));
  const full = fullRender(await openImage(), settings, 'zoomed-full.png');
  const stage = await boxOf('#stage');
  await page.click('#zoom-100');
  await page.mouse.move(stage.x + stage.width * 0.3, stage.y + stage.height * 0.4);
  await page.mouse.wheel(0, -300);  // three notches in, around the pointer
  await page.mouse.down();
  await page.mouse.move(stage.x + stage.width * 0.5, stage.y + stage.height * 0.6, {steps: 4});
  await page.mouse.up();
  await page.click('#zoom-100');
  await idle();
  const region = await regionShown();
  assert.equal(region.scale, 1);
  assert.ok(region.w < full.width || region.h < full.height, `a part only: ${JSON.stringify(region)}`);
  const picture = await shown('#view');
  assert.deepEqual([picture.width, picture.height], [region.w, region.h]);
  assert.ok(picture.rgba.equals(crop(full, region)), 'at 100 % the region of the full render, exactly');

  // Zoomed out far: the server takes the mean of each block first, then
  // renders that; the test makes the same means and renders them.
  await page.mouse.move(stage.x + stage.width / 2, stage.y + stage.height / 2);
  for (let k = 0; k < 10; ++k) await page.mouse.wheel(0, 400);
  await idle();
  const small = await regionShown();
  assert.ok(small.scale >= 2, `scale ${small.scale}`);
  const before = await page.evaluate(async (r) => Array.from(new Uint8Array(await (await fetch(
    '/api/image?' + new URLSearchParams({view: 'before', ...r}))).arrayBuffer())), small);
  const beforePicture = decodePng(Buffer.from(before));
  assert.ok(beforePicture.rgba.equals(boxDown(source, small)), 'the block means of the source');
  const reduced = path.join(work, 'reduced.png');
  fs.writeFileSync(reduced, Buffer.from(before));
  run('render', reduced, path.join(work, 'reduced-render.png'), '--preset', settings);
  assert.ok((await shown('#view')).rgba.equals(
    decodePng(fs.readFileSync(path.join(work, 'reduced-render.png'))).rgba), 'the block means rendered');
  await page.keyboard.press('f');
  await idle();
  assert.equal((await regionShown()).w, full.width, 'F fits the whole image again');
});

await step('the split line shows before on its left and after on its right', async () => {
  await page.click('#zoom-100');
  // Whole stage pixels on whole image pixels, so that a screen pixel is one
  // image pixel.
  await page.evaluate(() => {
    viewport.x = Math.round(viewport.x);
    viewport.y = Math.round(viewport.y);
    viewChanged();
  });
  await page.check('input[name=view][value=split]');
  await idle();
  const stage = await boxOf('#stage');
  const line = await boxOf('#split-line');
  const lineX = line.x + line.width / 2;
  await page.mouse.move(lineX, line.y + 40);
  await page.mouse.down();
  await page.mouse.move(stage.x + Math.round(stage.width * 0.4), line.y + 40, {steps: 3});
  await page.mouse.up();
  await idle();
  const splitX = Math.round(stage.width * 0.4);
  const region = await regionShown();
  const after = await shown('#view');
  const before = await shown('#view-before');
  const vp = await page.evaluate(() => ({x: viewport.x, y: viewport.y}));
  const pixelAt = (picture, sx, sy) => {
    const at = ((vp.y + sy - region.y) * picture.width + (vp.x + sx - region.x)) * 4;
    return Array.from(picture.rgba.subarray(at, at + 4));
  };
  const screen = async (sx, sy) => {
    const shot = decodePng(await page.screenshot({clip: {x: stage.x + sx, y: stage.y + sy, width: 1, height: 1}}));
    return Array.from(shot.rgba.subarray(0, 4));
  };
  let differs = 0;
  const top = region.y - vp.y;
  for (const sy of [2, 60, 120, 240, 360, region.h - 2].map((y) => top + y)) {
    for (const [sx, picture] of [[splitX - 6, before], [splitX + 6, after]]) {
      assert.deepEqual(await screen(sx, sy), pixelAt(picture, sx, sy), `at ${sx}, ${sy}`);
    }
    if (pixelAt(before, splitX - 6, sy).join() !== pixelAt(after, splitX - 6, sy).join()) ++differs;
  }
  assert.ok(differs > 0, 'the effect changes pixels there, so the two sides can be told apart');
  await page.check('input[name=view][value=after]');
  await page.keyboard.press('f');
  await idle();
});

// What the viewer shows now, against `tintora render` of the region's
// unadjusted pixels with `settings` (and any other options).
async function checkViewAgainstRender(label, settings, ...options) {
  const region = await regionShown();
  const before = await page.evaluate(async (r) => Array.from(new Uint8Array(await (await fetch(
    '/api/image?' + new URLSearchParams({view: 'before', ...r}))).arrayBuffer())), region);
  const input = path.join(work, 'view-input.png');
  const output = path.join(work, 'view-render.png');
  fs.writeFileSync(input, Buffer.from(before));
  run('render', input, output, '--preset', settings, ...options);
  const shownNow = await shown('#view');
  assert.ok(shownNow.rgba.equals(decodePng(fs.readFileSync(output)).rgba), `${label}: the view equals tintora render`);
  return shownNow;
}

await step('a frame slider shows keyframed settings mixed at each frame, as tintora render --time does', async () => {
  const first = path.join(work, 'key-first.json');
  const last = path.join(work, 'key-last.json');
  fs.writeFileSync(first, JSON.stringify({channel: 'reds', reds: {hue: -30, saturation: 20}}));
  fs.writeFileSync(last, JSON.stringify({channel: 'reds', master: {saturation: -60},
                                         reds: {hue: 90, saturation: 40}}));
  // Keys on the "Channel Range" value itself: the sliders are views of it.
  const keyed = path.join(outDir, 'keyed.json');
  run('preset', 'convert', first, keyed);
  const settings = readJson(keyed);
  const hex = (file) => run('preset', 'to-hex', file).trim();
  settings.parameters['3'].keyframes = [{time: 1, value: hex(first)}, {time: 24, value: hex(last)}];
  fs.writeFileSync(keyed, JSON.stringify(settings));
  assert.equal(await page.isHidden('#time-row'), true, 'no frame slider while nothing is animated');
  await page.evaluate(() => send('/api/open', {name: 'keyed.json'}));
  await idle();
  assert.equal(await page.isVisible('#time-row'), true, 'the frame slider once keys are there');
  assert.deepEqual((await state()).time.keys, [1, 24]);
  assert.deepEqual([await page.getAttribute('#time', 'min'), await page.getAttribute('#time', 'max')], ['0', '24']);
  const views = [];
  for (const frame of [1, 12, 24, 30]) {
    await page.$eval('#time-number', (input, f) => {
      input.value = String(f);
      input.dispatchEvent(new Event('change'));
    }, frame);
    await idle();
    assert.equal((await state()).time.current, frame);
    views.push(await checkViewAgainstRender(`frame ${frame}`, keyed, '--time', String(frame)));
  }
  assert.ok(!views[0].rgba.equals(views[1].rgba) && !views[1].rgba.equals(views[2].rgba), 'the frames differ');
  assert.ok(views[2].rgba.equals(views[3].rgba), 'after the last key, the last key holds');

  // The slider itself, dragged by the user, goes the same way.
  await page.$eval('#time', (range) => {
    range.value = '12';
    range.dispatchEvent(new Event('input'));
  });
  await idle();
  assert.equal((await state()).time.current, 12);
  const name = 'keyed-look.json';
  await saveFromPage('save-preset', name);
  const words = shellWords(await page.textContent('#render-command'));
  assert.deepEqual(words.slice(-2), ['--time', '12'], 'the command renders at the frame shown');
  run(...words.slice(1));
  const fromPage = await saveFromPage('save-render', 'keyed-full.png');
  assert.ok(decodePng(fs.readFileSync(words[3])).rgba.equals(decodePng(fs.readFileSync(fromPage)).rgba),
            'the command and the page render the same pixels at frame 12');
});

// Edits of animated values at a frame set keys there: the panel shows the
// values mixed at that frame, and the preview, /api/state, the saved preset,
// `tintora render --time` of it and `tintora edit --time` all agree.
await step('edits at a frame set keys there, as tintora edit --time does', async () => {
  const sweep = path.join(outDir, 'sweep.json');
  fs.copyFileSync(new URL('../../docs/presets/hue_sweep.json', import.meta.url), sweep);
  await page.evaluate(() => send('/api/open', {name: 'sweep.json'}));
  await idle();
  const toFrame = async (frame) => {
    await page.$eval('#time-number', (input, f) => {
      input.value = String(f);
      input.dispatchEvent(new Event('change'));
    }, frame);
    await idle();
    assert.equal((await state()).time.current, frame);
  };
  const select = async (choice) => {
    await page.selectOption('.control[data-index="1"] select', choice);
    await idle();
  };
  const type = async (index, value) => {
    await page.fill(`.control[data-index="${index}"] input[type=number]`, String(value));
    await page.press(`.control[data-index="${index}"] input[type=number]`, 'Enter');
    await idle();
  };
  const drag = async (pixels) => {
    const box = await page.locator('#channel-range').boundingBox();
    const scale = box.width / 256;
    const start = hueToBarX((await state()).preset.reds.rangeStart);
    const at = (x) => [box.x + (x + 0.5) * scale, box.y + 19.5 * box.height / 38];
    await page.mouse.move(...at(start));
    await page.mouse.down();
    for (let k = 1; k <= 4; ++k) await page.mouse.move(...at(start + pixels * k / 4));
    await page.mouse.up();
    await idle();
  };
  const shownValue = async (index) => (await state()).params.find((p) => p.index === index).value;
  const mixOf = (file, frame) => JSON.parse(run('preset', 'show', file, '--frame', String(frame)));
  // The page's preset after the edits at `frame`, against `tintora edit` of
  // the same steps at that time on the preset before them.
  let previous = sweep;
  let checks = 0;
  const checkAt = async (frame, steps) => {
    const name = `sweep-edited-${++checks}.json`;
    const saved = await saveFromPage('save-preset', name);
    assert.deepEqual(readJson(saved), (await state()).preset, `frame ${frame}: /api/state holds the saved preset`);
    const edited = path.join(work, `cli-${name}`);
    run('edit', '--preset', previous, '--time', String(frame), ...steps, '-o', edited);
    assert.deepEqual(readJson(saved), readJson(edited), `frame ${frame}: the page and tintora edit agree`);
    await checkViewAgainstRender(`frame ${frame}`, saved, '--time', String(frame));
    previous = saved;
    return saved;
  };

  // At a key: the slider reads the key's hue, and the edit replaces the key.
  await toFrame(24);
  assert.equal(await shownValue(3), 180, 'Master Hue at frame 24 reads what the picture shows');
  const unedited = await shown('#view');
  await type(4, -100);
  assert.ok(!(await shown('#view')).rgba.equals(unedited.rgba), 'the preview shows the edit');
  await select('2');
  await type(4, 30);
  let saved = await checkAt(24, ['--saturation', '-100', '--select', 'reds', '--saturation', '30']);
  assert.deepEqual(readJson(saved).keys.map((k) => k.frame), [1, 24], 'the key at 24 was replaced');
  assert.deepEqual(mixOf(saved, 24), {...mixOf(sweep, 24), channel: 'reds',
    master: {...mixOf(sweep, 24).master, saturation: -100},
    reds: {...mixOf(sweep, 24).reds, saturation: 30}});

  // Between keys: a new key holding the mix there with the edits.
  await toFrame(12);
  await select('1');
  const mixed = mixOf(saved, 12);
  assert.equal(await shownValue(3), mixed.master.hue, 'Master Hue at frame 12 reads the mix');
  await type(4, 20);
  await select('2');
  await drag(12);
  saved = await checkAt(12, ['--select', 'master', '--saturation', '20', '--select', 'reds',
    '--drag', 'reds.rangeStart=+12px']);
  const atTwelve = mixOf(saved, 12);
  assert.deepEqual(readJson(saved).keys.map((k) => k.frame), [1, 12, 24], 'a key was made at 12');
  assert.deepEqual({...atTwelve, reds: {...atTwelve.reds, rangeStart: mixed.reds.rangeStart}},
                   {...mixed, master: {...mixed.master, saturation: 20}});
  assert.notEqual(atTwelve.reds.rangeStart, mixed.reds.rangeStart, 'the drag moved the endpoint');
  const atKey = path.join(outDir, 'sweep-edited-1.json');
  for (const frame of [1, 24]) {
    assert.deepEqual(mixOf(saved, frame), mixOf(atKey, frame), `the key at ${frame} stays`);
  }

  // Undone (the drag, the choice of reds, the edit), the key at 12 goes.
  for (let k = 0; k < 3; ++k) {
    await page.click('#undo');
    await idle();
  }
  assert.deepEqual((await state()).preset.keys.map((k) => k.frame), [1, 24], 'undo takes the key at 12 back');
  const undone = await saveFromPage('save-preset', 'sweep-undone.json');
  assert.deepEqual(mixOf(undone, 12), {...mixOf(atKey, 12), channel: 'master'});
});

await step('a look of the library opens from Open… as one undoable step, as --preset NAME renders it', async () => {
  await page.click('#open-button');
  await page.waitForFunction(() => !document.getElementById('open-list').hidden);
  const looks = await page.$$eval('#open-list button[data-look]', (buttons) => buttons.map((b) => b.dataset.look));
  assert.ok(looks.includes('teal-orange') && looks.length >= 12, looks.join(', '));
  const before = (await state()).preset;
  await page.click('#open-list button[data-look="teal-orange"]');
  await idle();
  assert.notDeepEqual((await state()).preset, before);
  await checkViewAgainstRender('teal-orange', 'teal-orange');
  await page.keyboard.press('Control+z');
  await idle();
  assert.deepEqual((await state()).preset, before, 'opening the look is undone as one step');
  const lookStatus = (name) => page.evaluate(async (n) =>
    (await fetch('/api/look?' + new URLSearchParams({name: n}), {method: 'POST'})).status, name);
  for (const name of ['no-such-look', '../presets/vivid', 'vivid.json', 'Vivid', '']) {
    assert.equal(await lookStatus(name), 400, `"${name}" is refused`);
  }
});

// The edit-to-preview time on a 12-megapixel image at fit: from the moment
// a slider moves (or the control is dragged a step) to the moment the new
// preview has been decoded on the page. Printed, not asserted: the target
// is 100 ms.
await step('benchmark: edit and drag steps on a 12-megapixel image at fit', async () => {
  const big = path.join(outDir, 'twelve-mp.png');
  execFileSync('oiiotool', [image, '--resize', '4240x2832', '-o', big]);
  await page.evaluate(() => fetch('/api/open?name=twelve-mp.png', {method: 'POST'}));
  await page.evaluate(() => fetch('/api/reset?what=all', {method: 'POST'}));
  await page.evaluate(() => fetch('/api/time?time=0', {method: 'POST'}));
  await page.reload();
  await idle();
  await page.keyboard.press('f');
  await idle();
  const region = await regionShown();
  assert.deepEqual([region.w, region.h], [4240, 2832], 'the whole image, fitted');
  // Done when the viewer shows a picture of newer settings and nothing is
  // under way any more.
  const viewGeneration = () => page.evaluate(() => Number(document.getElementById('view').dataset.generation));
  const shownAfter = (generation) => page.waitForFunction((g) =>
    Number(document.getElementById('view').dataset.generation) > g && document.body.dataset.busy === '0',
  generation, {polling: 'raf'});
  const sliderStep = (value) => page.evaluate(async (v) => {
    const started = performance.now();
    const view = document.getElementById('view');
    const generation = Number(view.dataset.generation);
    const range = document.querySelector('.control[data-index="4"] input[type=range]');
    range.value = String(v);
    range.dispatchEvent(new Event('input'));
    while (!(Number(view.dataset.generation) > generation && document.body.dataset.busy === '0')) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    return performance.now() - started;
  }, value);
  const report = (label, times) => {
    const sorted = [...times].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(1);
    console.log(`benchmark: ${label}, ${region.w}x${region.h} shown 1 of ${region.scale}x${region.scale}, ` +
                `${times.length} steps: median ${at(0.5)} ms, 90th percentile ${at(0.9)} ms, ` +
                `slowest ${at(1)} ms (target 100 ms)`);
  };
  const sliderTimes = [];
  for (let k = 0; k < 20; ++k) sliderTimes.push(await sliderStep((k % 2 ? -1 : 1) * (10 + k)));
  report('master saturation slider, timed in the page', sliderTimes);

  // Real mouse steps on the reds rangeStart handle, timed from here, so
  // each step also carries the browser driver's round trips.
  await page.selectOption('.control[data-index="1"] select', '2');
  await idle();
  const box = await page.locator('#channel-range').boundingBox();
  const scale = box.width / 256;
  const startX = hueToBarX((await state()).preset.reds.rangeStart);
  const at = (x) => [box.x + (x + 0.5) * scale, box.y + 19.5 * box.height / 38];
  await page.mouse.move(...at(startX));
  await page.mouse.down();
  const dragTimes = [];
  for (let k = 1; k <= 20; ++k) {
    const generation = await viewGeneration();
    const started = performance.now();
    await page.mouse.move(...at(startX + (k % 2 ? 3 : -3)));
    await shownAfter(generation);
    dragTimes.push(performance.now() - started);
  }
  await page.mouse.up();
  await idle();
  report('control drag steps, timed by the driver', dragTimes);
  const settingsNow = await saveFromPage('save-settings', 'twelve-mp.json');
  await checkViewAgainstRender('after the benchmark', settingsNow);
});

// The viewer beside the panel, or the panel below it on narrow screens
// with sliders a finger can use.
const layouts = [
  {width: 1440, height: 900, beside: true},
  {width: 1280, height: 720, beside: true},
  {width: 390, height: 844, beside: false},
];
for (const layout of layouts) {
  await step(`at ${layout.width}x${layout.height} the panel is ${layout.beside ? 'beside' : 'below'} the viewer`, async () => {
    await page.setViewportSize({width: layout.width, height: layout.height});
    await idle();
    const viewer = await boxOf('#stage');
    const panel = await boxOf('#panel');
    const slider = await boxOf('.control[data-index="4"] input[type=range]');
    const control = await boxOf('#channel-range');
    if (layout.beside) {
      assert.ok(viewer.width > panel.width, `viewer ${viewer.width} wider than panel ${panel.width}`);
      assert.ok(panel.x >= viewer.x + viewer.width, 'the panel is right of the viewer');
      assert.ok(viewer.y + viewer.height <= layout.height, 'the whole viewer is in the window');
    } else {
      assert.ok(panel.y >= viewer.y + viewer.height, 'the panel is below the viewer');
      assert.ok(slider.width >= 300, `slider ${slider.width} wide`);
      assert.ok(slider.height >= 44, `slider ${slider.height} high`);
    }
    assert.equal(control.width % 256, 0, 'the control in whole multiples of its pixels');
    assert.equal(control.height / control.width, 38 / 256);
    assert.ok(control.width <= panel.width);
    if (screenshotDir) {
      await page.evaluate(() => { document.getElementById('save-status').textContent = ''; });
      fs.mkdirSync(screenshotDir, {recursive: true});
      const file = path.join(screenshotDir, `studio-${layout.width}.png`);
      await page.screenshot({path: file});
      console.log(`screenshot: ${file}`);
    }
  });
}
await page.setViewportSize({width: 1440, height: 900});

await step('exposure and the sRGB view change what a float image shows, never what is saved', async () => {
  const exr = path.join(outDir, 'chart-float.exr');
  run('render', image, exr, '--depth', '32', '--out-depth', '32');
  await page.evaluate(async () => fetch('/api/open?name=chart-float.exr', {method: 'POST'}));
  await page.reload();
  await idle();
  assert.equal(await page.isVisible('#float-view'), true);
  const first = await saveFromPage('save-render', 'float-1.exr');
  const plain = await shown('#view');
  await page.$eval('#exposure', (range) => {
    range.value = '2';
    range.dispatchEvent(new Event('input'));
  });
  await idle();
  assert.ok(!(await shown('#view')).rgba.equals(plain.rgba), 'two stops brighter on the screen');
  const second = await saveFromPage('save-render', 'float-2.exr');
  assert.ok(fs.readFileSync(first).equals(fs.readFileSync(second)), 'the saved file is the same');
});

await step('a closed tab leaves the studio running', async () => {
  await page.close();
  const other = await browser.newPage();
  await other.goto(url);
  await other.evaluate(() => window.studioIdle());
  await other.close();
});

await step('a look with values out of range opens with a note for each, on the page and in the state', async () => {
  const look = path.join(work, 'wild.json');
  fs.writeFileSync(look, JSON.stringify({reds: {saturation: 150}, keys: [{frame: 0}, {frame: 3, blues: {rangeEnd: -1}}]}));
  const said = [`${look}: reds.saturation: 150 is outside -100..100; the effect uses 100`,
    `${look}: keys[1].blues.rangeEnd: -1 is outside 0..359; the effect uses 359`];
  const wild = startStudio([image, '--out', outDir, '--preset', look]);
  const other = await browser.newPage();
  await other.goto(await wild.address);
  await other.evaluate(() => window.studioIdle());
  const reply = await other.evaluate(async () => (await fetch('/api/state')).json());
  assert.deepEqual(reply.notes, said);
  assert.equal(await other.isVisible('#look-notes'), true);
  assert.deepEqual(await other.$$eval('#look-notes li', (items) => items.map((item) => item.textContent)), said);
  await other.goto(url);
  await other.evaluate(() => window.studioIdle());
  assert.equal(await other.isVisible('#look-notes'), false, 'looks inside every limit show no notes');
  await other.close();
  await stopStudio(wild);
});

await browser.close();
await step('SIGINT stops the studio cleanly', () => stopStudio(studio));

await step('the studio opens the saved settings with the same values', async () => {
  const again = startStudio([image, '--out', outDir, '--preset', path.join(outDir, `step${saved}.json`)]);
  const address = await again.address;
  const {origin, searchParams} = new URL(address);
  const reply = await fetch(origin + '/api/state', {headers: {'X-Tintora-Token': searchParams.get('token')}})
    .then((r) => r.json());
  assert.deepEqual(reply.preset, readJson(path.join(work, `loaded${saved}.json`)));
  await stopStudio(again);
});

fs.rmSync(work, {recursive: true, force: true});
const passed = steps - failures.length;
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
