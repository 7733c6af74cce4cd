// Requests the studio refuses: those of other origins and those without the
// token, and bad values.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';

import {rawPost} from '../harness.mjs';

export default async function security(t) {
  const {page, step, state, outDir, url, browser} = t;

  // Every route that changes settings or writes a file, with values it would
  // take from the page itself.
  const changingRoutes = ['/api/param?index=4&value=30', '/api/undo', '/api/redo', '/api/reset?what=all',
    '/api/endpoint?range=reds&endpoint=rangeStart&value=10', '/api/time?time=7', '/api/look?name=vivid',
    '/api/control/press?x=10&y=20', '/api/control/move?x=20&y=20', '/api/control/release?x=20&y=20',
    '/api/save?kind=settings&name=cross.json', '/api/save?kind=preset&name=cross-preset.json',
    '/api/save?kind=render&name=cross.png', '/api/open?name=other.png'];

  await step('another origin changes nothing and writes no file, on every route that changes state', async () => {
    const {origin, searchParams} = new URL(url);
    const token = searchParams.get('token');
    const before = await state();
    const filesBefore = fs.readdirSync(outDir).sort();
    // A page elsewhere that has learnt the token: its Origin alone is refused.
    for (const route of changingRoutes) {
      assert.equal(await rawPost(origin + route, {'X-Tintora-Token': token, Origin: 'http://evil.example'}), 403, route);
      assert.equal(await rawPost(origin + route, {Origin: origin}), 403, `${route} without the token`);
    }
    // A real page of another origin in the same browser, which has the
    // studio's cookie: plain cross-origin POSTs, sent without a preflight.
    const elsewhere = http.createServer((request, response) => response.end('<!doctype html><p>elsewhere</p>'));
    await new Promise((resolve) => elsewhere.listen(0, '127.0.0.1', resolve));
    const other = await browser.newPage();
    await other.goto(`http://localhost:${elsewhere.address().port}/`);
    await other.evaluate(async ({origin, routes}) => {
      const sink = document.createElement('iframe');
      sink.name = 'sink';
      document.body.append(sink);
      for (const route of routes) {
        await fetch(origin + route, {method: 'POST', mode: 'no-cors', credentials: 'include'}).catch(() => {});
        // A form posted into a frame: the classic cross-site request.
        const form = document.createElement('form');
        form.method = 'POST';
        form.action = origin + route;
        form.target = 'sink';
        document.body.append(form);
        const loaded = new Promise((resolve) => {
          sink.addEventListener('load', resolve, {once: true});
          setTimeout(resolve, 2000);
        });
        form.submit();
        await loaded;
      }
    }, {origin, routes: changingRoutes});
    await other.close();
    elsewhere.close();
    const after = await state();
    assert.equal(after.generation, before.generation, 'the settings were not touched');
    assert.deepEqual(after.preset, before.preset);
    assert.deepEqual(fs.readdirSync(outDir).sort(), filesBefore, 'no file was written');
  });

  await step('bad requests get 400 and leave the server answering', async () => {
    const statusOf = (p, method = 'POST') => page.evaluate(async ([u, m]) =>
      (await fetch(u, {method: m})).status, [p, method]);
    assert.equal(await statusOf('/api/param?index=3&value=x'), 400);
    assert.equal(await statusOf('/api/param?index=2&value=1'), 400);
    assert.equal(await statusOf('/api/param?index=4&value=1e9'), 400);
    assert.equal(await statusOf('/api/control/move?x=a&y=1'), 400);
    for (const query of ['range=reds&endpoint=rangeEnd&value=360', 'range=reds&endpoint=rangeEnd&value=-1',
      'range=reds&endpoint=rangeEnd&value=1.5', 'range=master&endpoint=rangeEnd&value=1',
      'range=reds&endpoint=hue&value=1', 'range=reds&endpoint=rangeEnd']) {
      assert.equal(await statusOf('/api/endpoint?' + query), 400, query);
    }
    assert.equal(await statusOf('/api/reset?what=param&index=2'), 400);
    assert.equal(await statusOf('/api/reset?what=range&range=master'), 400);
    assert.equal(await statusOf('/api/reset?what=nothing'), 400);
    assert.equal(await statusOf('/api/image?view=sideways', 'GET'), 400);
    for (const query of ['x=700&y=0&w=21&h=1&scale=1', 'x=-1&y=0&w=1&h=1&scale=1', 'x=0&y=0&w=0&h=1&scale=1',
      'x=0&y=0&w=1&h=1&scale=0', 'x=0&y=0&w=1&h=1&scale=65', 'x=0&y=0&w=1&h=1', 'x=a&y=0&w=1&h=1&scale=1',
      'x=0&y=0&w=1&h=1&scale=1&exposure=nan', 'x=0&y=0&w=1&h=1&scale=1&exposure=21']) {
      assert.equal(await statusOf('/api/image?view=after&' + query, 'GET'), 400, query);
    }
    assert.equal(await statusOf('/api/image?view=after&x=719&y=479&w=1&h=1&scale=64', 'GET'), 200);
    assert.equal(await statusOf('/api/state', 'GET'), 200);
  });
}
