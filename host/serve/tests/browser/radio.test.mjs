// The radio on the bench page: power, tooltips, cursors, a held volume
// button, a file assigned to an FM preset through the page's file chooser and
// the message box of a radio installed with no mixer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  openBench, gaugeMouse, gaugePoint, gaugeRelease, canvasPixels, canvasNumber, differingPixels,
  waitForCanvas, waitForSelector, waitUntil, makeWavFixture, runPanelHost,
} from './harness.mjs';

// Points on the face plate (gauge pixels) inside the buttons' rectangles.
const power = [443, 23];
const fmMode = [442, 82];
const volumeUp = [25, 67];
const volumeDown = [25, 101];
const preset = (n) => [[163, 123], [198, 123], [232, 123], [265, 123], [298, 123], [334, 123]][n - 1];
const display = [250, 30];
const powerLight = { x: 378, y: 59, width: 27, height: 13 };
// The knob with the whole sweep of its pointer about the pivot (83, 84).
const volumeKnob = { x: 50, y: 51, width: 67, height: 67 };

function redPixels(picture) {
  let count = 0;
  for (let i = 0; i < picture.data.length; i += 4) {
    const [r, g, b] = picture.data.subarray(i, i + 3);
    if (r > 150 && g < 100 && b < 100) count += 1;
  }
  return count;
}

test('clicking the power button lights the power light', async (t) => {
  const { page } = await openBench(t);
  const before = await canvasPixels(page, 'radio', powerLight);
  await gaugeMouse(page, 'radio', ...power);
  const after = await canvasPixels(page, 'radio', powerLight);
  assert.ok(differingPixels(before, after) > 20, 'the power light area changed');
  assert.ok(redPixels(after) > redPixels(before) + 10,
            `the power light is red (red pixels ${redPixels(before)} before, ${redPixels(after)} after)`);
});

// The page's tooltip and cursor against what the command-line host reports
// for the same clicks and point.
test('hovering shows the host\'s tooltip and cursor', async (t) => {
  const { page } = await openBench(t);
  const cases = [
    { clicks: [], point: power, cursor: 'pointer' },
    { clicks: [], point: volumeUp, cursor: 'n-resize' },
    { clicks: [], point: volumeDown, cursor: 's-resize' },
    { clicks: [fmMode], point: preset(2), cursor: 'pointer' },
    { clicks: [fmMode, power], point: power, cursor: 'pointer' },
    { clicks: [fmMode, power], point: display, cursor: 'default' },
  ];
  const done = [];
  for (const { clicks, point, cursor } of cases) {
    for (const click of clicks.slice(done.length)) {
      await gaugeMouse(page, 'radio', ...click);
      done.push(click);
    }
    assert.deepEqual(done, clicks, 'the cases follow one another');
    const script = ['load radio', 'start', ...clicks.map(([x, y]) => `click ${x} ${y}`), `tooltip ${point[0]} ${point[1]}`];
    const printed = (await runPanelHost('radio', script.join('; '))).trim().split('\n').pop();
    const match = /^tooltip \(\d+, \d+\): (?:"(.*)"|none)$/.exec(printed);
    assert.ok(match, `panel-host printed a tooltip line: ${printed}`);
    const expected = match[1] ?? null;

    const where = await gaugePoint(page, 'radio', ...point);
    await page.mouse.move(where.x, where.y);
    const label = `at (${point}) after clicks ${JSON.stringify(clicks)}`;
    if (expected === null) {
      await waitForSelector(page, '#tooltip', 'hidden', `no tooltip ${label}`);
    } else {
      await waitUntil(async () => page.locator('#tooltip').evaluate(
        (element, text) => !element.hidden && element.textContent === text, expected),
      { message: async () => `#tooltip reads ${JSON.stringify(expected)} ${label}; it reads ` +
                             JSON.stringify(await page.locator('#tooltip').textContent()) });
    }
    await waitUntil(async () => (await page.locator('#gauge-radio').evaluate(
      (element) => getComputedStyle(element).cursor)) === cursor,
    { message: `the radio canvas's cursor is ${cursor} ${label}` });
  }
});

test('holding volume up turns the volume pointer', async (t) => {
  const { page } = await openBench(t);
  // FM mode: the file volume, with no mixer involved.
  await gaugeMouse(page, 'radio', ...fmMode);
  await gaugeMouse(page, 'radio', ...power);
  const before = await canvasPixels(page, 'radio', volumeKnob);
  const seq = await canvasNumber(page, 'radio', 'data-seq');
  await gaugeMouse(page, 'radio', ...volumeUp, { hold: true });
  // About a second of panel updates while the button is held, each of which
  // repeats the click and moves the pointer.
  await waitForCanvas(page, 'radio', 'data-seq', seq + 8, 5000, 'the radio drew no new frames while volume up was held');
  const release = await gaugeRelease(page, 'radio');
  await waitForCanvas(page, 'radio', 'data-input', release, 5000, 'the radio shows no frame after the release');
  const after = await canvasPixels(page, 'radio', volumeKnob);
  assert.ok(differingPixels(before, after) > 20,
            `the volume pointer moved (${differingPixels(before, after)} pixels of the knob differ)`);
});

