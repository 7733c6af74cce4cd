// Plates: a float EXR opened in the studio keeps its own kind of values and
// its format in what the page offers, and the page asks for nothing missing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {shellWords, startStudio, stopStudio} from '../harness.mjs';
import {decodePng} from '../png.mjs';

// Pixels of two image files, compared exactly by OpenImageIO's own tool.
function sameImages(a, b) {
  try {
    execFileSync('idiff', ['-fail', '0', '-warn', '0', a, b], {encoding: 'utf8'});
    return true;
  } catch {
    return false;
  }
}

export default async function plates(t) {
  const {page, step, idle, state, url, outDir, demo, tintora, run, saveFromPage} = t;
  await sequences(t);

  await step('the page loads without asking for anything that is not there', async () => {
    const failed = [];
    const note = (response) => { if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`); };
    page.on('response', note);
    page.on('requestfailed', (request) => failed.push(`failed ${request.url()}`));
    await page.goto(url);
    await idle();
    page.off('response', note);
    assert.deepEqual(failed, []);
    // A browser with a window asks for the page's icon too (headless ones do
    // not): wherever it looks, there must be one.
    const iconAnswers = await page.evaluate(async () => {
      const href = document.querySelector('link[rel~=icon]')?.href ?? new URL('/favicon.ico', location).href;
      return (await fetch(href)).ok;
    });
    assert.ok(iconAnswers, 'the page\'s icon is there');
  });

  await step('Open… is at the top of the panel, each look with its description and its thumbnail on the image', async () => {
    const button = await t.boxOf('#open-button');
    assert.ok(button.y + button.height <= 900, 'Open… is in the window at 1440x900');
    assert.ok(button.y < (await t.boxOf('.control[data-index="1"]')).y, 'Open… comes before the controls');
    const userSettings = (await state()).preset;
    const thumbnailRequests = [];
    const note = (request) => { if (request.url().includes('/api/look.png')) thumbnailRequests.push(request.url()); };
    page.on('request', note);
    await idle();
    assert.deepEqual(thumbnailRequests, [], 'no thumbnail before Open… is shown');
    await page.click('#open-button');
    await page.waitForFunction(() => !document.getElementById('open-list').hidden);
    await page.waitForFunction(() => [...document.querySelectorAll('#open-list img')].every((img) => img.complete));
    page.off('request', note);
    const looks = await page.$$eval('#open-list button[data-look]', (buttons) => buttons.map((b) => ({
      name: b.dataset.look, description: b.querySelector('.look-description').textContent,
      shown: b.querySelector('img').naturalWidth > 0,
    })));
    // Name, description and folder, in columns.
    const listed = run('preset', 'list').trim().split('\n').map((line) => {
      const [name, description] = line.split(/ {2,}/);
      return {name, description};
    });
    assert.ok(looks.length >= 12);
    for (const look of looks) {
      assert.ok(look.shown, `${look.name}: its thumbnail is shown`);
      const known = listed.find((l) => l.name === look.name);
      assert.equal(look.description, known.description, `${look.name}: its description as preset list has it`);
    }
    // The thumbnail of one look against tintora render of the same small picture.
    const {thumbnail} = await page.evaluate(async () => (await fetch('/api/files')).json());
    assert.ok(Math.max(thumbnail.w, thumbnail.h) / thumbnail.scale <= 97);
    const before = await page.evaluate(async (r) => Array.from(new Uint8Array(await (await fetch(
      '/api/image?' + new URLSearchParams({view: 'before', ...r}))).arrayBuffer())), thumbnail);
    const input = path.join(t.work, 'thumb-input.png');
    const output = path.join(t.work, 'thumb-render.png');
    fs.writeFileSync(input, Buffer.from(before));
    run('render', input, output, '--preset', 'teal-orange');
    const shownThumb = await page.evaluate(async () => Array.from(new Uint8Array(await (await fetch(
      '/api/look.png?name=teal-orange')).arrayBuffer())));
    assert.ok(decodePng(Buffer.from(shownThumb)).rgba.equals(decodePng(fs.readFileSync(output)).rgba),
              'the thumbnail equals tintora render');
    assert.deepEqual((await state()).preset, userSettings, 'thumbnails leave the user\'s settings alone');
    assert.equal((await page.evaluate(async () => (await fetch('/api/look.png?name=nothing')).status)), 400);
    await page.click('#open-button');
  });

  const plate = path.join(outDir, 'plate.exr');
  await step('a half EXR plate: the header says half, the render keeps EXR and the AOV', async () => {
    // A depth channel besides the colour, which a render must not drop.
    execFileSync('oiiotool', [path.join(demo, 'chart.png'), '--ch', 'R,G,B,A,Z=0.25', '-d', 'half',
                              '-o', plate]);
    await page.evaluate(async () => (await import('/queue.js')).send('/api/open', {name: 'plate.exr'}));
    await idle();
    const image = (await state()).image;
    assert.deepEqual([image.name, image.samples, image.depth], ['plate.exr', 'half', 32]);
    assert.match(await page.textContent('#image-name'), /, half$/);
    assert.equal(await page.inputValue('#save-render input[name=name]'), 'render.exr');

    await page.fill('.control[data-index="4"] input[type=number]', '35');
    await page.press('.control[data-index="4"] input[type=number]', 'Enter');
    await idle();
    await page.click('#save-render button');
    await page.waitForFunction(() => (document.getElementById('save-status').dataset.path ?? '').endsWith('render.exr'));
    const info = execFileSync('oiiotool', ['--info', '-v', path.join(outDir, 'render.exr')], {encoding: 'utf8'});
    assert.match(info, /channel list: R, G, B, A, Z/);
    assert.match(info, /half/);
  });

  await step('the command shown with a saved preset names this program and renders the plate to EXR', async () => {
    await saveFromPage('save-preset', 'plate-look.json');
    const shownWords = shellWords(await page.textContent('#render-command'));
    // This build, by its path unless the shell would find this very build by name.
    assert.equal(shownWords[0] === 'tintora' ? fs.realpathSync(execFileSync('sh', ['-c', 'command -v tintora'],
                 {encoding: 'utf8'}).trim()) : shownWords[0], fs.realpathSync(tintora));
    assert.deepEqual([shownWords[1], shownWords[2], shownWords[3]],
                     ['render', plate, path.join(outDir, 'plate-look.exr')]);
    execFileSync(shownWords[0], shownWords.slice(1), {encoding: 'utf8'});
    assert.ok(sameImages(shownWords[3], path.join(outDir, 'render.exr')),
              'the shown command and the page render the same pixels');
  });
}

// A sequence and a layer, each in a studio of its own.
async function sequences(t) {
  const {step, browser, demo, work, tintora, run} = t;
  const plates = path.join(work, 'plates');
  fs.mkdirSync(plates, {recursive: true});
  // Three small frames that differ, each shown whole at 100 %.
  const frames = [1001, 1002, 1003];
  frames.forEach((frame, i) => execFileSync('oiiotool', [
    path.join(demo, 'chart.png'), '--resize', '180x120', '--mulc', String(1 - 0.25 * i),
    '-d', 'uint8', '-o', path.join(plates, `shot.${frame}.png`)]));
  // Settings keyed across the frames, so that the time moves them too.
  const keyedOut = path.join(work, 'seq-out');
  const first = path.join(work, 'seq-first.json');
  const last = path.join(work, 'seq-last.json');
  fs.writeFileSync(first, JSON.stringify({channel: 'reds', reds: {hue: -30}}));
  fs.writeFileSync(last, JSON.stringify({channel: 'reds', reds: {hue: 90, saturation: 40}}));
  const keyed = path.join(work, 'seq-keyed.json');
  run('preset', 'convert', first, keyed);
  const settings = JSON.parse(fs.readFileSync(keyed, 'utf8'));
  const hex = (file) => run('preset', 'to-hex', file).trim();
  settings.parameters['3'].keyframes = [{time: 1001, value: hex(first)}, {time: 1003, value: hex(last)}];
  fs.writeFileSync(keyed, JSON.stringify(settings));
  fs.mkdirSync(keyedOut, {recursive: true});
  const pattern = path.join(plates, 'shot.#.png');
  run('render', pattern, path.join(keyedOut, 'out.#.png'), '--frames', '1001-1003', '--preset', keyed);

  await step('a sequence: the frame slider moves the plate and the settings, as render --frames does', async () => {
    const studio = startStudio(tintora, [path.join(plates, 'shot.%04d.png'), '--frames', '1001-1003',
                                         '--preset', keyed, '--out', path.join(work, 'seq-saved')]);
    const page = await browser.newPage({viewport: {width: 1440, height: 900}});
    try {
      await page.goto(await studio.address);
      await page.evaluate(() => window.studioIdle());
      const state = () => page.evaluate(async () => (await fetch('/api/state')).json());
      assert.deepEqual((await state()).time.frames, frames);
      assert.equal(await page.isVisible('#time-row'), true);
      for (const frame of [1002, 1003, 1001]) {
        await page.$eval('#time-number', (input, f) => {
          input.value = String(f);
          input.dispatchEvent(new Event('change'));
        }, frame);
        await page.evaluate(() => window.studioIdle());
        const now = await state();
        assert.deepEqual([now.time.current, now.sequence.frame], [frame, frame]);
        assert.match(await page.textContent('#image-name'), new RegExp(`\\(frame ${frame}\\)`));
        const bytes = await page.evaluate(async () => Array.from(new Uint8Array(await (await fetch(
          document.getElementById('view').src)).arrayBuffer())));
        const shownNow = decodePng(Buffer.from(bytes));
        const expected = decodePng(fs.readFileSync(path.join(keyedOut, `out.${frame}.png`)));
        assert.deepEqual([shownNow.width, shownNow.height], [expected.width, expected.height]);
        assert.ok(shownNow.rgba.equals(expected.rgba), `frame ${frame}: the view equals render --frames`);
      }
      // The shown command renders the whole range into the plates' own kind.
      await page.fill('#save-preset input[name=name]', 'seq-look.json');
      await page.click('#save-preset button');
      await page.waitForFunction(() => (document.getElementById('save-status').dataset.path ?? '').endsWith('seq-look.json'));
      const words = shellWords(await page.textContent('#render-command'));
      assert.deepEqual(words.slice(1, 6), ['render', path.join(plates, 'shot.%04d.png'),
        path.join(work, 'seq-saved', 'seq-look.%04d.png'), '--frames', '1001-1003']);
      execFileSync(words[0], words.slice(1));
      for (const frame of frames) {
        assert.ok(sameImages(path.join(work, 'seq-saved', `seq-look.${frame}.png`), path.join(keyedOut, `out.${frame}.png`)),
                  `frame ${frame} of the shown command`);
      }
    } finally {
      await page.close();
      await stopStudio(studio);
    }
  });

  await step('an Orientation 6 JPEG is shown upright: the view equals the render turned', async () => {
    const turned = path.join(work, 'turned.jpg');
    execFileSync('oiiotool', [path.join(demo, 'chart.png'), '--resize', '180x120', '--ch', 'R,G,B', '--attrib', 'Orientation', '6',
      '-o', turned]);
    const rendered = path.join(work, 'turned-render.png');
    run('render', turned, rendered, '--preset', 'teal-orange');
    const upright = path.join(work, 'turned-upright.png');
    // Orientation 6: the stored picture is seen turned a quarter clockwise.
    execFileSync('oiiotool', [rendered, '--rotate90', '-o', upright]);
    const studio = startStudio(tintora, [turned, '--preset', 'teal-orange', '--out', path.join(work, 'turned-saved')]);
    const page = await browser.newPage({viewport: {width: 1440, height: 900}});
    try {
      await page.goto(await studio.address);
      await page.evaluate(() => window.studioIdle());
      const image = await page.evaluate(async () => (await (await fetch('/api/state')).json()).image);
      assert.deepEqual([image.width, image.height, image.orientation], [120, 180, 6]);
      const bytes = await page.evaluate(async () => Array.from(new Uint8Array(await (await fetch(
        document.getElementById('view').src)).arrayBuffer())));
      const seen = decodePng(Buffer.from(bytes));
      const expected = decodePng(fs.readFileSync(upright));
      assert.deepEqual([seen.width, seen.height], [expected.width, expected.height]);
      assert.ok(seen.rgba.equals(expected.rgba), 'the view equals the render turned upright');
      // Regions and pixels are named as seen.
      const region = await page.evaluate(async () => Array.from(new Uint8Array(await (await fetch(
        '/api/image?' + new URLSearchParams({view: 'after', x: 0, y: 0, w: 120, h: 180, scale: 1}))).arrayBuffer())));
      assert.ok(decodePng(Buffer.from(region)).rgba.equals(expected.rgba), 'a region at 100 % as seen');
      assert.equal((await page.evaluate(async () => (await fetch('/api/pixel?x=120&y=0')).status)), 400,
                   'seen 120 wide, the pixel at x 120 is outside');
    } finally {
      await page.close();
      await stopStudio(studio);
    }
  });

  await step('--layer: the studio works on the layer\'s channels, as render --layer does', async () => {
    const layered = path.join(work, 'layered.exr');
    // The layer's colours are not the main ones: a view of R, G, B would differ.
    execFileSync('oiiotool', [path.join(demo, 'chart.png'), '--resize', '180x120', '-d', 'float',
      '--ch', 'R,G,B,A,spec.R=B,spec.G=R,spec.B=G,spec.A=A', '-o', layered]);
    const studio = startStudio(tintora, [layered, '--layer', 'spec', '--out', path.join(work, 'layer-saved')]);
    const page = await browser.newPage({viewport: {width: 1440, height: 900}});
    try {
      await page.goto(await studio.address);
      await page.evaluate(() => window.studioIdle());
      await page.selectOption('.control[data-index="1"] select', '2');
      await page.fill('.control[data-index="3"] input[type=number]', '60');
      await page.press('.control[data-index="3"] input[type=number]', 'Enter');
      await page.evaluate(() => window.studioIdle());
      await page.fill('#save-preset input[name=name]', 'layer-look.json');
      await page.click('#save-preset button');
      await page.waitForFunction(() => (document.getElementById('save-status').dataset.path ?? '').endsWith('layer-look.json'));
      // The command shown renders the same layer.
      const words = shellWords(await page.textContent('#render-command'));
      assert.deepEqual(words.slice(-2), ['--layer', 'spec']);
      await page.fill('#save-render input[name=name]', 'layer-render.exr');
      await page.click('#save-render button');
      await page.waitForFunction(() => (document.getElementById('save-status').dataset.path ?? '').endsWith('layer-render.exr'));
      execFileSync(words[0], words.slice(1));
      const expected = words[3];
      assert.ok(sameImages(path.join(work, 'layer-saved', 'layer-render.exr'), expected),
                'the page\'s render equals render --layer');
      // The menu lists the file's layers; R, G, B chosen there is the main image again.
      const image = await page.evaluate(async () => (await (await fetch('/api/state')).json()).image);
      assert.deepEqual([image.layers, image.layer], [['', 'spec'], 'spec']);
      assert.equal(await page.isVisible('#layer'), true);
      await page.selectOption('#layer', '');
      await page.evaluate(() => window.studioIdle());
      await page.fill('#save-render input[name=name]', 'main-render.exr');
      await page.click('#save-render button');
      await page.waitForFunction(() => (document.getElementById('save-status').dataset.path ?? '').endsWith('main-render.exr'));
      const main = path.join(work, 'main-expected.exr');
      run('render', layered, main, '--preset', path.join(work, 'layer-saved', 'layer-look.json'));
      assert.ok(sameImages(path.join(work, 'layer-saved', 'main-render.exr'), main),
                'after choosing R, G, B the render equals render without --layer');
      assert.ok(!sameImages(main, expected), 'the layers differ');
      assert.equal(await page.evaluate(async () => (await fetch('/api/layer?layer=nothing', {method: 'POST'})).status), 400);
    } finally {
      await page.close();
      await stopStudio(studio);
    }
  });
}
