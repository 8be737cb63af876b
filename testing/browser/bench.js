// Speed and memory of the page in each browser engine, for scripts/bench.sh: prints
// "name value" lines. A whole k=8 figure (the run panel shown to the control panel back, and
// the GO click to the control panel back) against a floor page in the same engine: the bare
// computation writing 500 rows into an ImageData and putting each row on a canvas, no yields.
// Of each, the time inside the putImageData of its rows after the first (the page's own share is
// the rest). Also the page's load to its first control panel, the idle loop's pass interval (the
// median gap between its wake-ups), and once, its size and the wasm heap at its peak. Times come
// from the page's own clock (performance.now) around the canvas's putImageData calls.
// Usage: node bench.js PAGE [RUNS] [ENGINE...]; engines: chromium (its lines start "web_"),
// firefox, webkit (in the X server of $DISPLAY).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { launchEngine, enginePrefix, ENGINE_NAMES } = require('./engines');
const view = require('./program_view');

const PAGE = path.resolve(process.argv[2]);
const RUNS = Number(process.argv[3] || 9);          // figures and floors, interleaved
const ENGINES = process.argv.length > 4 ? process.argv.slice(4) : ENGINE_NAMES;
const GO = view.middle(view.GO_REGION);  // where a user clicks GO, in canvas pixels
// A row of the panel's boxes, shown with every panel: the row just inside GO's outline.
const PANEL_ROW = view.insideCorner(view.GO_REGION).y;
const FIGURE_ROWS = view.FIGURE_ROWS;    // the figure's rows, the first drawn before the run panel
const SETTLE_MS = 300;              // after the start-up panel, before the first GO
const FIGURES_PER_LOAD = 3;         // engines compile a function fully only after a first slow call
const FIGURE_TIMEOUT_MS = 60000;    // for a figure to be done
const LOOK_AGAIN_MS = 10;           // between two looks at the page while waiting
const PASS_WATCH_MS = 3000;         // the idle loop's passes are timed over this long, once

