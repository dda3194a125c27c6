// The simulation variables of the bench page turn the wind indicator.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBench, canvasPixels, differingPixels, waitForPictureChange } from './harness.mjs';

// The compass card sprite and its surroundings.
const card = { x: 15, y: 14, width: 272, height: 272 };

test('a new heading turns the compass card', async (t) => {
  const { page } = await openBench(t);
  for (const heading of ['90', '200']) {
    const before = await canvasPixels(page, 'wind', card);
    const sent = page.waitForResponse((response) => response.url().endsWith('/api/variables'));
    await page.locator('#heading').fill(heading);
    await page.locator('#heading').press('Tab');
    const response = await sent;
    assert.ok(response.ok(), `POST /api/variables for heading ${heading} answered ${response.status()}`);
    const after = await waitForPictureChange(page, 'wind', card, before,
                                             `the compass card turned to heading ${heading}`, { least: 500 });
    assert.ok(differingPixels(before, after) >= 500);
  }
});
