// Works the Kaprenia page in Debian's headless Chromium for the tests' BrowserProgram
// (testing/browser_program.cpp): one command a line on standard input, one answer a line on
// standard output. Input is real (page.mouse, page.keyboard); pixels come from screenshots of
// the canvas, never from the program's memory. Answers are "ok" or "error", then fields, each
// base64 so that any text fits on the line.
//
//   open PATH                   load file://PATH; with KAPRENIA_PAGE_CLOCK=SECONDS in the
//                               environment the page's clock starts at that second
//   state                       ok TITLE EXIT_STATUS(or "") STARTED(1/0)
//   click BUTTON X Y            BUTTON: left or right; X, Y in canvas pixels
//   drag BUTTON X1 Y1 X2 Y2     press at the first point, release at the second
//   key NAME                    X keysym names: g, Return, Escape, Up, Down, plus, minus, ctrl+q
//   capture X Y W H             ok PNG
//   clickwatch BUTTON X Y COUNT AX AY AW AH MS
//                               watches the canvas's area AX AY AW AH from just before COUNT
//                               clicks at X Y for MS milliseconds: ok, then for the picture at
//                               the start and each change after it, its time in milliseconds
//                               and its pixels (RGBA, base64)
//   output                      ok CONSOLE_LOG CONSOLE_ERRORS
//   text                        ok the page's visible text
//   close                       closes the page as the tab's close control would
//   quit
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.KAPRENIA_CHROMIUM || '/usr/bin/chromium';
const VIEWPORT = { width: 1280, height: 900, deviceScaleFactor: 1 };  // the page fits it
const CANVAS_ID = 'kaprenia';
const KEY_NAMES = { Return: 'Enter', Escape: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown',
                    plus: '+', minus: '-', equal: '=', space: ' ', KP_Enter: 'NumpadEnter',
                    KP_Add: 'NumpadAdd', KP_Subtract: 'NumpadSubtract' };

let browser = null;
let page = null;
let canvas = null;  // the canvas's top-left corner in the viewport
let userDataDir = null;
const consoleLog = [];
const consoleErrors = [];

// An empty field is "-", so that fields never run together.
const b64 = (text) => (String(text) === '' ? '-' : Buffer.from(String(text)).toString('base64'));

async function open(file) {
  const clock = process.env.KAPRENIA_PAGE_CLOCK;
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kaprenia-chromium-'));
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-gpu'],
  });
  page = await browser.newPage();
  await page.setViewport(VIEWPORT);
  page.on('console', (message) => {
    const kind = message.type();
    (kind === 'error' || kind === 'warn' || kind === 'warning' ? consoleErrors : consoleLog)
      .push(message.text() + '\n');
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error) + '\n'));
  if (clock !== undefined) {
    // The page's clock from a fixed second on: the program seeds its generator with it.
    await page.evaluateOnNewDocument((start) => {
      const realNow = Date.now.bind(Date);
      const offset = start * 1000 - realNow();
      Date.now = () => realNow() + offset;
    }, Number(clock));
  }
  await page.goto('file://' + path.resolve(file), { waitUntil: 'load' });
  const box = await page.$eval('#' + CANVAS_ID, (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top };
  });
  canvas = box;
  return [];
}

async function state() {
  if (!page || page.isClosed()) return ['', '', '0'];
  const s = await page.evaluate(() => ({
    title: document.title,
    status: document.documentElement.dataset.exitStatus || '',
    started: typeof Module !== 'undefined' && !!Module.kapreniaPage,
  }));
  return [s.title, s.status, s.started ? '1' : '0'];
}

const button = (name) => (name === 'right' ? 'right' : 'left');
const at = (x, y) => [canvas.x + Number(x), canvas.y + Number(y)];

async function click(name, x, y) {
  await page.mouse.move(...at(x, y));
  await page.mouse.down({ button: button(name) });
  await page.mouse.up({ button: button(name) });
  return [];
}

async function drag(name, x1, y1, x2, y2) {
  await page.mouse.move(...at(x1, y1));
  await page.mouse.down({ button: button(name) });
  await page.mouse.move(...at(x2, y2));
  await page.mouse.up({ button: button(name) });
  return [];
}

async function key(name) {
  const control = name.startsWith('ctrl+');
  const bare = control ? name.slice('ctrl+'.length) : name;
  const key = KEY_NAMES[bare] || bare;
  if (control) await page.keyboard.down('Control');
  await page.keyboard.press(key);
  if (control) await page.keyboard.up('Control');
  return [];
}

async function capture(x, y, w, h) {
  const [left, top] = at(x, y);
  const png = await page.screenshot({
    clip: { x: left, y: top, width: Number(w), height: Number(h) },
    encoding: 'base64',
    captureBeyondViewport: false,
  });
  return [png];  // already base64
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function clickwatch(name, x, y, count, ax, ay, aw, ah, ms) {
  const started = Date.now();
  // In the page, between the program's own turns: the canvas as it is shown.
  await page.evaluate((id, area) => {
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
  // All the clicks' events sent at once, as fast as the browser takes input: in order, each
  // answered after the browser has taken it.
  const input = await page.target().createCDPSession();
  const [left, top] = at(x, y);
  const event = (type) => input.send('Input.dispatchMouseEvent', {
    type, x: left, y: top, button: button(name), clickCount: 1,
  });
  await input.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: left, y: top });
  const sent = [];
  for (let i = 0; i < Number(count); ++i) sent.push(event('mousePressed'), event('mouseReleased'));
  await Promise.all(sent);
  await input.detach();
  await sleep(Math.max(0, Number(ms) - (Date.now() - started)));
  const seen = await page.evaluate(() => {
    window.kapreniaWatch.on = false;
    return window.kapreniaWatch.seen;
  });
  return seen.flat().map(String);
}

async function text() {
  return [b64(await page.evaluate(() => document.body.innerText))];
}

async function close() {
  if (page && !page.isClosed()) await page.close();
  return [];
}

async function quit() {
  if (browser) await browser.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
  process.exit(0);
}

const commands = {
  open, click, drag, key, capture, clickwatch, close, quit, text,
  state: async () => (await state()).map(b64),
  output: async () => [b64(consoleLog.join('')), b64(consoleErrors.join(''))],
};

async function main() {
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const [name, ...args] = line.trim().split(/\s+/);
    let answer;
    try {
      if (!commands[name]) throw new Error('unknown command ' + name);
      answer = ['ok', ...(await commands[name](...args))].join(' ');
    } catch (error) {
      answer = 'error ' + b64(error.message);
    }
    process.stdout.write(answer + '\n');
  }
  await quit();
}

main();
