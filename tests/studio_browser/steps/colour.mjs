// Colour: the pictures go through a display and view of the colour config
// (an 8-bit sRGB photo looks as it always did; a float plate as ocioconvert
// shows it), and a working space chosen on the page grades the preview, the
// render to file and the command shown as `tintora render --working` does.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {shellWords, startStudio, stopStudio} from '../harness.mjs';
import {decodePng} from '../png.mjs';

const Config = fileURLToPath(new URL('../../../ocio/config.ocio', import.meta.url));
const Display = 'sRGB - Display';

// Pixels of two image files, compared exactly by OpenImageIO's own tool.
function sameImages(a, b) {
  try {
    execFileSync('idiff', ['-fail', '0', '-warn', '0', a, b], {encoding: 'utf8'});
    return true;
  } catch {
    return false;
  }
}

// A float file as 8-bit RGBA, clamped and rounded as the studio's pictures are.
function asBytes(file, work) {
  const png = path.join(work, path.basename(file) + '.png');
  execFileSync('oiiotool', [file, '-d', 'uint8', '-o', png]);
  return decodePng(fs.readFileSync(png));
}

function largestDifference(a, b) {
  assert.equal(a.length, b.length);
  let largest = 0;
  for (let i = 0; i < a.length; ++i) largest = Math.max(largest, Math.abs(a[i] - b[i]));
  return largest;
}

// The page's picture of `view` for the whole image at 100 %.
async function wholePicture(page, view, width, height) {
  const bytes = await page.evaluate(async (q) => Array.from(new Uint8Array(await (await fetch(
    '/api/image?' + new URLSearchParams(q))).arrayBuffer())), {view, x: 0, y: 0, w: width, h: height, scale: 1});
  return decodePng(Buffer.from(bytes));
}

async function choose(page, select, value) {
  await page.selectOption(select, value);
  await page.evaluate(() => window.studioIdle());
}

