// Dialling the navigator's digits from the bench page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBench, gaugeMouse, canvasPixels, differingPixels } from './harness.mjs';

// Each digit's click area starts 5 pixels left of its 20 by 40 text field.
const digits = [
  { name: 'latitude degrees', click: [88, 17], field: { x: 83, y: 5, width: 20, height: 40 } },
  { name: 'longitude tenths of a minute', click: [203, 72], field: { x: 198, y: 55, width: 20, height: 40 } },
  { name: 'latitude hemisphere', click: [13, 17], field: { x: 8, y: 5, width: 20, height: 40 } },
];

test('a click on a navigator digit changes that digit only', async (t) => {
  const { page } = await openBench(t);
  for (const { name, click, field } of digits) {
    const before = await canvasPixels(page, 'wayfix', field);
    const others = digits.filter((digit) => digit.name !== name);
    const othersBefore = await Promise.all(others.map((digit) => canvasPixels(page, 'wayfix', digit.field)));
    await gaugeMouse(page, 'wayfix', ...click);
    const after = await canvasPixels(page, 'wayfix', field);
    assert.ok(differingPixels(before, after) > 10, `the ${name} digit changed`);
    for (const [i, digit] of others.entries()) {
      assert.equal(differingPixels(othersBefore[i], await canvasPixels(page, 'wayfix', digit.field)), 0,
                   `the ${digit.name} digit stayed when ${name} was dialled`);
    }
  }
});
