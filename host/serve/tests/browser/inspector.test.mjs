// The inspector for gauge makers: outlines over the live pictures, and the
// words of the record under a click, as the host reads them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBench, gaugePoint, waitUntil } from './harness.mjs';

test('the inspector outlines the records and reads the words of the one clicked', async (t) => {
  const { page } = await openBench(t);
  await page.locator('#inspect').check();
  const overlay = page.locator('canvas.overlay[data-gauge="radio"]');
  // Outlines are drawn: the overlay has ink.
  await waitUntil(() => overlay.evaluate((canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let ink = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) ink += 1;
    return ink > 500;
  }), { message: 'the radio\'s outlines are drawn over its picture' });

  // A click on the power button reads its mouse rectangle, and does not
  // press the gauge's button while the inspector is on.
  const seq = await page.locator('#gauge-radio').getAttribute('data-seq');
  const where = await gaugePoint(page, 'radio', 443, 23);
  await page.mouse.click(where.x, where.y);
  await waitUntil(async () => /rectangle \d+ \(child, cursor hand/.test(await page.locator('#inspector-words').textContent()),
                  { message: async () => `the words panel reads "${await page.locator('#inspector-words').textContent()}"` });
  const words = await page.locator('#inspector-words').textContent();
  assert.equal((words.match(/word +\d+: 0x[0-9A-F]+/g) ?? []).length, 11, `a mouse rectangle is 11 words:\n${words}`);
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#gauge-radio').getAttribute('data-seq'), seq, 'the radio was not pressed');

  // The volume pointer's needle is read at its pivot.
  const pivot = await gaugePoint(page, 'radio', 83, 84);
  await page.mouse.click(pivot.x, pivot.y);
  await waitUntil(async () => /element 8 \(needle, bitmap \d+, shown, value [-0-9.]+\)/.test(await page.locator('#inspector-words').textContent()),
                  { message: async () => `the words panel reads "${await page.locator('#inspector-words').textContent()}"` });

  // Off again: clicks reach the gauge.
  await page.locator('#inspect').uncheck();
  await page.mouse.click(where.x, where.y);
  await waitUntil(async () => (await page.locator('#gauge-radio').getAttribute('data-seq')) !== seq,
                  { message: 'with the inspector off the power button is pressed again' });
});