// The floor: the same automaton as the program (8 colours, a cell a column of the window, a
// generation a row of the figure), each row written into an ImageData and put on a canvas of the
// program's size and kind (in memory).
const FLOOR_PAGE = `<!doctype html>
<canvas id="c" width="${view.WIDTH}" height="${view.HEIGHT}"></canvas><script>
window.floor = () => {
  const canvas = document.getElementById('c');
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const k = ${view.MAX_COLORS}, cells = ${view.WIDTH}, rows = ${FIGURE_ROWS};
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

// Records every putImageData of the page: when it began and ended, which rows it put. Runs
// before the page's own scripts.
const RECORD_PUTS = `(() => {
  window.puts = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...rest) {
    const begun = performance.now();
    put.call(this, image, x, y, ...rest);
    window.puts.push({ begun, ended: performance.now(), top: y, bottom: y + image.height });
  };
})();`;

// Records when the page's timers with a delay fire: an idle pass of the program is one such
// wake-up from its pause (a figure's yields to the page have no delay).
const RECORD_WAKES = `(() => {
  window.wakes = [];
  const setTimer = window.setTimeout;
  window.setTimeout = function (callback, delay, ...rest) {
    if (!(delay > 0)) return setTimer.call(this, callback, delay, ...rest);
    return setTimer.call(this, function (...args) {
      window.wakes.push(performance.now());
      return callback.apply(this, args);
    }, delay, ...rest);
  };
})();`;

// The time spent inside putImageData by the recorded puts given.
const putTime = (puts) => puts.reduce((sum, p) => sum + (p.ended - p.begun), 0);
const median = (values) => [...values].sort((p, q) => p - q)[Math.floor(values.length / 2)];
const onPanel = (p) => p.top <= PANEL_ROW && PANEL_ROW < p.bottom;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until fn(...args) holds in the page.
async function waitFor(engine, timeoutMs, fn, ...args) {
  const deadline = Date.now() + timeoutMs;
  while (!(await engine.evaluate(fn, ...args))) {
    if (Date.now() > deadline) throw new Error('timed out waiting for the page');
    await sleep(LOOK_AGAIN_MS);
  }
}

// One engine's figures: its lines, named with `prefix`.
async function measure(name, prefix, scratch) {
  const floorFile = path.join(scratch, 'floor.html');
  fs.writeFileSync(floorFile, FLOOR_PAGE);
  const loads = [];
  const runs = [];       // the figures after the first of a load
  const firstRuns = [];  // the first of each load, the WebAssembly not yet fully compiled
  const fromClick = [];
  const floors = [];      // the floors after the first of a load
  const firstFloors = [];
  const runPuts = [];     // the time in the row puts of the figures after the first of a load
  const floorPuts = [];   // and of the floors after the first
  let passGaps = [];
  let heap = 0;
  for (let i = 0; i < RUNS; ++i) {
    // Each load in a browser of its own: a browser that ran the page before keeps its
    // WebAssembly compiled, optimised code included, while any page still holds it, and a
    // later load's first figure then runs on that code or not, as the collector happened to go.
    const engine = await launchEngine(name);
    try {
      // The load time, then the figures from GO.
      await engine.open(PAGE, [RECORD_PUTS, RECORD_WAKES]);
      const panelShown = (row) => window.puts.some((p) => p.top <= row && row < p.bottom);
      await waitFor(engine, FIGURE_TIMEOUT_MS, panelShown, PANEL_ROW);
      loads.push(await engine.evaluate((row) => window.puts.find(
        (p) => p.top <= row && row < p.bottom).ended, PANEL_ROW));
      await sleep(SETTLE_MS);
      const box = await engine.evaluate(() => {
        const r = document.getElementById('kaprenia').getBoundingClientRect();
        return { x: r.left, y: r.top };
      });
      for (let figure = 0; figure < FIGURES_PER_LOAD; ++figure) {
        await engine.evaluate(() => {
          window.puts = [];
          window.released = 0;
          document.getElementById('kaprenia').addEventListener(
            'pointerup', () => { window.released = performance.now(); },
            { capture: true, once: true });
        });
        await engine.click([box.x + GO.x, box.y + GO.y], 'left');
        // The run panel, the figure's rows, then the control panel: the second put on the panel.
        await waitFor(engine, FIGURE_TIMEOUT_MS, (row) => window.puts.filter(
          (p) => p.top <= row && row < p.bottom).length >= 2, PANEL_ROW);
        const puts = await engine.evaluate(() => window.puts);
        const released = await engine.evaluate(() => window.released);
        const panels = puts.filter(onPanel);
        // Each of the figure's rows once between the two panels, or the puts are not the page's.
        const rows = puts.slice(puts.indexOf(panels[0]) + 1, puts.indexOf(panels[1]))
          .filter((p) => p.bottom <= FIGURE_ROWS);
        const distinct = new Set(rows.map((p) => p.top)).size;
        if (rows.length !== FIGURE_ROWS - 1 || distinct !== rows.length) {
          throw new Error(`${name}: ${rows.length} row puts between the panels, not each of the ` +
                          `figure's ${FIGURE_ROWS - 1} rows after its first once`);
        }
        (figure === 0 ? firstRuns : runs).push(panels[1].ended - panels[0].begun);
        if (figure > 0) runPuts.push(putTime(rows));
        fromClick.push(panels[1].ended - released);
        await sleep(SETTLE_MS);
      }
      if (i === 0) {
        await engine.evaluate(() => { window.wakes = []; });
        await sleep(PASS_WATCH_MS);
        const wakes = await engine.evaluate(() => window.wakes);
        passGaps = wakes.slice(1).map((time, k) => time - wakes[k]);
        if (passGaps.length === 0) throw new Error('the idle page never woke from a pause');
      }
      heap = await engine.evaluate(() => Module.HEAPU8.buffer.byteLength);
      // As many floors as figures in a load, the first kept apart: it runs before the engine
      // has compiled the floor fully, as a load's first figure does. Its puts go through the
      // same recorder as the page's, whose cost is then in both.
      await engine.open(floorFile, [RECORD_PUTS]);
      for (let floor = 0; floor < FIGURES_PER_LOAD; ++floor) {
        const [took, puts] = await engine.evaluate(() => {
          window.puts = [];
          return [window.floor(), window.puts];
        });
        (floor === 0 ? firstFloors : floors).push(took);
        if (floor > 0) floorPuts.push(putTime(puts.filter((p) => p.top > 0)));
      }
    } finally {
      await engine.quit();
    }
  }
  return {
    [`${prefix}_floor_ms`]: median(floors),
    [`${prefix}_first_floor_ms`]: median(firstFloors),
    [`${prefix}_figure_k8_ms`]: median(runs),
    [`${prefix}_first_figure_k8_ms`]: median(firstRuns),
    [`${prefix}_figure_row_puts_ms`]: median(runPuts),
    [`${prefix}_floor_row_puts_ms`]: median(floorPuts),
    [`${prefix}_click_to_panel_k8_ms`]: median(fromClick),
    [`${prefix}_load_to_panel_ms`]: median(loads),
    [`${prefix}_pass_interval_ms`]: median(passGaps),
    [`${prefix}_wasm_heap_bytes`]: heap,
  };
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kaprenia-bench-'));
  const page = fs.readFileSync(PAGE);
  let lines = {
    web_page_bytes: page.length,
    web_page_gzip_bytes: zlib.gzipSync(page, { level: 9 }).length,
  };
  try {
    for (const name of ENGINES) {
      lines = { ...lines, ...(await measure(name, enginePrefix(name), scratch)) };
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  for (const [name, value] of Object.entries(lines)) {
    console.log(name, typeof value === 'number' && !Number.isInteger(value) ? value.toFixed(2) : value);
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
