// The studio's process: a closed tab leaves it running, SIGINT stops it, and
// it opens saved settings with the same values.
import assert from 'node:assert/strict';
import path from 'node:path';

import {readJson, startStudio, stopStudio} from '../harness.mjs';

export default async function lifecycle(t) {
  const {
    page, step, idle, run, work, outDir, image, url, browser, tintora, studio, saveFromPage,
    selectReds
  } = t;

  // Settings of its own, to open again once the studio has stopped.
  await selectReds();
  await page.fill('.control[data-index="3"] input[type=number]', '40');
  await page.press('.control[data-index="3"] input[type=number]', 'Enter');
  await idle();
  const kept = await saveFromPage('save-settings', 'kept.json');
  const keptLoaded = path.join(work, 'kept-loaded.json');
  run('edit', '--preset', kept, '--save', keptLoaded);

  await step('a closed tab leaves the studio running', async () => {
    await page.close();
    const other = await browser.newPage();
    await other.goto(url);
    await other.evaluate(() => window.studioIdle());
    await other.close();
  });

  await step('SIGINT stops the studio cleanly', () => stopStudio(studio));

  await step('the studio opens the saved settings with the same values', async () => {
    const again = startStudio(tintora, [image, '--out', outDir, '--preset', kept]);
    const address = await again.address;
    const {origin, searchParams} = new URL(address);
    const reply = await fetch(origin + '/api/state', {headers: {'X-Tintora-Token': searchParams.get('token')}})
      .then((r) => r.json());
    assert.deepEqual(reply.preset, readJson(keptLoaded));
    await stopStudio(again);
  });
}
