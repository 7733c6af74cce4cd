// The mix: the slider at 0, 0.5 and 1, each against `tintora render --mix`
// of the same look (the preview, the render to file, and the command shown
// with the saved preset), and a move of the slider taken back by undo.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {readJson, shellWords} from '../harness.mjs';
import {decodePng} from '../png.mjs';

export default async function mix(t) {
  const {page, step, idle, state, run, work, outDir, image, saveFromPage} = t;
  const png = (file) => decodePng(fs.readFileSync(file));
  const look = {master: {saturation: -60}, reds: {hue: 40}, blues: {lightness: 30}};
  const lookFile = path.join(work, 'mix-look.json');
  fs.writeFileSync(lookFile, JSON.stringify(look));
  fs.writeFileSync(path.join(outDir, 'mix-look.json'), JSON.stringify(look));
  await page.evaluate(async () => {
    const {send} = await import('/queue.js');
    send('/api/open', {name: 'mix-look.json'});
  });
  await idle();

  const setSlider = async (value) => {
    await page.fill('#mix', String(value));
    await idle();
  };

  let undoSteps = (await state()).undoSteps;
  for (const value of [0, 0.5, 1]) {
    await step(`the slider at ${value} shows and renders what tintora render --mix ${value} does`, async () => {
      // A move elsewhere first, so that the value is reached by a change.
      const was = (await state()).mix;
      const via = value === 1 ? 0.3 : 1;
      await setSlider(via);
      await setSlider(value);
      const now = await state();
      assert.equal(now.mix, value);
      assert.equal(await page.inputValue('#mix-number'), String(value));
      assert.equal(now.undoSteps, undoSteps + (via !== was) + 1, 'each move that changes it is one step');
      undoSteps = now.undoSteps;
      // A preset keeps the mix only when it is not 1.
      assert.equal(now.preset.mix, value === 1 ? undefined : value);

      const preview = path.join(work, `mix-preview-${value}.png`);
      run('render', t.beforeFile, preview, '--preset', lookFile, '--mix', String(value));
      const shown = await t.shown('#view');
      assert.ok(shown.rgba.equals(png(preview).rgba), 'the preview equals tintora render --mix');

      const full = path.join(work, `mix-full-${value}.png`);
      run('render', image, full, '--preset', lookFile, '--mix', String(value));
      const fromPage = await saveFromPage('save-render', `mix-render-${value}.png`);
      assert.ok(png(fromPage).rgba.equals(png(full).rgba), 'the render to file equals tintora render --mix');
      if (value === 0) assert.ok(png(full).rgba.equals(png(image).rgba), 'at 0 the image itself');

      const preset = await saveFromPage('save-preset', `mix-preset-${value}.json`);
      assert.equal(readJson(preset).mix, value === 1 ? undefined : value);
      const words = shellWords(await page.textContent('#render-command'));
      assert.deepEqual([words[1], words[2], words[4], words[5]], ['render', image, '--preset', preset]);
      fs.rmSync(words[3], {force: true});
      execFileSync(words[0], words.slice(1));
      assert.ok(png(words[3]).rgba.equals(png(full).rgba), 'the command shown renders the same');
    });
  }

  await step('undo takes a move of the slider back, redo takes it again', async () => {
    await setSlider(0.5);
    const before = await t.shown('#view');
    await page.click('#undo');
    await idle();
    assert.equal((await state()).mix, 1);
    assert.equal(await page.inputValue('#mix'), '1');
    const expected = path.join(work, 'mix-undone.png');
    run('render', t.beforeFile, expected, '--preset', lookFile);
    assert.ok((await t.shown('#view')).rgba.equals(png(expected).rgba));
    await page.click('#redo');
    await idle();
    assert.equal((await state()).mix, 0.5);
    assert.ok((await t.shown('#view')).rgba.equals(before.rgba));
  });

  await step('a value outside 0..1 typed in is refused and the slider shows the mix kept', async () => {
    await page.fill('#mix-number', '1.5');
    await page.press('#mix-number', 'Enter');
    await idle();
    await page.waitForFunction(() => !document.getElementById('server-error').hidden);
    assert.match(await page.textContent('#server-error'), /mix: expected a number from 0 to 1/);
    assert.equal((await state()).mix, 0.5);
    assert.equal(await page.inputValue('#mix-number'), '0.5');
  });
}
