// Keyframed settings: the frame slider, and edits at a frame setting keys.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {hueToBarX, readJson, shellWords} from '../harness.mjs';
import {decodePng} from '../png.mjs';

export default async function frames(t) {
  const {
    page, step, idle, state, shown, run, work, outDir, saveFromPage, checkViewAgainstRender
  } = t;

  await step('a frame slider shows keyframed settings mixed at each frame, as tintora render --time does', async () => {
    const first = path.join(work, 'key-first.json');
    const last = path.join(work, 'key-last.json');
    fs.writeFileSync(first, JSON.stringify({channel: 'reds', reds: {hue: -30, saturation: 20}}));
    fs.writeFileSync(last, JSON.stringify({channel: 'reds', master: {saturation: -60},
                                           reds: {hue: 90, saturation: 40}}));
    // Keys on the "Channel Range" value itself: the sliders are views of it.
    const keyed = path.join(outDir, 'keyed.json');
    run('preset', 'convert', first, keyed);
    const settings = readJson(keyed);
    const hex = (file) => run('preset', 'to-hex', file).trim();
    settings.parameters['3'].keyframes = [{time: 1, value: hex(first)}, {time: 24, value: hex(last)}];
    fs.writeFileSync(keyed, JSON.stringify(settings));
    assert.equal(await page.isHidden('#time-row'), true, 'no frame slider while nothing is animated');
    await page.evaluate(async () => (await import('/queue.js')).send('/api/open', {name: 'keyed.json'}));
    await idle();
    assert.equal(await page.isVisible('#time-row'), true, 'the frame slider once keys are there');
    assert.deepEqual((await state()).time.keys, [1, 24]);
    assert.deepEqual([await page.getAttribute('#time', 'min'), await page.getAttribute('#time', 'max')], ['0', '24']);
    const views = [];
    for (const frame of [1, 12, 24, 30]) {
      await page.$eval('#time-number', (input, f) => {
        input.value = String(f);
        input.dispatchEvent(new Event('change'));
      }, frame);
      await idle();
      assert.equal((await state()).time.current, frame);
      views.push(await checkViewAgainstRender(`frame ${frame}`, keyed, '--time', String(frame)));
    }
    assert.ok(!views[0].rgba.equals(views[1].rgba) && !views[1].rgba.equals(views[2].rgba), 'the frames differ');
    assert.ok(views[2].rgba.equals(views[3].rgba), 'after the last key, the last key holds');

    // The slider itself, dragged by the user, goes the same way.
    await page.$eval('#time', (range) => {
      range.value = '12';
      range.dispatchEvent(new Event('input'));
    });
    await idle();
    assert.equal((await state()).time.current, 12);
    const name = 'keyed-look.json';
    await saveFromPage('save-preset', name);
    const words = shellWords(await page.textContent('#render-command'));
    assert.deepEqual(words.slice(-2), ['--time', '12'], 'the command renders at the frame shown');
    run(...words.slice(1));
    const fromPage = await saveFromPage('save-render', 'keyed-full.png');
    assert.ok(decodePng(fs.readFileSync(words[3])).rgba.equals(decodePng(fs.readFileSync(fromPage)).rgba),
              'the command and the page render the same pixels at frame 12');
  });

  // Edits of animated values at a frame set keys there: the panel shows the
  // values mixed at that frame, and the preview, /api/state, the saved preset,
  // `tintora render --time` of it and `tintora edit --time` all agree.
  await step('edits at a frame set keys there, as tintora edit --time does', async () => {
    const sweep = path.join(outDir, 'sweep.json');
    fs.copyFileSync(new URL('../../../docs/presets/hue_sweep.json', import.meta.url), sweep);
    await page.evaluate(async () => (await import('/queue.js')).send('/api/open', {name: 'sweep.json'}));
    await idle();
    const toFrame = async (frame) => {
      await page.$eval('#time-number', (input, f) => {
        input.value = String(f);
        input.dispatchEvent(new Event('change'));
      }, frame);
      await idle();
      assert.equal((await state()).time.current, frame);
    };
    const select = async (choice) => {
      await page.selectOption('.control[data-index="1"] select', choice);
      await idle();
    };
    const type = async (index, value) => {
      await page.fill(`.control[data-index="${index}"] input[type=number]`, String(value));
      await page.press(`.control[data-index="${index}"] input[type=number]`, 'Enter');
      await idle();
    };
    const drag = async (pixels) => {
      const box = await page.locator('#channel-range').boundingBox();
      const scale = box.width / 256;
      const start = hueToBarX((await state()).preset.reds.rangeStart);
      const at = (x) => [box.x + (x + 0.5) * scale, box.y + 19.5 * box.height / 38];
      await page.mouse.move(...at(start));
      await page.mouse.down();
      for (let k = 1; k <= 4; ++k) await page.mouse.move(...at(start + pixels * k / 4));
      await page.mouse.up();
      await idle();
    };
    const shownValue = async (index) => (await state()).params.find((p) => p.index === index).value;
    const mixOf = (file, frame) => JSON.parse(run('preset', 'show', file, '--frame', String(frame)));
    // The page's preset after the edits at `frame`, against `tintora edit` of
    // the same steps at that time on the preset before them.
    let previous = sweep;
    let checks = 0;
    const checkAt = async (frame, steps) => {
      const name = `sweep-edited-${++checks}.json`;
      const saved = await saveFromPage('save-preset', name);
      assert.deepEqual(readJson(saved), (await state()).preset, `frame ${frame}: /api/state holds the saved preset`);
      const edited = path.join(work, `cli-${name}`);
      run('edit', '--preset', previous, '--time', String(frame), ...steps, '-o', edited);
      assert.deepEqual(readJson(saved), readJson(edited), `frame ${frame}: the page and tintora edit agree`);
      await checkViewAgainstRender(`frame ${frame}`, saved, '--time', String(frame));
      previous = saved;
      return saved;
    };

    // At a key: the slider reads the key's hue, and the edit replaces the key.
    await toFrame(24);
    assert.equal(await shownValue(3), 180, 'Master Hue at frame 24 reads what the picture shows');
    const unedited = await shown('#view');
    await type(4, -100);
    assert.ok(!(await shown('#view')).rgba.equals(unedited.rgba), 'the preview shows the edit');
    await select('2');
    await type(4, 30);
    let saved = await checkAt(24, ['--saturation', '-100', '--select', 'reds', '--saturation', '30']);
    assert.deepEqual(readJson(saved).keys.map((k) => k.frame), [1, 24], 'the key at 24 was replaced');
    assert.deepEqual(mixOf(saved, 24), {...mixOf(sweep, 24), channel: 'reds',
      master: {...mixOf(sweep, 24).master, saturation: -100},
      reds: {...mixOf(sweep, 24).reds, saturation: 30}});

    // Between keys: a new key holding the mix there with the edits.
    await toFrame(12);
    await select('1');
    const mixed = mixOf(saved, 12);
    assert.equal(await shownValue(3), mixed.master.hue, 'Master Hue at frame 12 reads the mix');
    await type(4, 20);
    await select('2');
    await drag(12);
    saved = await checkAt(12, ['--select', 'master', '--saturation', '20', '--select', 'reds',
      '--drag', 'reds.rangeStart=+12px']);
    const atTwelve = mixOf(saved, 12);
    assert.deepEqual(readJson(saved).keys.map((k) => k.frame), [1, 12, 24], 'a key was made at 12');
    assert.deepEqual({...atTwelve, reds: {...atTwelve.reds, rangeStart: mixed.reds.rangeStart}},
                     {...mixed, master: {...mixed.master, saturation: 20}});
    assert.notEqual(atTwelve.reds.rangeStart, mixed.reds.rangeStart, 'the drag moved the endpoint');
    const atKey = path.join(outDir, 'sweep-edited-1.json');
    for (const frame of [1, 24]) {
      assert.deepEqual(mixOf(saved, frame), mixOf(atKey, frame), `the key at ${frame} stays`);
    }

    // Undone (the drag, the choice of reds, the edit), the key at 12 goes.
    for (let k = 0; k < 3; ++k) {
      await page.click('#undo');
      await idle();
    }
    assert.deepEqual((await state()).preset.keys.map((k) => k.frame), [1, 24], 'undo takes the key at 12 back');
    const undone = await saveFromPage('save-preset', 'sweep-undone.json');
    assert.deepEqual(mixOf(undone, 12), {...mixOf(atKey, 12), channel: 'master'});
  });
}
