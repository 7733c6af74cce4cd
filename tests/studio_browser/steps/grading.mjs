// Grading: the look's overview against the state and the plug-in's render of
// the hue circle, a pick that builds a range and widens it, and a whole range
// dragged along the control, each against `tintora render` of the same
// settings.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {hueToBarX, redNames} from '../harness.mjs';
import {decodePng} from '../png.mjs';

const around = (degrees) => ((degrees % 360) + 360) % 360;
const hex = (rgba, at) => '#' + Array.from(rgba.subarray(at, at + 3))
  .map((v) => v.toString(16).padStart(2, '0')).join('');

export default async function grading(t) {
  const {page, step, idle, state, run, work, outDir, image, checkAgainstCommands, fullRender, screenshotDir} = t;
  const picture = async (name) => {
    if (!screenshotDir) return;
    fs.mkdirSync(screenshotDir, {recursive: true});
    const file = path.join(screenshotDir, name);
    await page.screenshot({path: file});
    console.log(`screenshot: ${file}`);
  };
  const look = {
    description: 'warm to orange, cool to teal',
    master: {saturation: -5},
    reds: {hue: 8, saturation: 15},
    yellows: {hue: -10, saturation: 20},
    greens: {hue: 30, saturation: -25},
    cyans: {hue: 3, saturation: 15},
    blues: {hue: -14, saturation: 5, lightness: -5},
  };

  await step('the overview shows every range and the master, its colours as the plug-in renders them', async () => {
    fs.writeFileSync(path.join(outDir, 'look.json'), JSON.stringify(look));
    await page.evaluate(async () => {
      const {send} = await import('/queue.js');
      send('/api/open', {name: 'look.json'});
    });
    await idle();
    const now = await state();
    const overview = await page.evaluate(async () => (await fetch('/api/overview')).json());
    assert.equal(overview.generation, now.generation);
    const rows = await page.$$eval('.overview-row', (list) => list.map((row) => ({
      channel: row.dataset.channel,
      amounts: row.querySelector('.amounts').textContent,
      source: row.querySelector('.swatch.source').dataset.colour,
      result: row.querySelector('.swatch.result').dataset.colour,
      hue: Number(row.querySelector('.swatch.source').dataset.hue),
    })));
    assert.deepEqual(rows.map((r) => r.channel),
                     ['master', 'reds', 'yellows', 'greens', 'cyans', 'blues', 'magentas']);
    const signed = (v) => (v > 0 ? '+' : v < 0 ? '−' : '') + Math.abs(v);
    for (const row of rows) {
      const v = now.preset[row.channel];
      assert.ok(row.amounts.startsWith(`H ${signed(v.hue)}° S ${signed(v.saturation)} L ${signed(v.lightness)}`),
                `${row.channel}: ${row.amounts}`);
      if (row.channel === 'master') continue;
      assert.ok(row.amounts.endsWith(`${v.falloffStart}–${v.rangeStart}–${v.rangeEnd}–${v.falloffEnd}°`), row.amounts);
      assert.equal(row.hue, around(v.rangeStart + around(v.rangeEnd - v.rangeStart) / 2), row.channel);
      assert.equal(row.source, overview.source[row.hue]);
      assert.equal(row.result, overview.result[row.hue]);
    }
    // The circle through `tintora render` with the settings saved: pixel for
    // pixel what the overview shows.
    const strip = path.join(work, 'hues.ppm');
    const bytes = overview.source.flatMap((h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16)));
    fs.writeFileSync(strip, Buffer.concat([Buffer.from('P6\n360 1\n255\n'), Buffer.from(bytes)]));
    const settings = await t.saveFromPage('save-settings', 'overview.json');
    const renderedFile = path.join(work, 'hues-rendered.png');
    run('render', strip, renderedFile, '--preset', settings, '--any-format');
    const rendered = decodePng(fs.readFileSync(renderedFile));
    const expected = overview.source.map((_, d) => hex(rendered.rgba, d * 4));
    assert.deepEqual(overview.result, expected);
    assert.ok(overview.result.filter((c, d) => c !== overview.source[d]).length > 300);

    await page.click('.overview-row[data-channel=reds]');
    await idle();
    await picture('studio-grading-1440.png');
    assert.equal((await state()).preset.channel, 'reds');
    assert.equal(await page.getAttribute('.overview-row[data-channel=reds]', 'aria-pressed'), 'true');
    await checkAgainstCommands('overview row', redNames);
  });

  // Image pixel (x, y) on the stage at four screen pixels per image pixel.
  const showAt = async (x, y) => {
    await page.evaluate(async ([px, py]) => {
      const [{viewport}, {viewChanged}] = await Promise.all([import('/viewer.js'), import('/pictures.js')]);
      Object.assign(viewport, {fit: false, zoom: 4, x: px - 10, y: py - 10});
      viewChanged();
    }, [x, y]);
    await idle();
    const stage = await page.locator('#stage').boundingBox();
    return [stage.x + 42, stage.y + 42];
  };
  const sampleShown = async () => JSON.parse(await page.getAttribute('#pick-text', 'data-sample'));

  await step('a pick measures before and after and builds the selected range around its hue, one step', async () => {
    // The chart's top band: pixel x has hue (x + 0.5) / 2.
    const [x, y] = [300, 40];
    await page.selectOption('.control[data-index="1"] select', '4');  // greens
    await idle();
    await page.selectOption('#pick-does', 'build');
    await page.fill('#pick-width', '20');
    await page.fill('#pick-falloff', '25');
    const before = (await state()).preset;
    // The result shown is the plug-in's for that pixel with the settings the
    // pick was made at.
    const pickedAt = await t.saveFromPage('save-settings', 'picked-at.json');
    await page.click('#pick');
    const at = await showAt(x, y);
    await page.mouse.click(...at);
    await page.waitForFunction((p) => document.getElementById('pick-text').textContent.startsWith(p), `${x}, ${y}:`);
    await idle();
    const sample = await sampleShown();
    assert.equal(sample.before.bits, 8);
    const source = decodePng(fs.readFileSync(image));
    const i = (y * source.width + x) * 4;
    assert.deepEqual([sample.before.red, sample.before.green, sample.before.blue],
                     Array.from(source.rgba.subarray(i, i + 3)));
    const hue = sample.before.hue;
    const start = Math.round(hue - 10);
    const now = (await state()).preset;
    assert.equal(now.channel, 'greens', 'building keeps the channel');
    assert.deepEqual([now.greens.falloffStart, now.greens.rangeStart, now.greens.rangeEnd, now.greens.falloffEnd],
                     [around(start - 25), around(start), around(start + 20), around(start + 45)]);
    await page.click('#zoom-fit');
    const settings = await checkAgainstCommands('built', redNames.map(([i, title, g]) => [i, title.replace('Red', 'Green'), g]));
    assert.ok(fs.existsSync(settings));
    const full = fullRender(image, pickedAt, 'picked-full.png');
    assert.deepEqual([sample.after.red, sample.after.green, sample.after.blue],
                     Array.from(full.rgba.subarray(i, i + 3)));

    // Shift-click widens the plateau to take in a second hue.
    const further = 340;
    await page.click('#pick');
    await page.keyboard.down('Shift');
    await page.mouse.click(...await showAt(further, y));
    await page.keyboard.up('Shift');
    await page.waitForFunction((p) => document.getElementById('pick-text').textContent.startsWith(p), `${further}, ${y}:`);
    await idle();
    const wide = (await state()).preset.greens;
    const second = Math.round((await sampleShown()).before.hue);
    assert.equal(wide.rangeEnd, second);
    assert.equal(wide.falloffEnd, around(second + 25));
    assert.equal(wide.rangeStart, now.greens.rangeStart);

    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await idle();
    const undone = (await state()).preset.greens;
    assert.deepEqual(undone, before.greens, 'the build and the widening are a step each');
    assert.equal(await page.getAttribute('#pick', 'aria-pressed'), 'true', 'shift keeps the eyedropper on');
    await page.click('#pick');
    await page.selectOption('#pick-does', 'select');
  });

  await step('a box dragged on the image gives the mean of its pixels', async () => {
    const [x, y] = [100, 40];
    await page.click('#pick');
    const [sx, sy] = await showAt(x, y);
    await page.mouse.move(sx, sy);
    await page.mouse.down();
    await page.mouse.move(sx + 8, sy + 4);
    await page.mouse.up();
    await page.waitForFunction((p) => document.getElementById('pick-text').textContent.startsWith(p), `${x}, ${y} (3 × 2 mean)`);
    await idle();
    const sample = await sampleShown();
    const source = decodePng(fs.readFileSync(image));
    const mean = [0, 1, 2].map((c) => {
      let sum = 0;
      for (const [dx, dy] of [[0, 0], [1, 0], [2, 0], [0, 1], [1, 1], [2, 1]]) {
        sum += source.rgba[((y + dy) * source.width + x + dx) * 4 + c];
      }
      return sum / 6;
    });
    for (const [c, name] of ['red', 'green', 'blue'].entries()) {
      assert.ok(Math.abs(sample.before[name] - mean[c]) < 1e-9, `${name} ${sample.before[name]} ${mean[c]}`);
    }
    const refused = [
      ['GET', '/api/sample?x=719&y=0&w=2&h=1'], ['GET', '/api/sample?x=0&y=480'], ['GET', '/api/sample?x=a&y=0'],
      ['GET', '/api/sample?x=0&y=0&w=0&h=1'],
      ['POST', '/api/range?range=reds&falloffStart=0&rangeStart=10&rangeEnd=20'],
      ['POST', '/api/range?range=reds&falloffStart=0&rangeStart=10&rangeEnd=20&falloffEnd=30&more=2'],
      ['POST', '/api/range?range=reds&falloffStart=0&rangeStart=90&rangeEnd=180&falloffEnd=0'],
      ['POST', '/api/range?range=pinks&falloffStart=0&rangeStart=10&rangeEnd=20&falloffEnd=30'],
    ];
    const generation = (await state()).generation;
    for (const [method, query] of refused) {
      const status = await page.evaluate(async ([m, q]) => (await fetch(q, {method: m})).status, [method, query]);
      assert.equal(status, 400, query);
    }
    assert.equal((await state()).generation, generation, 'nothing refused changed the settings');
    await page.click('#zoom-fit');
    await idle();
  });

  await step('dragging inside the selected range moves all four endpoints, as the same endpoints typed', async () => {
    await page.selectOption('.control[data-index="1"] select', '4');
    await idle();
    const before = (await state()).preset.greens;
    const middle = around(before.rangeStart + around(before.rangeEnd - before.rangeStart) / 2);
    const box = await page.locator('#channel-range').boundingBox();
    const scale = box.width / 256;
    const at = (x) => [box.x + (x + 0.5) * scale, box.y + 19.5 * box.height / 38];
    const from = hueToBarX(middle);
    const pixels = 16;
    await page.mouse.move(...at(from));
    await page.mouse.down();

    for (let k = 1; k <= 4; ++k) await page.mouse.move(...at(from + pixels * k / 4));
    await page.mouse.up();
    await idle();
    const by = Math.round(pixels * 360 / 256);
    const moved = (await state()).preset.greens;
    const names = ['falloffStart', 'rangeStart', 'rangeEnd', 'falloffEnd'];
    assert.deepEqual(names.map((n) => moved[n]), names.map((n) => around(before[n] + by)));
    await checkAgainstCommands('range moved', redNames.map(([i, title, g]) => [i, title.replace('Red', 'Green'), g]));
    // The same endpoints typed into a preset render the same preview.
    const preset = path.join(work, 'typed.json');
    const greens = {...before};
    for (const n of names) greens[n] = around(before[n] + by);
    fs.writeFileSync(preset, JSON.stringify({...(await state()).preset, greens}));
    const fromTyped = path.join(work, 'typed-render.png');
    run('render', t.beforeFile, fromTyped, '--preset', preset);
    const shown = await t.shown('#view');
    assert.ok(shown.rgba.equals(decodePng(fs.readFileSync(fromTyped)).rgba), 'the drag renders as the typed endpoints');
    await page.keyboard.press('Control+z');
    await idle();
    assert.deepEqual((await state()).preset.greens, before, 'the whole drag is one step');
  });

  await step('on a phone the preview stays in sight while the panel scrolls to the control', async () => {
    await page.setViewportSize({width: 390, height: 844});
    await idle();
    // Scrolled as a thumb would, until the control comes out below the
    // viewer that stays at the top.
    await page.evaluate(() => {
      const viewer = document.getElementById('viewer').getBoundingClientRect();
      const control = document.getElementById('channel-range').getBoundingClientRect();
      window.scrollBy(0, control.top - viewer.bottom - 10);
    });
    await idle();
    assert.ok(await page.evaluate(() => window.scrollY) > 400, 'the page has scrolled');
    const stage = await page.locator('#stage').boundingBox();
    const control = await page.locator('#channel-range').boundingBox();
    assert.ok(stage.y >= 0 && stage.y + stage.height <= 844, `the preview at ${stage.y}, ${stage.height} high`);
    assert.ok(control.y >= stage.y + stage.height && control.y + control.height <= 844,
              `the control at ${control.y} below the preview`);
    await picture('studio-grading-390.png');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewportSize({width: 1440, height: 900});
    await idle();
  });
}
