// Two studios, on two ports, open in one browser: each page keeps its own
// token cookie, so neither locks the other out.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {startStudio, stopStudio} from '../harness.mjs';

export default async function studios(t) {
  const {browser, step, tintora, image, work} = t;
  const firstOrigin = new URL(t.url).origin;

  const secondOut = path.join(work, 'second-out');
  fs.mkdirSync(secondOut, {recursive: true});
  const second = startStudio(tintora, [image, '--out', secondOut]);
  const secondUrl = await second.address;
  const secondOrigin = new URL(secondUrl).origin;
  // Both pages in one browser context, which holds the cookies of both.
  const context = await browser.newContext();
  const page = await context.newPage();
  const other = await context.newPage();
  const stateOf = (p) => p.evaluate(async () => (await fetch('/api/state')).json());

  await step('a second studio opened in the same browser leaves the first page working', async () => {
    await page.goto(t.url);
    await page.evaluate(() => window.studioIdle());
    await other.goto(secondUrl);
    await other.evaluate(() => window.studioIdle());
    const names = (await context.cookies()).map((cookie) => cookie.name).sort();
    const port = (origin) => new URL(origin).port;
    assert.deepEqual(names, [`tintora_token_${port(firstOrigin)}`, `tintora_token_${port(secondOrigin)}`].sort());

    // Each page edits its own studio, carried by its cookie alone.
    const edit = (p, value) => p.evaluate(async (v) =>
      (await fetch(`/api/param?index=4&value=${v}`, {method: 'POST'})).status, value);
    assert.equal(await edit(page, 25), 200, 'the first page after the second opened');
    assert.equal(await edit(other, -15), 200, 'the second page');
    assert.equal((await stateOf(page)).preset.master.saturation, 25);
    assert.equal((await stateOf(other)).preset.master.saturation, -15);

    // The first page loaded again without the token in its address.
    const reloaded = await page.goto(firstOrigin + '/');
    assert.equal(reloaded.status(), 200);
    await page.evaluate(() => window.studioIdle());
  });

  await context.close();
  await step('the second studio stops cleanly', () => stopStudio(second));
}
