// Plates: a float EXR opened in the studio keeps its own kind of values and
// its format in what the page offers, and the page asks for nothing missing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {shellWords} from '../harness.mjs';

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
  const {page, step, idle, state, url, outDir, demo, tintora, saveFromPage} = t;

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