test('a WAV assigned to an FM preset through the file chooser plays', async (t) => {
  // A name outside ASCII: the radio keeps it in the ANSI code page, the page
  // shows it in UTF-8.
  const fixture = await makeWavFixture('tonalité.wav');
  t.after(() => fixture.remove());
  const { page } = await openBench(t);
  await gaugeMouse(page, 'radio', ...fmMode);
  await gaugeMouse(page, 'radio', ...power);
  // A right click on preset 1 opens the radio's open-file dialog.
  const where = await gaugePoint(page, 'radio', ...preset(1));
  await page.mouse.click(where.x, where.y, { button: 'right' });
  await waitUntil(() => page.locator('#file-chooser').evaluate((dialog) => dialog.open),
                  { message: 'the #file-chooser dialog opened after a right click on FM preset 1' });
  // The release of the right button, sent while the dialog is open, is taken.
  await waitForSelector(page, '#error', 'hidden', 'no error shown after the right click');
  assert.ok(!(await page.locator('#log').textContent()).includes('refused POST /api/mouse'),
            'no mouse request was refused');
  // Typed and listed at once, before or after the dialog's own first listing
  // comes back: what the person listed stays.
  const entry = page.locator(`#file-list li[data-name="${fixture.name}"]`);
  await page.locator('#file-folder').fill(fixture.folder);
  await page.locator('#file-browse').click();
  await waitUntil(async () => await entry.count() === 1 && await page.locator('#file-folder').inputValue() === fixture.folder,
                  { message: `the file chooser lists ${fixture.name} of ${fixture.folder}` });
  await entry.click();
  await page.locator('#file-ok').click();
  await waitUntil(() => page.locator('#file-chooser').evaluate((dialog) => !dialog.open),
                  { message: 'the #file-chooser dialog closed after OK' });

  const audio = page.locator('#sounds audio[data-kind="file"]');
  await waitForSelector(page, '#sounds audio[data-kind="file"]', 'attached', 'an <audio data-kind=file> was added to #sounds');
  // Playing with its time past the start: play() was called and took.
  await waitUntil(() => audio.first().evaluate((element) => !element.paused && element.currentTime > 0),
                  { message: 'the file sound plays (not paused, its time advancing)', timeoutMs: 8000 });
  assert.equal(await audio.first().getAttribute('data-gauge'), 'radio');
  // The preset's tooltip names the file.
  const presetPoint = await gaugePoint(page, 'radio', ...preset(1));
  await page.mouse.move(presetPoint.x, presetPoint.y);
  await waitUntil(async () => ((await page.locator('#tooltip').textContent()) ?? '').includes(fixture.name),
                  { message: async () => `#tooltip names ${fixture.name}; it reads ` +
                                         JSON.stringify(await page.locator('#tooltip').textContent()) });
  // Volume held down while the file plays: its <audio> gets quieter at once,
  // while the button is still held.
  const loud = await audio.first().evaluate((element) => element.volume);
  await gaugeMouse(page, 'radio', ...volumeDown, { hold: true });
  await waitUntil(async () => (await audio.first().evaluate((element) => element.volume)) < loud - 0.05,
                  { message: async () => `the file's volume is ${await audio.first().evaluate((element) => element.volume)}, was ${loud}` });
  await gaugeRelease(page, 'radio');
});

// With no mixer the radio, installed again as when the panel is reloaded,
// says so in a message box: the page shows it and its button answers it.
test('choosing no mixer shows the radio\'s message box, which its button closes', async (t) => {
  const { page } = await openBench(t);
  await page.locator('#mixer').selectOption('none');
  await waitUntil(() => page.locator('#message-box').evaluate((dialog) => dialog.open),
                  { message: 'the #message-box dialog opened after choosing no mixer' });
  assert.equal(await page.locator('#message-caption').textContent(), 'Volume Control Error');
  assert.equal(await page.locator('#message-text').textContent(), 'Unable to open Mixer Controls.');
  const buttons = page.locator('#message-box button[data-answer]');
  assert.deepEqual(await buttons.evaluateAll((all) => all.map((button) => button.dataset.answer)), ['ok']);
  await buttons.first().click();
  await waitUntil(() => page.locator('#message-box').evaluate((dialog) => !dialog.open),
                  { message: 'the #message-box dialog closed after its OK button' });
  await waitUntil(async () => (await page.locator('#log').textContent()).includes('the radio was re-installed'),
                  { message: 'the log says that the radio was re-installed' });
  await waitForSelector(page, '#error', 'hidden', 'no error shown after the message box');
});
