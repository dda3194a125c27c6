// The live bench's latency and frame rate, measured in Chromium:
//
//   node host/serve/tests/browser/latency-bench.mjs [--clicks N] [--seconds S] [--speed X]
//
// 1. Latency: N presses (default 50) of the radio's power button, each
//    timed in the page from the pointerdown event to the moment the radio
//    canvas's data-input reaches the input number the server gave that
//    press (the canvas then shows the frame that reflects it). Every press
//    toggles the power light, so every one changes the picture.
// 2. Frame rate: each scenario the page lists is played in turn from the
//    page's scenario player (the server plays one at a time) with all three
//    panels running, at speed X (default 1, real time), pressing play again
//    every second so that a scenario that ended starts over. For S seconds
//    (default 10) a scenario, the frames each canvas draws are counted
//    (data-seq changes), beside the frames the server numbered in that time
//    (the rise of data-seq). The server sends a frame
//    only when a picture changed, so a gauge at rest draws none.
// 3. Stop time: with the page still connected (its event stream and its
//    kept-alive connections open), the time from SIGTERM to the server's exit.
//
// PANEL_HOST and PANEL_MODULES name the build (default build/linux).
import { openBench, gaugeIds, gaugePoint, gaugeMouse, waitForCanvas } from './harness.mjs';

const options = { clicks: 50, seconds: 10, speed: 1 };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || !(Number(process.argv[i + 1]) > 0)) {
    console.error('usage: latency-bench.mjs [--clicks N] [--seconds S] [--speed X]');
    process.exit(2);
  }
  options[name] = Number(process.argv[i + 1]);
}

// node:test's context stands in for the cleanups here.
const cleanups = [];
const context = { after: (cleanup) => cleanups.push(cleanup) };

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

async function measureLatency(page) {
  // FM mode: the power button then drives no CD device.
  await gaugeMouse(page, 'radio', 442, 82, { drawn: false });
  await page.evaluate(() => {
    const canvas = document.querySelector('#gauge-radio');
    window.benchPresses = [];
    window.benchInputs = [];
    canvas.addEventListener('pointerdown', () => window.benchPresses.push(performance.now()), { capture: true });
    new MutationObserver(() => {
      window.benchInputs.push({ at: performance.now(), input: Number(canvas.getAttribute('data-input')) });
    }).observe(canvas, { attributes: true, attributeFilter: ['data-input'] });
  });
  const point = await gaugePoint(page, 'radio', 443, 23);
  await page.mouse.move(point.x, point.y);
  const inputs = [];
  for (let i = 0; i < options.clicks; i += 1) {
    const pressed = page.waitForResponse((response) => response.url().endsWith('/api/mouse') &&
                                          JSON.parse(response.request().postData()).action === 'down');
    await page.mouse.down();
    const { input } = await (await pressed).json();
    const released = page.waitForResponse((response) => response.url().endsWith('/api/mouse') &&
                                           JSON.parse(response.request().postData()).action === 'up');
    await page.mouse.up();
    await released;
    await waitForCanvas(page, 'radio', 'data-input', input, 5000, `press ${i + 1} was never drawn`);
    inputs.push(input);
    // A pause of random length, so that presses fall at every phase of
    // the panel's update cycle.
    await new Promise((resolve) => setTimeout(resolve, 20 + Math.random() * 80));
  }
  const { presses, drawn } = await page.evaluate(() => ({ presses: window.benchPresses, drawn: window.benchInputs }));
  const latencies = inputs.map((input, i) => drawn.find((entry) => entry.input >= input).at - presses[i]);
  return latencies.sort((a, b) => a - b);
}

