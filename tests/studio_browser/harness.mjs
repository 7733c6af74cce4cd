// What every step file of the studio's browser test shares: the studio
// started on a free port, the page opened in chromium, and the checks that
// compare what the page shows with what the other commands give.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import {decodePng} from './png.mjs';

export const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));

// The studio on a free port; resolves with its address once it prints it.
export function startStudio(tintora, args) {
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

export async function stopStudio(studio) {
  studio.child.kill('SIGINT');
  const {code} = await studio.exited;
  assert.equal(code, 0, 'the studio stops cleanly on SIGINT');
}

// Where a hue sits on the control's bars (bar offset).
export function hueToBarX(hue) {
  let h = hue;
  if (h > 360) h -= 360 * (1 + Math.floor((h - 361) / 360));
  if (h < 0) h += 360 * (1 + Math.floor((-h - 1) / 360));
  const x = h <= 180 ? h * 0.7111111111111111 + 128 + 0.5 : (h - 180) * 0.7111111111111111 + 0.5;
  return Math.trunc(x);
}

// The words of a POSIX shell command line, split and unquoted as the
// shell does for plain words, single quotes and backslashes.
export function shellWords(line) {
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

// A POST from outside the browser, with any headers.
export const rawPost = (address, headers) => new Promise((resolve, reject) => {
  const request = http.request(address, {method: 'POST', headers: {'Content-Length': 0, ...headers}},
                               (response) => { response.resume(); resolve(response.statusCode); });
  request.on('error', reject);
  request.end();
});

export function crop(picture, region) {
  const rgba = Buffer.alloc(region.w * region.h * 4);
  for (let y = 0; y < region.h; ++y) {
    const from = ((region.y + y) * picture.width + region.x) * 4;
    picture.rgba.copy(rgba, y * region.w * 4, from, from + region.w * 4);
  }
  return rgba;
}

// The same means the server takes: each output pixel the rounded mean of
// its block, the edge blocks smaller.
export function boxDown(picture, region) {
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

// The panel's rows as the plug-in names and greys them: [index, title, greyed].
export const masterNames = [[1, 'Channel Control', false], [3, 'Master Hue', false],
  [4, 'Master Saturation', false], [5, 'Master Lightness', false], [6, 'Colorize', false],
  [7, 'Colorize Hue', true], [8, 'Colorize Saturation', true], [9, 'Colorize Lightness', true]];
export const redNames = [[1, 'Channel Control', false], [3, 'Red Hue', false],
  [4, 'Red Saturation', false], [5, 'Red Lightness', false],
  [7, 'Colorize Hue', true], [8, 'Colorize Saturation', true], [9, 'Colorize Lightness', true]];
export const colorizeOn = [[1, 'Channel Control', true], [3, 'Red Hue', true],
  [4, 'Red Saturation', true], [5, 'Red Lightness', true],
  [7, 'Colorize Hue', false], [8, 'Colorize Saturation', false], [9, 'Colorize Lightness', false]];

// One step file's studio: the demo chart opened with its own work and
// output folders, and the page at 1440 x 900. `t.saved` counts the
// settings saved by checkAgainstCommands; `t.beforeFile` is the preview's
// unadjusted input kept last.
export async function openStudio({tintora, browser, demo, work}) {
  fs.mkdirSync(work, {recursive: true});
  const outDir = path.join(work, 'out');
  const image = path.join(demo, 'chart.png');
  const run = (...args) => execFileSync(tintora, args, {encoding: 'utf8'});
  const studio = startStudio(tintora, [image, '--out', outDir]);
  const url = await studio.address;
  const page = await browser.newPage({viewport: {width: 1440, height: 900}});
  await page.goto(url);
  const t = {tintora, browser, demo, work, outDir, image, run, studio, url, page, saved: 0, beforeFile: null};
  t.idle = () => t.page.evaluate(() => window.studioIdle());
  await t.idle();

  // The picture the page shows, as RGBA.
  t.shown = async (selector) => {
    const bytes = await t.page.evaluate(async (s) => {
      const response = await fetch(document.querySelector(s).src);
      return Array.from(new Uint8Array(await response.arrayBuffer()));
    }, selector);
    return decodePng(Buffer.from(bytes));
  };
  t.state = () => t.page.evaluate(async () => (await fetch('/api/state')).json());

  // The unadjusted preview, as the page shows it before the effect: the
  // input that `tintora render` gets, so that both work at the preview size.
  t.keepPreviewInput = async (name) => {
    await t.page.check('input[name=view][value=before]');
    await t.idle();
    t.beforeFile = path.join(work, name);
    fs.writeFileSync(t.beforeFile, await t.page.evaluate(async () => {
      const response = await fetch(document.getElementById('view').src);
      return Array.from(new Uint8Array(await response.arrayBuffer()));
    }).then((bytes) => Buffer.from(bytes)));
    await t.page.check('input[name=view][value=after]');
    await t.idle();
  };
  await t.keepPreviewInput('preview-input.png');

  t.saveFromPage = async (formId, name) => {
    await t.page.fill(`#${formId} input[name=name]`, name);
    await t.page.click(`#${formId} button`);
    await t.page.waitForFunction((n) => (document.getElementById('save-status').dataset.path ?? '').endsWith(n), name);
    return path.join(outDir, name);
  };

  // After each edit: the panel, the preview, the control and the saved
  // settings agree with the plug-in run by the other commands.
  t.checkAgainstCommands = async (label, expectedPanel) => {
    await t.idle();
    const panel = await t.page.$$eval('.control', (rows) => rows.map((row) => ({
      index: Number(row.dataset.index),
      title: row.dataset.title,
      greyed: row.dataset.greyed === '1',
    })));
    for (const [index, title, greyed] of expectedPanel) {
      const row = panel.find((r) => r.index === index);
      assert.deepEqual({title: row.title, greyed: row.greyed}, {title, greyed},
                       `${label}: parameter ${index}`);
    }

    const settings = await t.saveFromPage('save-settings', `step${++t.saved}.json`);
    const rendered = path.join(work, `render${t.saved}.png`);
    run('render', t.beforeFile, rendered, '--preset', settings);
    const expected = decodePng(fs.readFileSync(rendered));
    const preview = await t.shown('#view');
    assert.deepEqual([preview.width, preview.height], [expected.width, expected.height]);
    assert.ok(preview.rgba.equals(expected.rgba), `${label}: the preview equals tintora render`);

    const drawn = path.join(work, `control${t.saved}.png`);
    run('control', drawn, '--preset', settings, '--scale', '1');
    const control = await t.shown('#channel-range');
    assert.ok(control.rgba.equals(decodePng(fs.readFileSync(drawn)).rgba),
              `${label}: the control equals tintora control`);

    // Loaded back by another command, the settings give the page's values.
    const loaded = path.join(work, `loaded${t.saved}.json`);
    run('edit', '--preset', settings, '--save', loaded);
    assert.deepEqual(readJson(loaded), (await t.state()).preset, `${label}: settings load back`);
    return settings;
  };
  t.renderedAt = (n) => decodePng(fs.readFileSync(path.join(work, `render${n}.png`))).rgba;
  t.loadedAt = (n) => readJson(path.join(work, `loaded${n}.json`));
  t.fullRender = (source, settings, name) => {
    const file = path.join(work, name);
    run('render', source, file, '--preset', settings);
    return decodePng(fs.readFileSync(file));
  };

  // Where the elements are at the window size in use.
  t.boxOf = (selector) => t.page.locator(selector).first().boundingBox();
  t.regionShown = async () => JSON.parse(await t.page.getAttribute('#view', 'data-region'));
  // The image the studio has open now: one opened from the output folder,
  // or the demo chart it started on.
  t.openImage = async () => {
    const opened = path.join(outDir, (await t.state()).image.name);
    return fs.existsSync(opened) ? opened : image;
  };

  // What the viewer shows now, against `tintora render` of the region's
  // unadjusted pixels with `settings` (and any other options).
  t.checkViewAgainstRender = async (label, settings, ...options) => {
    const region = await t.regionShown();
    const before = await t.page.evaluate(async (r) => Array.from(new Uint8Array(await (await fetch(
      '/api/image?' + new URLSearchParams({view: 'before', ...r}))).arrayBuffer())), region);
    const input = path.join(work, 'view-input.png');
    const output = path.join(work, 'view-render.png');
    fs.writeFileSync(input, Buffer.from(before));
    run('render', input, output, '--preset', settings, ...options);
    const shownNow = await t.shown('#view');
    assert.ok(shownNow.rgba.equals(decodePng(fs.readFileSync(output)).rgba), `${label}: the view equals tintora render`);
    return shownNow;
  };

  // Reds picked in "Channel Control", the start several step files take.
  t.selectReds = async () => {
    await t.page.selectOption('.control[data-index="1"] select', '2');
    await t.idle();
  };
  return t;
}
