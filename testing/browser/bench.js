// Speed and memory of the page in one headless Chromium, for scripts/bench.sh: prints
// "name value" lines. A whole k=8 figure (the run panel shown to the control panel back, and
// the GO click to the control panel back) against a floor page in the same browser: the bare
// computation writing 500 rows into an ImageData and putting each row on a canvas, no yields.
// Also the page's load to its first control panel, the idle loop's pass interval (the median gap
// between its wake-ups), its size and the wasm heap at its peak.
// Times come from the page's own clock (performance.now) around the canvas's putImageData calls.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const PAGE = path.resolve(process.argv[2]);
const RUNS = Number(process.argv[3] || 9);          // figures and floors, interleaved
const CHROMIUM = process.env.KAPRENIA_CHROMIUM || '/usr/bin/chromium';
const VIEWPORT = { width: 1280, height: 900, deviceScaleFactor: 1 };
const GO = { x: 35, y: 525 };       // where a user clicks GO, in canvas pixels
const PANEL_ROW = 511;              // a row of the panel's boxes: shown with every panel
const SETTLE_MS = 300;              // after the start-up panel, before the first GO
const FIGURES_PER_LOAD = 3;         // V8 compiles a function fully only after a first slow call
const PASS_WATCH_MS = 3000;         // the idle loop's passes are timed over this long

// The floor: the same automaton as the program (8 colours, 1003 cells, 500 generations), each
// row written into an ImageData and put on a canvas of the program's size.
const FLOOR_PAGE = `<!doctype html><canvas id="c" width="1003" height="700"></canvas><script>
window.floor = () => {
  const context = document.getElementById('c').getContext('2d', { alpha: false });
  const k = 8, cells = 1003, rows = 500;
  const palette = [0xff000000, 0xffffffff, 0xff0000ff, 0xffff0000, 0xff00ff00, 0xffffff00,
                   0xff00ffff, 0xffff00ff];
  const start = performance.now();
  let a = new Int32Array(cells), b = new Int32Array(cells).fill(1);
  for (let i = 0; i < cells; ++i) a[i] = Math.floor(Math.random() * k);
  const formula = Array.from({ length: 3 * k - 2 }, () => Math.floor(Math.random() * k));
  const image = context.createImageData(cells, 1);
  const pixels = new Uint32Array(image.data.buffer);
  for (let g = 0; g < rows; ++g) {
    for (let x = 1; x <= cells - 2; ++x) {
      b[x] = formula[a[x - 1] + a[x] + a[x + 1]];
      pixels[x - 1] = palette[a[x]];
    }
    context.putImageData(image, 0, g);
    [a, b] = [b, a];
  }
  return performance.now() - start;
};
</script>`;

// Records every putImageData of the page: when it began and ended, which rows it put.
function recordPuts() {
  window.puts = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...rest) {
    const begun = performance.now();
    put.call(this, image, x, y, ...rest);
    window.puts.push({ begun, ended: performance.now(), top: y, bottom: y + image.height });
  };
}

// Records when the page's timers with a delay fire: an idle pass of the program is one such
// wake-up from its pause (a figure's yields to the page have no delay).
function recordWakes() {
  window.wakes = [];
  const setTimer = window.setTimeout;
  window.setTimeout = function (callback, delay, ...rest) {
    if (!(delay > 0)) return setTimer.call(this, callback, delay, ...rest);
    return setTimer.call(this, function (...args) {
      window.wakes.push(performance.now());
      return callback.apply(this, args);
    }, delay, ...rest);
  };
}

const median = (values) => [...values].sort((p, q) => p - q)[Math.floor(values.length / 2)];
const onPanel = (p) => p.top <= PANEL_ROW && PANEL_ROW < p.bottom;

async function main() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kaprenia-bench-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-gpu'],
  });
  const floorFile = path.join(userDataDir, 'floor.html');
  fs.writeFileSync(floorFile, FLOOR_PAGE);

  const floorPage = await browser.newPage();
  await floorPage.goto('file://' + floorFile);
  const program = await browser.newPage();
  await program.setViewport(VIEWPORT);
  await program.evaluateOnNewDocument(recordPuts);
  await program.evaluateOnNewDocument(recordWakes);
  const loads = [];
  const runs = [];       // the figures after the first of a load
  const firstRuns = [];  // the first of each load, the WebAssembly not yet fully compiled
  const fromClick = [];
  const floors = [];
  for (let i = 0; i < RUNS; ++i) {
    // A fresh load each time: the load time, then one figure from GO.
    await program.goto('file://' + PAGE, { waitUntil: 'load' });
    await program.waitForFunction((row) => window.puts.some((p) => p.top <= row && row < p.bottom),
                                  {}, PANEL_ROW);
    loads.push(await program.evaluate((row) => window.puts.find(
      (p) => p.top <= row && row < p.bottom).ended, PANEL_ROW));
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    const box = await program.$eval('#kaprenia', (c) => c.getBoundingClientRect().toJSON());
    for (let figure = 0; figure < FIGURES_PER_LOAD; ++figure) {
      await program.evaluate(() => {
        window.puts = [];
        window.released = 0;
        document.getElementById('kaprenia').addEventListener(
          'pointerup', () => { window.released = performance.now(); },
          { capture: true, once: true });
      });
      await program.mouse.click(box.x + GO.x, box.y + GO.y);
      // The run panel, the figure's rows, then the control panel: the second put on the panel.
      await program.waitForFunction((row) => window.puts.filter(
        (p) => p.top <= row && row < p.bottom).length >= 2, { timeout: 60000 }, PANEL_ROW);
      const puts = await program.evaluate(() => window.puts);
      const released = await program.evaluate(() => window.released);
      const panels = puts.filter(onPanel);
      (figure === 0 ? firstRuns : runs).push(panels[1].ended - panels[0].begun);
      fromClick.push(panels[1].ended - released);
      await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    }
    floors.push(await floorPage.evaluate(() => window.floor()));
  }
  await program.evaluate(() => { window.wakes = []; });
  await new Promise((resolve) => setTimeout(resolve, PASS_WATCH_MS));
  const wakes = await program.evaluate(() => window.wakes);
  const passGaps = wakes.slice(1).map((time, i) => time - wakes[i]);
  if (passGaps.length === 0) throw new Error('the idle page never woke from a pause');
  const heap = await program.evaluate(() => Module.HEAPU8.buffer.byteLength);
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });

  const page = fs.readFileSync(PAGE);
  const lines = {
    web_floor_ms: median(floors),
    web_figure_k8_ms: median(runs),
    web_first_figure_k8_ms: median(firstRuns),
    web_click_to_panel_k8_ms: median(fromClick),
    web_load_to_panel_ms: median(loads),
    web_pass_interval_ms: median(passGaps),
    web_page_bytes: page.length,
    web_page_gzip_bytes: zlib.gzipSync(page, { level: 9 }).length,
    web_wasm_heap_bytes: heap,
  };
  for (const [name, value] of Object.entries(lines)) {
    console.log(name, typeof value === 'number' && !Number.isInteger(value) ? value.toFixed(2) : value);
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
