// What a person does on the bench page, kept as a script: the script the
// page offers replays in the command-line panel-host, its expect lines pass,
// and the picture it ends with is the one the page showed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openBench, gaugeMouse, gaugeRelease, canvasPixels, differingPixels, waitUntil, panelHost, moduleDir } from './harness.mjs';

const power = [443, 23];
const fmMode = [442, 82];
const volumeDown = [25, 101];

// Runs a script with panel-host against a private copy of the radio.
async function replay(script) {
  const folder = await mkdtemp(path.join(tmpdir(), 'bench-replay-'));
  try {
    for (const entry of await readdir(moduleDir))
      if (entry === 'radio.so' || entry === 'radio.res') await cp(path.join(moduleDir, entry), path.join(folder, entry), { recursive: true });
    const file = path.join(folder, 'recorded.phs');
    const picture = path.join(folder, 'end.png');
    await writeFile(file, script + `picture ${picture}\n`);
    const output = await new Promise((resolve) => {
      execFile(panelHost, ['-m', folder, file], { timeout: 30000 }, (error, stdout, stderr) =>
        resolve({ code: error ? error.code : 0, stdout, stderr }));
    });
    return { ...output, png: await readFile(picture).catch(() => null) };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

test('a recording of the radio replays in panel-host with the page\'s final picture', async (t) => {
  const { page } = await openBench(t);
  await page.locator('#record-gauge').selectOption('radio');
  await page.locator('#record-start').click();
  await waitUntil(async () => !(await page.locator('#record-stop').isDisabled()), { message: 'the recording started' });
  await gaugeMouse(page, 'radio', ...power);
  await gaugeMouse(page, 'radio', ...volumeDown, { hold: true });
  await page.waitForTimeout(400);
  await gaugeRelease(page, 'radio');
  await gaugeMouse(page, 'radio', ...fmMode);
  await page.waitForTimeout(300);
  await page.locator('#record-stop').click();
  await waitUntil(async () => (await page.locator('#recording').textContent()).includes('load radio'),
                  { message: 'the page shows the recorded script' });
  const script = await page.locator('#recording').textContent();
  assert.match(script, /^press 443 23$/m);
  assert.match(script, /^release$/m);
  assert.match(script, /^expect element /m);
  const download = await page.request.get(new URL('/api/recording', page.url()).toString());
  assert.equal(await download.text(), script, 'the download is the script the page shows');

  const result = await replay(script);
  assert.equal(result.code, 0, `panel-host ran the recording: ${result.stdout}${result.stderr}`);
  assert.match(result.stdout, /: [1-9][0-9]* passed, 0 failed/);
  // The picture panel-host drew at the end against the page's canvas.
  const width = 476, height = 147;
  const shown = await canvasPixels(page, 'radio', { x: 0, y: 0, width, height });
  const drawn = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const copy = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    copy.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: Array.from(copy.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, result.png.toString('base64'));
  assert.equal(drawn.width, width);
  assert.equal(drawn.height, height);
  const differing = differingPixels(shown, { data: Uint8ClampedArray.from(drawn.data) });
  assert.equal(differing, 0, `the replayed picture differs from the page's in ${differing} pixels`);
});
