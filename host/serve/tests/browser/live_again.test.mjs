// The bench page through the life of its server and its gauges: it comes
// back by itself when the server restarts, a gauge starts afresh from its
// button, a scenario played after changes by hand starts its gauge afresh
// and shows the values it narrates (the fields too), and a playing sound
// follows the volume knob and plays again after a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  openBench, startServer, gaugeMouse, gaugeRelease, canvasPixels, differingPixels, waitForCanvas, waitForSelector,
  waitUntil,
} from './harness.mjs';

const power = [443, 23];
const powerLight = { x: 378, y: 59, width: 27, height: 13 };

test('after the server restarts the page is live again with the new server\'s frames', async (t) => {
  const { server, page } = await openBench(t);
  const off = await canvasPixels(page, 'radio', powerLight);
  await gaugeMouse(page, 'radio', ...power);
  const on = await canvasPixels(page, 'radio', powerLight);
  assert.ok(differingPixels(off, on) > 20, 'the radio was switched on');

  await server.stop();
  await waitUntil(async () => (await page.locator('#status').textContent()) !== 'live',
                  { message: 'the page saw its server go' });
  const again = await startServer({ extraArgs: ['--port', String(server.port)] });
  t.after(() => again.stop());
  await waitUntil(async () => (await page.locator('#status').textContent()) === 'live',
                  { timeoutMs: 15000, message: async () => `the page is "${await page.locator('#status').textContent()}"` });
  // The new server's radio is off: the page shows its frame, not the old one.
  await waitUntil(async () => differingPixels(off, await canvasPixels(page, 'radio', powerLight)) === 0,
                  { timeoutMs: 10000, message: 'the radio shows the new server\'s (off) frame' });
  // And it is driven: the power button lights the light again.
  await gaugeMouse(page, 'radio', ...power);
  assert.ok(differingPixels(off, await canvasPixels(page, 'radio', powerLight)) > 20, 'the new radio switched on');
});

test('a gauge started afresh from its button is as a new flight has it', async (t) => {
  const { page } = await openBench(t);
  const off = await canvasPixels(page, 'radio', powerLight);
  await gaugeMouse(page, 'radio', ...power);
  assert.ok(differingPixels(off, await canvasPixels(page, 'radio', powerLight)) > 20, 'the radio was switched on');
  await page.locator('button.restart[data-gauge="radio"]').click();
  await waitUntil(async () => differingPixels(off, await canvasPixels(page, 'radio', powerLight)) === 0,
                  { message: 'the radio started afresh is off' });
});

test('a scenario played after hand changes starts its gauge afresh and shows what it narrates', async (t) => {
  const { page } = await openBench(t);
  // Dial something by hand on the navigator first.
  for (let n = 0; n < 5; n += 1) await gaugeMouse(page, 'wayfix', 63, 17);
  await page.locator('#scenario').selectOption('wayfix');
  await page.locator('#scenario-speed').fill('100');
  const seq = Number(await page.locator('#gauge-wayfix').getAttribute('data-seq'));
  await page.locator('#scenario-play').click();
  await waitUntil(async () => (await page.locator('#log').textContent()).includes('scenario wayfix finished'),
                  { timeoutMs: 30000, message: 'the wayfix scenario finished' });
  const log = await page.locator('#log').textContent();
  assert.match(log, /scenario wayfix finished: [1-9][0-9]* checks passed, 0 failed/);
  await waitForCanvas(page, 'wayfix', 'data-seq', seq + 1, 5000, 'the navigator was drawn by the scenario');
  // The fields follow what the scenario set: the heading of its last step.
  await waitUntil(async () => Number(await page.locator('#heading').inputValue()) === 50,
                  { timeoutMs: 5000, message: async () => `the heading field reads ${await page.locator('#heading').inputValue()}` });
});

// The radio's CD track on the page follows the volume knob while it plays,
// and a page that comes (a reload) while it plays hears it again.
test('a playing CD track follows the volume knob and plays again after a reload', async (t) => {
  const { page } = await openBench(t);
  await page.locator('#disc-insert').click();
  await gaugeMouse(page, 'radio', ...power);
  const cd = page.locator('#sounds audio[data-kind="cd"]');
  await waitForSelector(page, '#sounds audio[data-kind="cd"]', 'attached', 'the CD track plays on the page');
  const before = await cd.first().evaluate((audio) => audio.volume);
  // Hold volume down for a second: the mixer's CD line goes down and the
  // page's <audio> with it, while the button is still held.
  await gaugeMouse(page, 'radio', 25, 101, { hold: true });
  await waitUntil(async () => (await cd.first().evaluate((audio) => audio.volume)) < before - 0.05,
                  { message: async () => `the CD track's volume is ${await cd.first().evaluate((audio) => audio.volume)}, was ${before}` });
  await gaugeRelease(page, 'radio');
  const turned = await cd.first().evaluate((audio) => audio.volume);

  await page.reload();
  await waitForSelector(page, '#sounds audio[data-kind="cd"]', 'attached', 'the CD track plays again after the reload');
  const again = await page.locator('#sounds audio[data-kind="cd"]').first().evaluate((audio) => audio.volume);
  assert.ok(Math.abs(again - turned) < 0.02, `after the reload the CD track's volume is ${again}, was ${turned}`);
});
