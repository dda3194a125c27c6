// The harness of the browser tests and the latency bench: starts
// `panel-host serve` on a free port, opens its page in Debian's Chromium
// (headless, through playwright-core), and gives waiting helpers that wait
// for a named condition with a timeout instead of sleeping, and pixel probes
// of the gauge canvases.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, writeFile, rm, cp, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../../../..');

// CTest names the build's panel-host and modules folder; by hand the default
// Linux build is used.
export const panelHost = process.env.PANEL_HOST ?? path.join(top, 'build/linux/bin/panel-host');
export const moduleDir = process.env.PANEL_MODULES ?? path.join(top, 'build/linux/modules');
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

const servingLine = /^serving on (http:\/\/127\.0\.0\.1:(\d+)\/)$/;

// Servers and browsers still running when the process ends (a test that
// threw before its cleanup) are ended here.
const running = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

// Starts `panel-host serve --port 0 -m MODULES [extra...]` and resolves once
// it printed its serving line. stop() ends it with SIGTERM (SIGKILL after
// 5 s) and resolves with its exit code.
export async function startServer({ extraArgs = [], timeoutMs = 20000 } = {}) {
  const args = ['serve', '--port', '0', '-m', moduleDir, ...extraArgs];
  const child = spawn(panelHost, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  let stdout = '';
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => { stderr += text; });
  child.stdout.setEncoding('utf8');
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => { running.delete(child); resolve({ code, signal }); });
  });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`panel-host serve printed no "serving on http://127.0.0.1:PORT/" line within ` +
                       `${timeoutMs} ms; stdout: ${JSON.stringify(stdout)} stderr: ${JSON.stringify(stderr)}`));
    }, timeoutMs);
    child.stdout.on('data', (text) => {
      stdout += text;
      for (const line of stdout.split('\n')) {
        const match = servingLine.exec(line.trimEnd());
        if (match) { clearTimeout(timer); resolve(match[1]); return; }
      }
    });
    child.on('error', (error) => { clearTimeout(timer); reject(error); });
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`panel-host serve ended (code ${code}, signal ${signal}) before serving; ` +
                       `stderr: ${JSON.stringify(stderr)}`));
    });
  });
  return {
    url,
    port: Number(new URL(url).port),
    output: () => ({ stdout, stderr }),
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return exited;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
  };
}

export async function launchBrowser() {
  // Chromium refuses to run as root with its sandbox on.
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath, headless: true, args });
}