// Frames each canvas draws in `seconds` and how far its data-seq rose. A
// modal window a scenario opens (the radio's file chooser or message box)
// holds its panel, so it is cancelled as soon as it shows, and counted.
function countFrames(page, seconds) {
  return page.evaluate(async ({ ids, seconds }) => {
    const result = { modals: 0 };
    const answerer = setInterval(() => {
      const chooser = document.querySelector('#file-chooser');
      const box = document.querySelector('#message-box');
      if (chooser.open && !chooser.dataset.benchAnswered) {
        chooser.dataset.benchAnswered = 'yes';
        document.querySelector('#file-cancel').click();
        result.modals += 1;
      } else if (!chooser.open) delete chooser.dataset.benchAnswered;
      if (box.open && !box.dataset.benchAnswered) {
        box.dataset.benchAnswered = 'yes';
        const buttons = [...box.querySelectorAll('button[data-answer]')];
        (buttons.find((button) => button.dataset.answer === 'cancel') ?? buttons[0])?.click();
        result.modals += 1;
      } else if (!box.open) delete box.dataset.benchAnswered;
    }, 20);
    const observers = ids.map((id) => {
      const canvas = document.querySelector(`#gauge-${id}`);
      const first = Number(canvas.getAttribute('data-seq'));
      result[id] = { drawn: 0, rise: 0 };
      const observer = new MutationObserver(() => {
        result[id].drawn += 1;
        result[id].rise = Number(canvas.getAttribute('data-seq')) - first;
      });
      observer.observe(canvas, { attributes: true, attributeFilter: ['data-seq'] });
      return observer;
    });
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    for (const observer of observers) observer.disconnect();
    clearInterval(answerer);
    return result;
  }, { ids: gaugeIds, seconds });
}

// Each scenario the page lists, played from the page's scenario player while
// all three panels run. Play is pressed again every second: a scenario that
// ended starts again, one still playing goes on, so the count covers play.
async function measureFrameRates(page) {
  const scenarios = await page.locator('#scenario option').evaluateAll((all) => all.map((option) => option.value));
  await page.locator('#scenario-speed').fill(String(options.speed));
  const rows = [];
  for (const name of scenarios) {
    await page.locator('#scenario').selectOption(name);
    const total = { modals: 0 };
    for (const id of gaugeIds) total[id] = { drawn: 0, rise: 0 };
    for (let second = 0; second < options.seconds; second += 1) {
      await page.locator('#scenario-play').click();
      const counts = await countFrames(page, 1);
      total.modals += counts.modals;
      for (const id of gaugeIds) {
        total[id].drawn += counts[id].drawn;
        total[id].rise += counts[id].rise;
      }
    }
    await page.locator('#scenario-pause').click();
    rows.push({ name, counts: total });
  }
  return rows;
}

function format(number, width = 8) {
  return number.toFixed(1).padStart(width);
}

try {
  const { server, page } = await openBench(context);
  const latencies = await measureLatency(page);
  const median = percentile(latencies, 0.5);
  const p95 = percentile(latencies, 0.95);
  console.log(`latency, mouse down to the drawn frame (radio power button, ${latencies.length} presses)`);
  console.log('  median    p95      min      max   (ms)');
  console.log(`${format(median)} ${format(p95)} ${format(latencies[0])} ${format(latencies.at(-1))}` +
              `   target under 50 ms: ${p95 < 50 ? 'met' : 'missed'} (p95)`);

  const rows = await measureFrameRates(page);
  console.log(`\nframes per second drawn by each canvas (data-seq rise per second in brackets), ` +
              `${options.seconds} s a scenario at speed ${options.speed}`);
  console.log(`  scenario ${gaugeIds.map((id) => id.padStart(15)).join('')}            all`);
  for (const { name, counts } of rows) {
    const cells = gaugeIds.map((id) => `${format(counts[id].drawn / options.seconds, 6)} (${format(counts[id].rise / options.seconds, 5)})`);
    const drawn = gaugeIds.reduce((sum, id) => sum + counts[id].drawn, 0);
    const rise = gaugeIds.reduce((sum, id) => sum + counts[id].rise, 0);
    console.log(`  ${name.padEnd(8)} ${cells.join(' ')} ${format(drawn / options.seconds, 6)} (${format(rise / options.seconds, 5)})` +
                (counts.modals ? `  ${counts.modals} modal window(s) cancelled` : ''));
  }

  const stopping = performance.now();
  const ended = await server.stop();
  const stopMs = performance.now() - stopping;
  console.log(`\nstop with the page connected: ${format(stopMs, 1)} ms (exit code ${ended.code})` +
              `   target under 200 ms: ${stopMs < 200 ? 'met' : 'missed'}`);
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
