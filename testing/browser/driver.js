// Works the Kaprenia page in a browser engine for the tests' BrowserProgram
// (testing/browser_program.cpp): `node driver.js ENGINE`, ENGINE one of chromium, firefox, webkit
// (engines.js). One command a line on standard input, one answer a line on standard output.
// Input is real (the engine's pointer and key actions); pixels come from screenshots of the
// canvas, never from the program's memory. Answers are "ok" or "error", then fields, each base64
// so that any text fits on the line.
//
//   open PATH                   load file://PATH; with KAPRENIA_PAGE_CLOCK=SECONDS in the
//                               environment the page's clock starts at that second, and
//                               KAPRENIA_PAGE_PRELOAD=SCRIPT runs before the page's own scripts
//   state                       ok TITLE EXIT_STATUS(or "") STARTED(1/0)
//   click BUTTON X Y            BUTTON: left or right; X, Y in canvas pixels
//   clicks BUTTON X Y [X Y ...]  a click at each point in turn, as one input
//   drag BUTTON X1 Y1 X2 Y2     press at the first point, release at the second
//   key NAME                    X keysym names: g, Return, Escape, Up, Down, plus, minus, space,
//                               after modifiers: ctrl+q, alt+g, ctrl+shift+r
//   capture X Y W H             ok PNG LEFT TOP: a PNG that covers the area, and the canvas
//                               point of its top-left pixel
//   clickwatch BUTTON X Y COUNT AX AY AW AH MS
//                               watches the canvas's area AX AY AW AH from just before COUNT
//                               clicks at X Y for MS milliseconds: ok, then for the picture at
//                               the start and each change after it, its time in milliseconds
//                               and its pixels (RGBA, base64)
//   output                      ok CONSOLE_LOG CONSOLE_ERRORS
//   text                        ok the page's visible text
//   run SCRIPT                  ok RESULT: SCRIPT (base64) run in the page as an async
//                               function's body, what it returns as text
//   close                       closes the page as the tab's close control would
//   quit
'use strict';

const readline = require('readline');
const { launchEngine } = require('./engines');

const ENGINE = process.argv[2] || 'chromium';
const CANVAS_ID = 'kaprenia';
// X keysym names as the DOM's KeyboardEvent.key names them.
const KEY_NAMES = { Return: 'Enter', Escape: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown',
                    plus: '+', minus: '-', equal: '=', space: ' ', KP_Enter: 'NumpadEnter',
                    KP_Add: 'NumpadAdd', KP_Subtract: 'NumpadSubtract' };
const MODIFIERS = { ctrl: 'Control', alt: 'Alt', meta: 'Meta', shift: 'Shift' };

let engine = null;
let canvas = null;  // the canvas's top-left corner in the viewport
// Input is answered before it is delivered and sent on in order. Where the engine sends a click
// as one protocol command that its browser queues in order (concurrentClicks), a click goes out
// without waiting for the clicks before it, so that two clicks in a row reach the page as close
// together as a user's two fast clicks; other input waits for all before it. Every other command
// waits until all input is delivered, and reports input that failed.
let input = Promise.resolve();      // all input sent so far, delivered
let exclusive = Promise.resolve();  // the last input that must not overlap another
// Inputs answered but perhaps not yet delivered, at most: enough that the tests' next input is
// queued before the last is delivered, few enough that a command after a flood of input waits
// for these only, well inside its answer timeout, however slowly a loaded browser takes input.
const INPUT_AHEAD = 32;
const ahead = [];  // those inputs' deliveries, oldest first, failures left to `input` to report

// An empty field is "-", so that fields never run together.
const b64 = (text) => (String(text) === '' ? '-' : Buffer.from(String(text)).toString('base64'));

// The page's clock from a fixed second on: the program seeds its generator with it.
const clockFrom = (start) => `(() => {
  const realNow = Date.now.bind(Date);
  const offset = ${Number(start)} * 1000 - realNow();
  Date.now = () => realNow() + offset;
})();`;

async function open(file) {
  engine = await launchEngine(ENGINE);
  const clock = process.env.KAPRENIA_PAGE_CLOCK;
  const preload = process.env.KAPRENIA_PAGE_PRELOAD;
  await engine.open(file, [...(clock === undefined ? [] : [clockFrom(clock)]),
                           ...(preload === undefined ? [] : [preload])]);
  canvas = await engine.evaluate((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { x: r.left, y: r.top };
  }, CANVAS_ID);
  return [];
}

async function state() {
  if (!engine || engine.closed()) return ['', '', '0'];
  const s = await engine.evaluate(() => ({
    title: document.title,
    status: document.documentElement.dataset.exitStatus || '',
    started: typeof Module !== 'undefined' && !!Module.kapreniaPage,
  }));
  return [s.title, s.status, s.started ? '1' : '0'];
}

const at = (x, y) => [canvas.x + Number(x), canvas.y + Number(y)];
const button = (name) => (name === 'right' ? 'right' : 'left');

