// The page at three window sizes, pictured with --screenshot.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

export default async function layout(t) {
  const {page, step, idle, boxOf, screenshotDir} = t;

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
      if (layout.beside) {
        assert.equal(control.width % 256, 0, 'the control in whole multiples of its pixels');
        assert.equal(control.height / control.width, 38 / 256);
      } else {
        // On a phone the control takes the panel's width.
        const rowWidth = await page.evaluate(() => document.getElementById('channel-range').parentElement.clientWidth);
        assert.ok(rowWidth >= 300, `the control's row is ${rowWidth} wide`);
        assert.ok(Math.abs(control.width - rowWidth) < 1, `control ${control.width} wide in a row of ${rowWidth}`);
        assert.ok(Math.abs(control.height - rowWidth * 38 / 256) < 1, `control ${control.height} high`);
      }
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
}