export default async function colour(t) {
  const {page, step, idle, state, image, browser, work, tintora, run} = t;

  await step('an sRGB photo is shown as its own bytes through every view of its display', async () => {
    const colour = (await state()).colour;
    assert.equal(await page.isVisible('#colour-bar'), true);
    assert.equal(await page.textContent('#colour-input'), 'File: sRGB');
    assert.deepEqual([colour.managed, colour.working, colour.display], [false, 'sRGB', Display]);
    assert.equal(await page.inputValue('#colour-view'), colour.view);
    const chart = decodePng(fs.readFileSync(image));
    for (const view of ['ACES 1.0 - SDR Video', 'Un-tone-mapped', 'Raw']) {
      await choose(page, '#colour-view', view);
      assert.equal((await state()).colour.view, view);
      const shown = await wholePicture(page, 'before', chart.width, chart.height);
      assert.ok(shown.rgba.equals(chart.rgba), `${view}: the photo's bytes`);
    }
  });

  // A scene-linear plate well above 1, small enough to be seen whole (no
  // alpha: ocioconvert would view premultiplied colour, the studio straight).
  const plate = path.join(work, 'plate.exr');
  execFileSync('oiiotool', [image, '--ch', 'R,G,B', '--resize', '240x160', '-d', 'float', '--mulc', '3', '-o', plate]);
  const out = path.join(work, 'plate-out');
  const studio = startStudio(tintora, [plate, '--out', out]);
  const plateTab = await browser.newPage({viewport: {width: 1440, height: 900}});
  const plateIdle = () => plateTab.evaluate(() => window.studioIdle());
  const plateState = () => plateTab.evaluate(async () => (await fetch('/api/state')).json());
  const ocioView = (file, view) => {
    const shown = path.join(work, `ocio-${path.basename(file, '.exr')}.exr`);
    execFileSync('ocioconvert', ['--view', file, 'ACEScg', shown, Display, view], {env: {...process.env, OCIO: Config}});
    return asBytes(shown, work);
  };
  try {
    await plateTab.goto(await studio.address);
    await plateIdle();

    await step('a float plate is shown through the display and view as ocioconvert shows it', async () => {
      const colour = (await plateState()).colour;
      assert.deepEqual([colour.input, colour.managed], ['ACEScg', false]);
      const pictures = [];
      for (const view of ['Un-tone-mapped', 'ACES 1.0 - SDR Video']) {
        await choose(plateTab, '#colour-view', view);
        const shown = await wholePicture(plateTab, 'before', 240, 160);
        // One 8-bit step: the same transforms, optimised and rounded apart.
        const difference = largestDifference(shown.rgba, ocioView(plate, view).rgba);
        assert.ok(difference <= 1, `${view}: as ocioconvert (off by ${difference})`);
        pictures.push(shown.rgba);
      }
      assert.ok(largestDifference(pictures[0], pictures[1]) > 20, 'the views differ');
    });

    await step('a working space chosen on the page grades the preview, the render to file and the command', async () => {
      await plateTab.evaluate(async () => fetch('/api/look?name=teal-orange', {method: 'POST'}));
      await plateTab.reload();
      await plateIdle();
      const asStored = await wholePicture(plateTab, 'after', 240, 160);
      await choose(plateTab, '#colour-working', 'ACEScct');
      const colour = (await plateState()).colour;
      assert.deepEqual([colour.managed, colour.working, colour.output], [true, 'ACEScct', 'ACEScg']);
      assert.equal(await plateTab.inputValue('#colour-working'), 'ACEScct');

      const save = async (form, name) => {
        await plateTab.fill(`#${form} input[name=name]`, name);
        await plateTab.click(`#${form} button`);
        await plateTab.waitForFunction((n) => (document.getElementById('save-status').dataset.path ?? '').endsWith(n), name);
        return path.join(out, name);
      };
      const graded = await save('save-render', 'graded.exr');
      const preset = await save('save-preset', 'look.json');
      const reference = path.join(work, 'reference.exr');
      run('render', plate, reference, '--preset', preset, '--working', 'ACEScct');
      assert.ok(sameImages(graded, reference), 'Render to file equals render --working');

      const words = shellWords(await plateTab.textContent('#render-command'));
      assert.deepEqual(words.slice(-2), ['--working', 'ACEScct']);
      execFileSync(words[0], words.slice(1));
      assert.ok(sameImages(path.join(out, 'look.exr'), reference), 'the shown command writes the same file');

      // The preview is that render: exactly, through the Raw view; through a
      // display's view, as ocioconvert shows the render.
      await choose(plateTab, '#colour-view', 'Raw');
      const raw = await wholePicture(plateTab, 'after', 240, 160);
      assert.ok(raw.rgba.equals(asBytes(reference, work).rgba), 'the preview equals render --working');
      await choose(plateTab, '#colour-view', 'Un-tone-mapped');
      const viewed = await wholePicture(plateTab, 'after', 240, 160);
      assert.ok(largestDifference(viewed.rgba, ocioView(reference, 'Un-tone-mapped').rgba) <= 1);
      assert.ok(!viewed.rgba.equals(asStored.rgba), 'graded in ACEScct, the look changes other values');

      // Back to the rule: the stored values graded again.
      await choose(plateTab, '#colour-working', '');
      assert.equal((await plateState()).colour.managed, false);
      await choose(plateTab, '#colour-view', 'ACES 1.0 - SDR Video');
      assert.ok((await wholePicture(plateTab, 'after', 240, 160)).rgba.equals(asStored.rgba));
    });

    await step('names the config lacks are refused and change nothing', async () => {
      const before = (await plateState()).colour;
      for (const query of ['working=ACEScc', 'display=sRGB', 'view=Filmic']) {
        const status = await plateTab.evaluate(async (q) => (await fetch('/api/colour?' + q, {method: 'POST'})).status, query);
        assert.equal(status, 400, query);
      }
      assert.deepEqual((await plateState()).colour, before);
    });
  } finally {
    await plateTab.close();
    await stopStudio(studio);
  }

  await step('studio refuses a colour option the config cannot take, before it starts', async () => {
    for (const args of [['--working', 'ACEScc'], ['--view', 'Filmic'], ['--ocio', path.join(work, 'none.ocio')]]) {
      let status = 0;
      try {
        execFileSync(tintora, ['studio', image, '--port', '0', ...args], {encoding: 'utf8', stdio: 'pipe'});
      } catch (e) {
        status = e.status;
        assert.match(e.stderr, /^tintora studio: .*(ACEScc|Filmic|none\.ocio)/, args.join(' '));
      }
      assert.equal(status, 2, args.join(' '));
    }
  });
  await idle();
}