function send(action, overlaps) {
  const delivered = (overlaps ? exclusive : input).then(action);
  if (overlaps) {
    input = Promise.all([input, delivered]);
  } else {
    input = delivered;
    exclusive = delivered;
  }
  input.catch(() => {});  // reported by the next command that waits for it
  exclusive.catch(() => {});
  ahead.push(delivered.catch(() => {}));
  return [];
}

// Holds the answer to an input back while too many are undelivered.
async function inputRoom() {
  while (ahead.length > INPUT_AHEAD) await ahead.shift();
}

const click = (name, x, y) =>
  send(() => engine.click(at(x, y), button(name)), engine.concurrentClicks);
const clicks = (name, ...coordinates) => {
  const points = [];
  for (let i = 0; i + 1 < coordinates.length; i += 2) {
    points.push(at(coordinates[i], coordinates[i + 1]));
  }
  return send(() => engine.clicks(points, button(name)), false);
};
const drag = (name, x1, y1, x2, y2) =>
  send(() => engine.drag(at(x1, y1), at(x2, y2), button(name)), false);

function key(name) {
  const parts = name.split('+');
  const bare = parts.pop();
  const held = parts.map((modifier) => {
    if (!MODIFIERS[modifier]) throw new Error('no modifier ' + modifier);
    return MODIFIERS[modifier];
  });
  return send(() => engine.press(KEY_NAMES[bare] || bare, held), false);
}

// The function is made here and only its source goes to the page, as every evaluate's does: the
// page's security policy forbids making code from text there.
const AsyncFunction = Object.getPrototypeOf(async () => {}).constructor;  // await may be used

async function run(script) {
  const result = await engine.evaluate(new AsyncFunction(Buffer.from(script, 'base64').toString()));
  return [b64(String(result))];
}

async function capture(x, y, w, h) {
  const [left, top] = at(x, y);
  const shot = await engine.screenshot({ x: left, y: top, width: Number(w), height: Number(h) });
  return [shot.png, String(shot.left - canvas.x), String(shot.top - canvas.y)];  // PNG: base64
}

async function output() {
  const kept = await engine.console();
  return [b64(kept.log.join('')), b64(kept.errors.join(''))];
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function clickwatch(name, x, y, count, ax, ay, aw, ah, ms) {
  const started = Date.now();
  // In the page, between the program's own turns: the canvas as it is shown.
  await engine.evaluate((id, area) => {
    const context = document.getElementById(id).getContext('2d');
    const watch = { on: true, start: performance.now(), last: null, seen: [] };
    const look = () => {
      if (!watch.on) return;
      const pixels = context.getImageData(area[0], area[1], area[2], area[3]).data;
      const changed = watch.last === null || pixels.some((v, i) => v !== watch.last[i]);
      if (changed) {
        let binary = '';
        for (const v of pixels) binary += String.fromCharCode(v);
        watch.seen.push([Math.round(performance.now() - watch.start), btoa(binary)]);
        watch.last = pixels;
      }
      setTimeout(look, 0);
    };
    window.kapreniaWatch = watch;
    look();
  }, CANVAS_ID, [ax, ay, aw, ah].map(Number));
  send(() => engine.clicks(Array(Number(count)).fill(at(x, y)), button(name)), false);
  await input;
  await sleep(Math.max(0, Number(ms) - (Date.now() - started)));
  const seen = await engine.evaluate(() => {
    window.kapreniaWatch.on = false;
    return window.kapreniaWatch.seen;
  });
  return seen.flat().map(String);
}

async function text() {
  return [b64(await engine.evaluate(() => document.body.innerText))];
}

async function close() {
  if (engine) await engine.closePage();
  return [];
}

let ending = null;  // the driver's end, once begun
function quit() {
  if (!ending) {
    ending = (async () => {
      if (engine) await engine.quit();
      process.exit(0);
    })();
  }
  return ending;
}

const inputCommands = { click, clicks, drag, key };
const commands = {
  open, capture, clickwatch, output, close, quit, text, run,
  state: async () => (await state()).map(b64),
};

async function main() {
  const lines = readline.createInterface({ input: process.stdin });
  // No more commands: the browser is ended even while one is still awaited, so that a test that
  // gave up on the driver leaves no browser behind.
  lines.once('close', quit);
  for await (const line of lines) {
    const [name, ...args] = line.trim().split(/\s+/);
    let answer;
    try {
      if (inputCommands[name]) {
        answer = ['ok', ...inputCommands[name](...args)].join(' ');
        await inputRoom();
      } else {
        if (!commands[name]) throw new Error('unknown command ' + name);
        await input;
        ahead.length = 0;  // all delivered
        answer = ['ok', ...(await commands[name](...args))].join(' ');
      }
    } catch (error) {
      answer = 'error ' + b64(error.message);
    }
    process.stdout.write(answer + '\n');
  }
  await quit();
}

main();
