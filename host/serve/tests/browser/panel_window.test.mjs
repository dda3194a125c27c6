// A panel configuration's window on the bench: the guide's window (the wind
// indicator, the navigator and the radio side by side) drawn as one picture
// beside the bench's own gauges, and a click at a window point going to the
// gauge under it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openBench, canvasPixels, differingPixels, gaugeMouse, waitForCanvas } from './harness.mjs';

test('the bench shows a panel window and passes its clicks to the gauge under them', async (t) => {
  const folder = await mkdtemp(path.join(tmpdir(), 'bench-panel-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  const panel = path.join(folder, 'panel.cfg');
  await writeFile(panel, '[Window09]\r\nbackground_color=16,16,16\r\n' +
    'gauge00=ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE, 0, 0, 302, 302\r\n' +
    'gauge01=wayfix!wayfix, 302, 0, 345, 100\r\n' +
    'gauge02=radio!tunebox, 302, 140, 476, 147\r\n');
  const { page } = await openBench(t, { extraArgs: ['--panel', panel] });
  await waitForCanvas(page, 'window', 'data-seq', 1, 10000, 'the panel window was drawn');
  const size = await page.locator('#gauge-window').evaluate((canvas) => [canvas.width, canvas.height]);
  assert.deepEqual(size, [778, 302], 'the window is as large as its gauges cover');

  // The radio's power button, at the radio's place in the window, lights
  // the radio's power light there.
  const light = { x: 302 + 378, y: 140 + 59, width: 27, height: 13 };
  const before = await canvasPixels(page, 'window', light);
  await gaugeMouse(page, 'window', 302 + 443, 140 + 23);
  await waitForCanvas(page, 'window', 'data-seq', 2, 5000, 'the window was drawn again after the click');
  const after = await canvasPixels(page, 'window', light);
  assert.ok(differingPixels(before, after) > 20, 'the power light of the window\'s radio changed');
  // The bench's own radio is apart: still off.
  const own = await canvasPixels(page, 'radio', { x: 378, y: 59, width: 27, height: 13 });
  assert.equal(differingPixels(own, before), 0, 'the bench\'s own radio stayed as it was');
});
