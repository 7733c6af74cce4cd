// The panel's edits, each checked against the commands: choices, typed values,
// a drag on the control, undo and redo, colorize, a fast slider, the resets,
// and what the selected range alone changes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {colorizeOn, hueToBarX, masterNames, readJson, redNames} from '../harness.mjs';
import {decodePng} from '../png.mjs';

export default async function editing(t) {
  const {
    page, step, idle, state, shown, run, work, outDir, image, checkAgainstCommands, renderedAt,
    loadedAt, fullRender
  } = t;

  await step('the page opens with the declared controls', async () => {
    await checkAgainstCommands('opened', masterNames);
  });

  await step('picking Reds renames the channel controls', async () => {
    await page.selectOption('.control[data-index="1"] select', '2');
    await checkAgainstCommands('reds', redNames);
  });

  await step('the red hue moves to +40', async () => {
    await page.fill('.control[data-index="3"] input[type=number]', '40');
    await page.press('.control[data-index="3"] input[type=number]', 'Enter');
    await idle();
    assert.equal(await page.textContent('.control[data-index="3"] .text'), '40°');
    assert.equal((await state()).preset.reds.hue, 40);
    await checkAgainstCommands('hue', redNames);
  });

  const dragPixels = 12;
  let dragSteps = null;  // the saved steps just before and just after the drag
  await step(`dragging the reds rangeStart handle ${dragPixels} pixels gives what tintora edit gives`, async () => {
    const before = (await state()).preset;
    const start = hueToBarX(before.reds.rangeStart);
    const box = await page.locator('#channel-range').boundingBox();
    const scale = box.width / 256;
    const at = (x) => [box.x + (x + 0.5) * scale, box.y + 19.5 * box.height / 38];
    await page.mouse.move(...at(start));
    await page.mouse.down();
    for (let k = 1; k <= 4; ++k) await page.mouse.move(...at(start + dragPixels * k / 4));
    await page.mouse.up();
    const settings = await checkAgainstCommands('drag', redNames);
    dragSteps = [t.saved - 1, t.saved];

    const previous = path.join(outDir, `step${t.saved - 1}.json`);
    const edited = path.join(work, 'edited.json');
    run('edit', '--preset', previous, '--drag', `reds.rangeStart=+${dragPixels}px`, '--save', edited);
    const fromPage = readJson(path.join(work, `loaded${t.saved}.json`));
    assert.deepEqual(readJson(edited), fromPage, 'the page drag and the tintora edit drag agree');
    assert.notEqual(fromPage.reds.rangeStart, before.reds.rangeStart, 'the drag moved the endpoint');
    assert.ok(fs.existsSync(settings));
  });

  await step('undo takes the whole drag back and redo takes it again', async () => {
    const [beforeDrag, afterDrag] = dragSteps;
    await page.keyboard.press('Control+z');
    await checkAgainstCommands('undo', redNames);
    assert.ok(renderedAt(t.saved).equals(renderedAt(beforeDrag)), 'after undo: the render before the drag');
    assert.deepEqual(loadedAt(t.saved), loadedAt(beforeDrag));
    await page.click('#redo');
    await checkAgainstCommands('redo', redNames);
    assert.ok(renderedAt(t.saved).equals(renderedAt(afterDrag)), 'after redo: the render after the drag');
    assert.deepEqual(loadedAt(t.saved), loadedAt(afterDrag));
    assert.equal(await page.isDisabled('#redo'), true, 'nothing is left to redo');
  });

  await step('a typed endpoint moves the selected range as a preset with it does', async () => {
    const previous = loadedAt(t.saved);
    await page.fill('#endpoint-rangeEnd', '50');
    await page.press('#endpoint-rangeEnd', 'Enter');
    await checkAgainstCommands('typed endpoint', redNames);
    const expected = path.join(work, 'typed.json');
    fs.writeFileSync(expected, JSON.stringify({...previous, reds: {...previous.reds, rangeEnd: 50}}));
    run('edit', '--preset', expected, '--save', expected);
    assert.deepEqual(loadedAt(t.saved), readJson(expected));
    assert.equal(await page.inputValue('#endpoint-rangeEnd'), '50');
  });

  // The plug-in's round trip through HSL moves some 8-bit pixels by 1 even with
  // every amount at zero, so a range that changes nothing shows exactly what
  // those settings show: at most 1 of 255, nearly black.
  await step('Range effect shows what the selected range alone changes, as tintora render does', async () => {
    const source = decodePng(fs.readFileSync(image));
    const users = (await state()).preset;
    const ranges = ['reds', 'yellows', 'greens', 'cyans', 'blues', 'magentas'];
    // The settings with only `kept`'s amounts, rendered by the command; each
    // pixel's largest channel change as a grey level.
    const expectedAlone = (kept) => {
      const alone = {...users, colorize: {...users.colorize, enabled: false}};
      for (const name of ['master', ...ranges].filter((n) => n !== kept)) {
        alone[name] = {...users[name], hue: 0, saturation: 0, lightness: 0};
      }
      const file = path.join(work, `${kept}-alone.json`);
      fs.writeFileSync(file, JSON.stringify(alone));
      const rendered = fullRender(image, file, `${kept}-alone.png`);
      const grey = Buffer.alloc(source.rgba.length);
      for (let i = 0; i < grey.length; i += 4) {
        let change = 0;
        for (let c = 0; c < 4; ++c) change = Math.max(change, Math.abs(rendered.rgba[i + c] - source.rgba[i + c]));
        grey.fill(change, i, i + 3);
        grey[i + 3] = 255;
      }
      return grey;
    };
    const largest = (grey) => grey.reduce((most, v, i) => i % 4 === 3 ? most : Math.max(most, v), 0);
    await page.check('input[name=view][value=range-effect]');
    await page.locator('body').click({position: {x: 5, y: 5}});
    for (const [channel, key, changes] of [['reds', null, true], ['yellows', ']', false]]) {
      if (key) await page.keyboard.press(key);
      await idle();
      assert.equal((await state()).preset.channel, channel);
      assert.deepEqual(JSON.parse(await page.getAttribute('#view', 'data-region')),
                       {x: 0, y: 0, w: source.width, h: source.height, scale: 1});
      const expected = expectedAlone(channel);
      assert.ok((await shown('#view')).rgba.equals(expected), `${channel} alone, as tintora render gives it`);
      assert.equal(largest(expected) > 1, changes, `${channel}: up to ${largest(expected)}`);
    }
    assert.match(await page.textContent('#view-status'), /what yellows alone changes/);
    await page.keyboard.press('[');
    await page.check('input[name=view][value=after]');
    await idle();
    assert.deepEqual((await state()).preset, users, 'the user\'s settings are kept');
  });

  await step('ticking Colorize greys the channel controls', async () => {
    await page.check('.control[data-index="6"] input[type=checkbox]');
    await checkAgainstCommands('colorize on', colorizeOn);
  });

  await step('unticking Colorize frees them again', async () => {
    await page.uncheck('.control[data-index="6"] input[type=checkbox]');
    await checkAgainstCommands('colorize off', redNames);
  });

  await step('a fast slider sends only where it got to', async () => {
    let edits = 0;
    const count = (request) => { if (request.url().includes('/api/param')) ++edits; };
    page.on('request', count);
    await page.$eval('.control[data-index="4"] input[type=range]', (range) => {
      for (let v = 1; v <= 30; ++v) {
        range.value = String(v);
        range.dispatchEvent(new Event('input'));
      }
    });
    await checkAgainstCommands('slider', redNames);
    page.off('request', count);
    assert.equal((await state()).preset.reds.saturation, 30);
    assert.ok(edits < 30, `${edits} edits sent for 30 moves`);
  });

  await step('reset takes a control, a range or everything to the defaults, each one step', async () => {
    const defaultsFile = path.join(work, 'defaults.json');
    run('edit', '--save', defaultsFile);
    const defaults = readJson(defaultsFile);
    const edited = loadedAt(t.saved);
    assert.notDeepEqual(edited.reds, defaults.reds, 'the reds start edited');

    await page.click('.control[data-index="4"] button.reset');
    await checkAgainstCommands('reset saturation', redNames);
    assert.deepEqual(loadedAt(t.saved).reds, {...edited.reds, saturation: defaults.reds.saturation});

    await page.click('#reset-range');
    await checkAgainstCommands('reset reds', redNames);
    assert.deepEqual(loadedAt(t.saved), {...edited, reds: defaults.reds});

    await page.click('#reset-all');
    await checkAgainstCommands('reset all', masterNames);
    assert.deepEqual(loadedAt(t.saved), defaults);

    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await checkAgainstCommands('two undos', redNames);
    assert.deepEqual(loadedAt(t.saved), {...edited, reds: {...edited.reds, saturation: 0}});
    await page.keyboard.press('Control+y');
    await page.keyboard.press('Control+Shift+z');
    await checkAgainstCommands('two redos', masterNames);
    assert.deepEqual(loadedAt(t.saved), defaults);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await checkAgainstCommands('back to the edits', redNames);
    assert.deepEqual(loadedAt(t.saved), edited);
  });
}
