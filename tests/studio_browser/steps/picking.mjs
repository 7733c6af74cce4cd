// The eyedropper: Pick and I select the colour range of the pixel clicked.
import assert from 'node:assert/strict';
import fs from 'node:fs';

import {decodePng} from '../png.mjs';

export default async function picking(t) {
  const {page, step, idle, state, image} = t;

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
      await page.evaluate(async ([px, py]) => {
        const [{viewport}, {viewChanged}] = await Promise.all([import('/viewer.js'), import('/pictures.js')]);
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
}
