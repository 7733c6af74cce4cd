// Drives `tintora studio` in Debian's chromium through Playwright and checks
// after every edit that the page shows what the plug-in and the host say:
// the preview equals a `tintora render` of the saved settings, the control
// equals `tintora control`, the panel carries the plug-in's names and
// greying, and the saved settings load back to the same values.
//
//   node studio_browser.mjs [TINTORA] [--only NAME[,NAME...]] [--screenshot DIR]
//
// TINTORA is the program to drive, build/bin/tintora when not given.
// Each file in steps/ is one feature, run against a studio of its own on
// the demo chart; --only runs the ones named (e.g. --only editing,keys). With --screenshot the page is also pictured
// at three window sizes into DIR/studio-1440.png, studio-1280.png and
// studio-390.png. Lines starting "benchmark:" are timings, never asserted.
//
// Exits 77 (skipped) when there is no chromium to drive.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {parseArgs} from 'node:util';

import {openStudio} from './harness.mjs';

// Every file in steps/, each one feature; none needs another run before it.
const StepFiles = fs.readdirSync(new URL('./steps/', import.meta.url))
  .filter((file) => file.endsWith('.mjs')).map((file) => file.slice(0, -'.mjs'.length)).sort();
const Skipped = 77;

const Usage = 'usage: node studio_browser.mjs [TINTORA] [--only NAME[,NAME...]] [--screenshot DIR]';
let parsed;
try {
  parsed = parseArgs({allowPositionals: true, options: {only: {type: 'string'}, screenshot: {type: 'string'}}});
} catch (e) {
  console.error(`${Usage}\n${e.message}`);
  process.exit(2);
}
const {values: options, positionals} = parsed;
// The program the build made, unless another is named.
const tintora = path.resolve(positionals[0] ?? fileURLToPath(new URL('../../build/bin/tintora', import.meta.url)));
const screenshotDir = options.screenshot ? path.resolve(options.screenshot) : null;
const chosen = options.only ? options.only.split(',') : StepFiles;
const unknown = chosen.filter((name) => !StepFiles.includes(name));
if (unknown.length > 0) {
  console.error(`studio_browser: no step file "${unknown.join('", "')}"; there are ${StepFiles.join(', ')}`);
  process.exit(2);
}

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

const browserPath = onPath('chromium') ?? onPath('chromium-browser');
if (!browserPath) {
  console.log('SKIPPED: chromium is not installed and could not be installed');
  process.exit(Skipped);
}
if (!fs.existsSync(tintora)) {
  console.error(`${Usage} (not found: "${tintora}")`);
  process.exit(2);
}
const {chromium} = await import('playwright-core');

const failures = [];
let steps = 0;
async function step(name, body) {
  ++steps;
  try {
    await body();
    console.log(`ok: ${name}`);
  } catch (e) {
    failures.push(name);
    console.log(`FAILED: ${name}\n${e.stack ?? e}`);
  }
}

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-studio-test-'));
const demo = path.join(root, 'demo');
execFileSync(tintora, ['demo', demo], {encoding: 'utf8'});
const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  // Playwright adds --no-sandbox itself when the sandbox is off.
  chromiumSandbox: process.getuid() !== 0,
  // Screen pixels are the page's pixels, unconverted.
  args: ['--force-color-profile=srgb'],
});

for (const name of chosen) {
  const {default: runSteps} = await import(`./steps/${name}.mjs`);
  let t = null;
  await step(`${name}: the studio opens on the demo chart`, async () => {
    t = await openStudio({tintora, browser, demo, work: path.join(root, name)});
  });
  if (!t) continue;
  Object.assign(t, {step, screenshotDir});
  try {
    await runSteps(t);
  } catch (e) {
    failures.push(name);
    console.log(`FAILED: ${name}: the steps stopped early\n${e.stack ?? e}`);
  }
  // A step file may have stopped its studio itself.
  if (t.studio.child.exitCode === null && t.studio.child.signalCode === null) {
    t.studio.child.kill('SIGINT');
    await t.studio.exited;
  }
  if (!t.page.isClosed()) await t.page.close();
}

await browser.close();
fs.rmSync(root, {recursive: true, force: true});
const passed = steps - failures.length;
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
