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
//   output                      ok CONSOLE_LOG CONSOLE_ERRORS
//   text                        ok the page's visible text
//   close                       closes the page as the tab's close control would
//   quit
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { VIEWPORT, launchChromium } = require('./chromium');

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
  browser = await launchChromium(userDataDir);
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
  open, click, drag, key, capture, close, quit, text,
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
