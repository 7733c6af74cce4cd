// The viewer: the difference view, zoom and pan, the split line, and the
// exposure and sRGB view of float images.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {boxDown, crop} from '../harness.mjs';
import {decodePng} from '../png.mjs';

export default async function viewing(t) {
  const {
    page, step, idle, shown, run, work, outDir, image, saveFromPage, fullRender, boxOf,
    regionShown, openImage
  } = t;

  // Settings that change every coloured pixel and every grey one, so that
  // before and after can be told apart anywhere.
  for (const [index, value] of [[3, 40], [5, -20]]) {
    await page.fill(`.control[data-index="${index}"] input[type=number]`, String(value));
    await page.press(`.control[data-index="${index}"] input[type=number]`, 'Enter');
  }
  await idle();

  await step('the difference view marks the changed pixels', async () => {
    await page.check('input[name=view][value=difference]');
    await idle();
    assert.match(await page.textContent('#view-status'), /pixels changed/);
    await page.check('input[name=view][value=after]');
    await idle();
  });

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
    await page.evaluate(async () => {
      const [{viewport}, {viewChanged}] = await Promise.all([import('/viewer.js'), import('/pictures.js')]);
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
    const vp = await page.evaluate(async () => {
      const {viewport} = await import('/viewer.js');
      return {x: viewport.x, y: viewport.y};
    });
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
}
