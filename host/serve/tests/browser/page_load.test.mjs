// The bench page loads, names the three gauges and draws a frame of each on
// a canvas of the gauge's own size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { openBench, gaugeIds, canvasPixels, canvasNumber, moduleDir } from './harness.mjs';

const settingsFiles = async () => (await readdir(moduleDir)).filter((name) => name.endsWith('.dat'));

test('the page shows a live frame of each gauge at scale 1', async (t) => {
  const settingsBefore = await settingsFiles();
  const { page, server } = await openBench(t);
  const listed = await (await fetch(new URL('/api/gauges', server.url))).json();
  assert.deepEqual(listed.gauges.map((gauge) => gauge.id), gaugeIds);
  for (const gauge of listed.gauges) {
    const canvas = page.locator(`#gauge-${gauge.id}`);
    const size = await canvas.evaluate((element) => ({ width: element.width, height: element.height }));
    assert.deepEqual(size, { width: gauge.width, height: gauge.height }, `#gauge-${gauge.id} canvas size`);
    const box = await canvas.boundingBox();
    assert.deepEqual({ width: box.width, height: box.height }, size, `#gauge-${gauge.id} CSS size`);
    assert.ok(await canvasNumber(page, gauge.id, 'data-seq') >= 1, `#gauge-${gauge.id} data-seq`);
    // A drawn frame is opaque: the gauges' backgrounds cover the whole canvas.
    const picture = await canvasPixels(page, gauge.id, { x: 0, y: 0, width: gauge.width, height: gauge.height });
    let opaque = 0;
    for (let i = 3; i < picture.data.length; i += 4) if (picture.data[i] === 255) opaque += 1;
    assert.ok(opaque > (gauge.width * gauge.height) / 2,
              `#gauge-${gauge.id} shows a picture (${opaque} opaque pixels of ${gauge.width * gauge.height})`);
  }
  // SIGTERM ends the server cleanly, and the radio kept its settings in its
  // own copy of the modules, not beside the build's.
  assert.equal((await server.stop()).code, 0, 'panel-host serve exit code after SIGTERM');
  assert.deepEqual(await settingsFiles(), settingsBefore, 'settings files beside the build\'s modules');
});

// The simulation variable fields are made from the server's table: one
// number field a table field, with its label, unit, step and value, before
// the map; what is typed in one reaches the server as that field.
test('the variable fields are the server\'s table of fields', async (t) => {
  const { page, server } = await openBench(t);
  const variables = async () => (await (await fetch(new URL('/api/variables', server.url))).json()).fields;
  const fields = await variables();
  assert.ok(fields.length > 0, 'the server lists variable fields');
  await page.locator('#map').waitFor({ state: 'visible' });
  const inputs = page.locator('#controls fieldset:first-of-type input[type=number]');
  assert.equal(await inputs.count(), fields.length, 'one number field a table field');
  for (const [index, field] of fields.entries()) {
    const input = inputs.nth(index);
    const shown = await input.evaluate((element) => ({
      id: element.id, value: element.value, step: element.step, min: element.min,
      label: element.parentElement.textContent.replace(/\s+/g, ' ').trim(),
    }));
    assert.deepEqual(shown, {
      id: field.name.replaceAll('_', '-'), value: String(field.value), step: String(field.step),
      min: field.minimum === null ? '' : String(field.minimum), label: `${field.label} ${field.unit}`,
    }, `the field ${field.name}`);
  }
  const sent = page.waitForResponse((response) => response.url().endsWith('/api/variables'));
  await page.locator('#latitude').fill('47.45');
  await page.locator('#latitude').press('Tab');
  assert.ok((await sent).ok(), 'the latitude typed is taken');
  const latitude = (await variables()).find((field) => field.name === 'latitude');
  assert.equal(latitude.value, 47.45);
  assert.ok(latitude.variables.length > 0 && latitude.variables.every((variable) => Number.isFinite(variable.value) && variable.value !== 0),
            'the latitude field set its variables');
});
