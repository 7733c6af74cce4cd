// Saving and opening: names kept inside the output folder, the command shown
// with a preset, Open… with the folder's files and the library's looks, and
// the notes on a look with values out of range.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {readJson, redNames, shellWords, startStudio, stopStudio} from '../harness.mjs';
import {decodePng} from '../png.mjs';

export default async function files(t) {
  const {
    page, step, idle, state, run, work, outDir, image, url, browser, demo, tintora,
    keepPreviewInput, saveFromPage, checkAgainstCommands, loadedAt, checkViewAgainstRender,
    selectReds
  } = t;

  await selectReds();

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

  await step('the command shown with a saved preset renders what the studio renders', async () => {
    const name = "Ann's look 1.json";
    await saveFromPage('save-preset', name);
    const words = shellWords(await page.textContent('#render-command'));
    assert.deepEqual([words[1], words[2], words[4], words[5]],
                     ['render', image, '--preset', path.join(outDir, name)]);
    execFileSync(words[0], words.slice(1));
    const fromPage = await saveFromPage('save-render', 'studio-full.png');
    assert.ok(decodePng(fs.readFileSync(words[3])).rgba.equals(decodePng(fs.readFileSync(fromPage)).rgba),
              'the command and the page render the same pixels');
  });

  await step('Open… lists the folder\'s images and presets and opens them', async () => {
    fs.copyFileSync(path.join(demo, 'chart_tintora.png'), path.join(outDir, 'other.png'));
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
    assert.ok(!decodePng(fs.readFileSync(t.beforeFile)).rgba.equals(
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
    assert.deepEqual(loadedAt(t.saved), look);
    await page.keyboard.press('Control+z');
    await idle();
    assert.equal((await state()).preset.reds.lightness, -20, 'opening a preset is undone as one step');

    const openStatus = (name) => page.evaluate(async (n) =>
      (await fetch('/api/open?' + new URLSearchParams({name: n}), {method: 'POST'})).status, name);
    for (const name of ['elsewhere', 'notes.txt', '../out/other.png', 'missing.png', '', '/etc/passwd']) {
      assert.equal(await openStatus(name), 400, `"${name}" is refused`);
    }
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

  await step('a look with values out of range opens with a note for each, on the page and in the state', async () => {
    const look = path.join(work, 'wild.json');
    fs.writeFileSync(look, JSON.stringify({reds: {saturation: 150}, keys: [{frame: 0}, {frame: 3, blues: {rangeEnd: -1}}]}));
    const said = [`${look}: reds.saturation: 150 is outside -100..100; the effect uses 100`,
      `${look}: keys[1].blues.rangeEnd: -1 is outside 0..359; the effect uses 359`];
    const wild = startStudio(tintora, [image, '--out', outDir, '--preset', look]);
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
}
