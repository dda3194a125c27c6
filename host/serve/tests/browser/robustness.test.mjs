// The bench page under bad input and a second viewer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBench, gaugeMouse, waitForFrames, waitForSelector, canvasNumber } from './harness.mjs';

// Bad input typed into the page: refused, whichever side refuses it, with
// the refusal shown in #error, and #error hidden again after good input.
test('bad input from the page is refused and shown in #error', async (t) => {
  const { page } = await openBench(t);
  const cases = [
    { field: '#heading', typed: '1e999', send: () => page.locator('#heading').press('Tab'), api: '/api/variables' },
    { field: '#disc-tracks', typed: '0', send: () => page.locator('#disc-insert').click(), api: '/api/device' },
  ];
  await waitForSelector(page, '#error', 'hidden', 'no error shown before any input');
  for (const [index, { field, typed, send, api }] of cases.entries()) {
    const refusals = [];
    const listener = (response) => { if (response.url().endsWith(api)) refusals.push(response); };
    page.on('response', listener);
    await page.locator(field).fill('');
    await page.locator(field).click();
    await page.keyboard.type(typed);
    await send();
    await waitForSelector(page, '#error', 'visible', `the refusal of ${JSON.stringify(typed)} in ${field} is shown`);
    const shown = (await page.locator('#error').textContent()).trim();
    assert.notEqual(shown, '', `#error says why ${JSON.stringify(typed)} in ${field} was refused`);
    page.off('response', listener);
    // What reached the server was refused, and its sentence is the one shown.
    for (const response of refusals) {
      assert.ok(response.status() >= 400 && response.status() < 500, `${api} refused it (${response.status()})`);
      assert.equal(shown, (await response.json()).error);
    }

    const good = page.waitForResponse((response) => response.url().endsWith('/api/variables'));
    await page.locator('#heading').fill(String(45 + index));
    await page.locator('#heading').press('Tab');
    assert.ok((await good).ok(), 'a good heading is taken');
    await waitForSelector(page, '#error', 'hidden', `#error hidden again after a good heading (after ${field})`);
  }
});

test('a second tab opened and closed mid-stream leaves the first one live', async (t) => {
  const { page, context, server } = await openBench(t);
  const second = await context.newPage();
  await second.goto(server.url);
  await waitForFrames(second);
  const firstSeq = await canvasNumber(page, 'wayfix', 'data-seq');
  await gaugeMouse(second, 'wayfix', 88, 17);
  await second.close();
  // The first tab still gets frames: a click in it comes back drawn.
  await gaugeMouse(page, 'wayfix', 88, 17);
  assert.ok(await canvasNumber(page, 'wayfix', 'data-seq') > firstSeq, 'the first tab drew new navigator frames');
});