// One server, one browser and a page on the bench, ended by t.after (a test
// context of node:test) whether the test passed or not.
export async function openBench(t, options = {}) {
  const server = await startServer(options);
  t.after(() => server.stop());
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await browser.newContext({ viewport: { width: 1400, height: 1200 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await waitForFrames(page);
  return { server, browser, context, page };
}

export const gaugeIds = ['wind', 'wayfix', 'radio'];

export async function waitForFrames(page, timeoutMs = 10000) {
  for (const gauge of gaugeIds) {
    await waitForCanvas(page, gauge, 'data-seq', 1, timeoutMs,
                        `the ${gauge} canvas got no frame`);
  }
}

// Waits until a polled condition holds, checking it every 50 ms, and fails
// with the message (or what a message function returns then) when it did
// not hold within the timeout.
export async function waitUntil(condition, { timeoutMs = 5000, message }) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const result = await condition();
    if (result) return result;
    if (Date.now() > deadline) {
      const text = typeof message === 'function' ? await message() : message;
      throw new Error(`${text} (within ${timeoutMs} ms)`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until the canvas of a gauge carries an attribute (data-seq or
// data-input) whose number is at least `least`.
export async function waitForCanvas(page, gauge, attribute, least, timeoutMs = 5000, message) {
  const selector = `#gauge-${gauge}`;
  try {
    await page.waitForFunction(({ selector, attribute, least }) => {
      const value = document.querySelector(selector)?.getAttribute(attribute);
      return value !== null && value !== undefined && value !== '' && Number(value) >= least;
    }, { selector, attribute, least }, { timeout: timeoutMs });
  } catch (error) {
    const now = await page.locator(selector).getAttribute(attribute).catch(() => 'no canvas');
    throw new Error(`${message ?? `${selector} ${attribute} did not reach ${least}`}: ` +
                    `${attribute} is ${JSON.stringify(now)} after ${timeoutMs} ms`);
  }
}

export async function canvasNumber(page, gauge, attribute) {
  const value = await page.locator(`#gauge-${gauge}`).getAttribute(attribute);
  return value === null ? -1 : Number(value);
}

export async function waitForSelector(page, selector, state, message, timeoutMs = 5000) {
  try {
    await page.locator(selector).first().waitFor({ state, timeout: timeoutMs });
  } catch (error) {
    throw new Error(`${message}: ${selector} was not ${state} within ${timeoutMs} ms`);
  }
}

// The page point of gauge pixel (x, y): the canvas is drawn at scale 1.
export async function gaugePoint(page, gauge, x, y) {
  const box = await page.locator(`#gauge-${gauge}`).boundingBox();
  if (!box) throw new Error(`#gauge-${gauge} is not laid out`);
  return { x: box.x + x + 0.5, y: box.y + y + 0.5 };
}

// Presses (and releases, unless hold) a mouse button on a gauge pixel and
// resolves with the input number the server gave the press, once the canvas
// has caught up with it (a frame that reflects it, or the server's input
// event when the press changed nothing). With drawn: false only the server's
// answers are awaited.
export async function gaugeMouse(page, gauge, x, y, { button = 'left', hold = false, drawn = true } = {}) {
  const point = await gaugePoint(page, gauge, x, y);
  await page.mouse.move(point.x, point.y);
  const pressed = page.waitForResponse((response) => isMouseResponse(response, 'down'));
  await page.mouse.down({ button });
  const input = await inputNumberOf(await pressed, 'down');
  let released;
  if (!hold) {
    released = page.waitForResponse((response) => isMouseResponse(response, 'up'));
    await page.mouse.up({ button });
    await inputNumberOf(await released, 'up');
  }
  if (drawn) {
    await waitForCanvas(page, gauge, 'data-input', input, 5000,
                        `the ${gauge} canvas shows no frame reflecting the press at (${x}, ${y}) (input ${input})`);
  }
  return input;
}

export async function gaugeRelease(page, gauge, button = 'left') {
  const released = page.waitForResponse((response) => isMouseResponse(response, 'up'));
  await page.mouse.up({ button });
  return inputNumberOf(await released, 'up');
}

function isMouseResponse(response, action) {
  if (!response.url().endsWith('/api/mouse') || response.request().method() !== 'POST') return false;
  try {
    return JSON.parse(response.request().postData() ?? '{}').action === action;
  } catch {
    return false;
  }
}

async function inputNumberOf(response, action) {
  const body = await response.json().catch(() => ({}));
  if (!response.ok() || typeof body.input !== 'number') {
    throw new Error(`POST /api/mouse (${action}) answered ${response.status()} ${JSON.stringify(body)}`);
  }
  return body.input;
}

// The RGBA pixels of a rectangle of a gauge canvas, read through an image
// bitmap so that whatever context the page draws with can be read.
export async function canvasPixels(page, gauge, { x, y, width, height }) {
  const base64 = await page.evaluate(async ({ selector, x, y, width, height }) => {
    const bitmap = await createImageBitmap(document.querySelector(selector), x, y, width, height);
    const copy = new OffscreenCanvas(width, height).getContext('2d');
    copy.drawImage(bitmap, 0, 0);
    const bytes = copy.getImageData(0, 0, width, height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, { selector: `#gauge-${gauge}`, x, y, width, height });
  return { width, height, data: new Uint8ClampedArray(Buffer.from(base64, 'base64')) };
}

// How many pixels of two pictures of the same rectangle differ.
export function differingPixels(before, after) {
  let count = 0;
  for (let i = 0; i < before.data.length; i += 4) {
    if (before.data[i] !== after.data[i] || before.data[i + 1] !== after.data[i + 1] ||
        before.data[i + 2] !== after.data[i + 2] || before.data[i + 3] !== after.data[i + 3]) count += 1;
  }
  return count;
}

// Waits until the rectangle of a gauge canvas differs from `before` in at
// least `least` pixels, and resolves with the new picture.
export async function waitForPictureChange(page, gauge, rect, before, message, { least = 1, timeoutMs = 5000 } = {}) {
  return waitUntil(async () => {
    const now = await canvasPixels(page, gauge, rect);
    return differingPixels(before, now) >= least ? now : null;
  }, { timeoutMs, message });
}

// A folder holding tone.wav: 0.5 s of a 440 Hz tone, 16-bit PCM mono at
// 22050 samples a second. remove() deletes the folder.
export async function makeWavFixture(name = 'tone.wav') {
  const folder = await mkdtemp(path.join(tmpdir(), 'bench-wav-'));
  await writeFile(path.join(folder, name), toneWav({ seconds: 0.5, rate: 22050, frequency: 440 }));
  return { folder, name, file: path.join(folder, name), remove: () => rm(folder, { recursive: true, force: true }) };
}

export function toneWav({ seconds, rate, frequency }) {
  const samples = Math.round(seconds * rate);
  const dataBytes = samples * 2;
  const wav = Buffer.alloc(44 + dataBytes);
  wav.write('RIFF', 0, 'ascii');
  wav.writeUInt32LE(36 + dataBytes, 4);
  wav.write('WAVE', 8, 'ascii');
  wav.write('fmt ', 12, 'ascii');
  wav.writeUInt32LE(16, 16);        // format chunk size
  wav.writeUInt16LE(1, 20);         // PCM
  wav.writeUInt16LE(1, 22);         // mono
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);  // bytes a second
  wav.writeUInt16LE(2, 32);         // block align
  wav.writeUInt16LE(16, 34);        // bits a sample
  wav.write('data', 36, 'ascii');
  wav.writeUInt32LE(dataBytes, 40);
  for (let i = 0; i < samples; i += 1) {
    wav.writeInt16LE(Math.round(12000 * Math.sin((2 * Math.PI * frequency * i) / rate)), 44 + i * 2);
  }
  return wav;
}

// What the command-line host prints for a script run against a private copy
// of a gauge module (so that the radio's settings file lands in the copy).
export async function runPanelHost(moduleName, commands) {
  const folder = await mkdtemp(path.join(tmpdir(), 'bench-cli-'));
  try {
    for (const entry of await readdir(moduleDir)) {
      if (entry === `${moduleName}.so` || entry === `${moduleName}.res`) {
        await cp(path.join(moduleDir, entry), path.join(folder, entry), { recursive: true });
      }
    }
    return await new Promise((resolve, reject) => {
      execFile(panelHost, ['-m', folder, '-e', commands], { timeout: 30000 }, (error, stdout, stderr) => {
        if (error) reject(new Error(`panel-host -e '${commands}' failed: ${error.message}\n${stdout}${stderr}`));
        else resolve(stdout);
      });
    });
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}
