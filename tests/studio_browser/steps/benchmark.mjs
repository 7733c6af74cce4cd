// The edit-to-preview time on a 12-megapixel image; printed, never asserted.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import path from 'node:path';

import {hueToBarX} from '../harness.mjs';

export default async function benchmark(t) {
  const {
    page, step, idle, state, outDir, image, saveFromPage, regionShown, checkViewAgainstRender
  } = t;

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
}
