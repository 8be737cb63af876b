// One way to work a page in each of three browser engines, for the tests' driver (driver.js) and
// the benchmark (bench.js): Chromium and Firefox through puppeteer-core (Chrome's DevTools
// protocol and WebDriver BiDi), WebKitGTK through its WebKitWebDriver (W3C WebDriver, our own
// small client). Input is real (the protocols' pointer and key actions); pixels come from
// screenshots, never from the page's memory.
//
// launchEngine(name) gives an engine with:
//   open(file, preloads)   load file://FILE; each preload (a script's source) runs before the
//                          page's own, in this load only
//   evaluate(fn, ...args)  fn's result in the page (JSON values)
//   click(at, button)      press and release at `at` ([x, y] in viewport pixels), button "left"
//                          or "right"
//   clicks(points, button) a click at each of `points` in turn, sent as quickly as the engine
//                          takes input
//   drag(from, to, button) press at `from`, move to `to` and release there
//   press(key, held)       a key by the DOM's KeyboardEvent.key name ("Enter", "a") or "F1",
//                          "NumpadEnter", "NumpadAdd", "NumpadSubtract"; with the modifiers
//                          `held` ("Control", "Alt", "Meta", "Shift") held
//   screenshot(clip)       { png (base64), left, top }: a PNG covering the clip, and the viewport
//                          point of its top-left pixel
//   console()              { log, errors }: the page's console lines so far
//   closePage(), closed(), quit()
//   concurrentClicks       whether a click may be sent before the input before it is delivered:
//                          it is one protocol command, which the browser queues in order
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { endGroupOnExit } = require('./process_group');
const { WebDriverSession } = require('./webdriver');

// A file of this folder, one setting a line, less its comments.
const settings = (file) => fs.readFileSync(path.join(__dirname, file), 'utf8').split('\n')
  .filter((line) => line !== '' && !line.startsWith('#'));
// Where each engine is (browsers: where Debian puts it, unless the environment names another).
const BROWSERS = Object.fromEntries(settings('browsers')
  .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
const where = (name) => process.env[name] || BROWSERS[name];
const CHROMIUM = where('KAPRENIA_CHROMIUM');
const FIREFOX = where('KAPRENIA_FIREFOX');
const WEBKIT_DRIVER = where('KAPRENIA_WEBKIT_DRIVER');
const WEBKIT_BROWSER = where('KAPRENIA_WEBKIT_BROWSER');

// The page fits it; its device pixel ratio is KAPRENIA_DEVICE_SCALE's (the tests' scaled mode:
// screenshots then come in device pixels), else 1. WebKit's window keeps its own.
const VIEWPORT = { width: 1280, height: 900,
                   deviceScaleFactor: Number(process.env.KAPRENIA_DEVICE_SCALE) || 1 };
// Chromium's arguments, written once for every check that starts it (chromium_args).
const CHROMIUM_ARGS = settings('chromium_args');

// Firefox's viewport through BiDi's browsingContext.setViewport alone: puppeteer's setViewport
// also sends emulation.setScreenOrientationOverride, which Firefox ESR 140 does not know. The page
// is asked whether it got the size, so that a browser that took the command but not the size
// fails here, not in the pixels.
async function setFirefoxViewport(page) {
  await page.mainFrame().browsingContext.setViewport({
    viewport: { width: VIEWPORT.width, height: VIEWPORT.height },
    devicePixelRatio: VIEWPORT.deviceScaleFactor,
  });
  const got = await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]);
  const wanted = [VIEWPORT.width, VIEWPORT.height, VIEWPORT.deviceScaleFactor];
  if (got.some((value, i) => value !== wanted[i])) {
    throw new Error(`Firefox's viewport is ${got.join(' x ')}, not ${wanted.join(' x ')}`);
  }
}

const isError = (kind) => kind === 'error' || kind === 'warn' || kind === 'warning';

// Chromium and Firefox: puppeteer-core's Page over either protocol.
async function launchPuppeteer(name) {
  const puppeteer = require('puppeteer-core');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `kaprenia-${name}-`));
  const browser = await puppeteer.launch(name === 'firefox'
    ? { browser: 'firefox', executablePath: FIREFOX, headless: true, userDataDir: scratch }
    : { executablePath: CHROMIUM, headless: true, userDataDir: scratch, args: CHROMIUM_ARGS });
  const endBrowser = endGroupOnExit(browser.process().pid);  // puppeteer's group of its own
  const log = [];
  const errors = [];
  let page = null;
  let preloaded = [];  // the scripts registered for the last load, gone before the next
  return {
    async open(file, preloads = []) {
      if (!page) {
        [page] = await browser.pages();  // the tab the browser opened with
        await (name === 'firefox' ? setFirefoxViewport(page) : page.setViewport(VIEWPORT));
        page.on('console', (message) => {
          (isError(message.type()) ? errors : log).push(message.text() + '\n');
        });
        page.on('pageerror', (error) => errors.push(String(error) + '\n'));
      }
      // A script registered stays for every later load of the tab: each preload would run
      // once more each load (and wrap what it wraps again), and the next page would get them.
      for (const { identifier } of preloaded) {
        await page.removeScriptToEvaluateOnNewDocument(identifier);
      }
      preloaded = [];
      for (const source of preloads) preloaded.push(await page.evaluateOnNewDocument(source));
      await page.goto('file://' + path.resolve(file), { waitUntil: 'load' });
    },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    concurrentClicks: name === 'firefox',  // BiDi: one input.performActions a click
    // One action sequence for the whole click where the protocol has them (BiDi): a click
    // reaches the page as soon as in Chromium.
    click: ([x, y], button) => page.mouse.click(x, y, { button }),
    async clicks(points, button) {
      for (const [x, y] of points) await page.mouse.click(x, y, { button });
    },
    async drag(from, to, button) {
      await page.mouse.move(...from);
      await page.mouse.down({ button });
      await page.mouse.move(...to);
      await page.mouse.up({ button });
    },
    async press(key, held = []) {
      // BiDi takes WebDriver's key values; puppeteer knows no name for some of them.
      const value = name === 'firefox' ? WEBDRIVER_KEYS[key] || key : key;
      for (const modifier of held) await page.keyboard.down(modifier);
      await page.keyboard.press(value);
      for (const modifier of [...held].reverse()) await page.keyboard.up(modifier);
    },
    async screenshot(clip) {
      const png = await page.screenshot({ clip, encoding: 'base64', captureBeyondViewport: false });
      return { png, left: clip.x, top: clip.y };
    },
    console: () => ({ log, errors }),
    async closePage() { if (page && !page.isClosed()) await page.close(); },
    closed: () => !page || page.isClosed(),
    // The profile is thrown away: the browser's processes are ended at once, without the
    // orderly close that takes Firefox a second and more.
    async quit() {
      const browserProcess = browser.process();
      const ended = browserProcess.exitCode !== null ? Promise.resolve()
        : new Promise((resolve) => browserProcess.once('exit', resolve));
      endBrowser();
      await ended;
      fs.rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// WebDriver's key values for keys that are not characters (the standard's table of them).
const WEBDRIVER_KEYS = {
  Escape: '\uE00C', Enter: '\uE006', NumpadEnter: '\uE007', Control: '\uE009', Shift: '\uE008',
  Alt: '\uE00A', Meta: '\uE03D',
  ArrowUp: '\uE013', ArrowDown: '\uE015', ArrowLeft: '\uE012', ArrowRight: '\uE014',
  NumpadAdd: '\uE025', NumpadSubtract: '\uE027', F1: '\uE031',
};
const WEBDRIVER_BUTTONS = { left: 0, right: 2 };

// What the page says on its console, kept by the page itself: WebDriver's classic protocol has
// no console to listen to. Run before the page's own scripts (see open below).
const CONSOLE_RECORDER = `(() => {
  const kept = window.__kapreniaConsole = { log: [], errors: [] };
  for (const kind of ['log', 'info', 'debug', 'warn', 'error']) {
    const original = console[kind].bind(console);
    const into = kind === 'warn' || kind === 'error' ? kept.errors : kept.log;
    console[kind] = (...args) => { into.push(args.map(String).join(' ') + '\\n'); original(...args); };
  }
  window.addEventListener('error', (e) => kept.errors.push(String(e.error || e.message) + '\\n'));
})();`;

// WebKitGTK: MiniBrowser in automation mode, in the X server of $DISPLAY. The classic protocol
// has no script that runs before a page's own, so a page with preloads (and the console
// recorder, always) is loaded from a copy with them early in its head: the page's own bytes are
// otherwise unchanged, from the same kind of file:// URL.
async function launchWebKit() {
  const session = new WebDriverSession(WEBKIT_DRIVER, {
    'webkitgtk:browserOptions': { binary: WEBKIT_BROWSER, args: ['--automation'] },
  }, process.env);
  await session.start();
  await session.command('POST', '/window/rect', { width: VIEWPORT.width, height: VIEWPORT.height });
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kaprenia-webkit-'));
  let open = false;
  // A failure names the script: the driver's message alone does not say which one failed.
  const evaluate = (fn, ...args) => session.command('POST', '/execute/sync', {
    script: `return (${fn}).apply(null, arguments);`, args,
  }).catch((error) => { throw new Error(`${error.message}, in: ${String(fn).slice(0, 120)}`); });
  const move = ([x, y]) => ({ type: 'pointerMove', origin: 'viewport', duration: 0,
                              x: Math.round(x), y: Math.round(y) });
  const pointer = (actions) => session.command('POST', '/actions', { actions: [{
    type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  const down = (button) => ({ type: 'pointerDown', button: WEBDRIVER_BUTTONS[button] });
  const up = (button) => ({ type: 'pointerUp', button: WEBDRIVER_BUTTONS[button] });
  const key = (type, value) => ({ type, value: WEBDRIVER_KEYS[value] || value });
  return {
    async open(file, preloads = []) {
      const page = path.resolve(file);
      const copy = path.join(scratch, path.basename(page));
      const scripts = [CONSOLE_RECORDER, ...preloads]
        .map((source) => `<script>${source}</script>\n`).join('');
      const html = fs.readFileSync(page, 'latin1');  // bytes kept as they are
      // After the charset, which must come early, and before any security policy, which would
      // refuse scripts that are not the page's own.
      const tag = [/<meta charset[^>]*>/i, /<head[^>]*>/i].map((re) => html.search(re))
        .find((found) => found >= 0);
      const at = tag === undefined ? 0 : html.indexOf('>', tag) + 1;
      fs.writeFileSync(copy, html.slice(0, at) + scripts + html.slice(at), 'latin1');
      await session.command('POST', '/url', { url: 'file://' + copy });
      open = true;
    },
    evaluate,
    concurrentClicks: false,  // one command at a time to WebKitWebDriver
    click: (at, button) => pointer([move(at), down(button), up(button)]),
    // One command for all: one WebDriver round trip a click would outlast a pass.
    // A pointer move costs WebKit a frame, a press or a release well under a millisecond: the
    // pointer moves only to a point it is not at already.
    clicks: (points, button) => pointer(points.map((at, i) => [
      ...(i > 0 && at[0] === points[i - 1][0] && at[1] === points[i - 1][1] ? [] : [move(at)]),
      down(button), up(button)]).flat()),
    drag: (from, to, button) => pointer([move(from), down(button), move(to), up(button)]),
    press(pressed, held = []) {
      const actions = [...held.map((modifier) => key('keyDown', modifier)),
                       key('keyDown', pressed), key('keyUp', pressed),
                       ...[...held].reverse().map((modifier) => key('keyUp', modifier))];
      return session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard',
                                                               actions }] });
    },
    async screenshot() {
      return { png: await session.command('GET', '/screenshot'), left: 0, top: 0 };
    },
    async console() {
      if (!open) return { log: [], errors: [] };
      return evaluate(() => window.__kapreniaConsole || { log: [], errors: [] });
    },
    async closePage() {
      if (open) await session.command('DELETE', '/window');
      open = false;
    },
    closed: () => !open,
    async quit() {
      await session.end();
      fs.rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// Each engine: how it starts, and the name that its tests and measurements go by (Chromium's are
// the page's own: web.e2e.*, web_*).
const ENGINES = {
  chromium: { launch: () => launchPuppeteer('chromium'), prefix: 'web' },
  firefox: { launch: () => launchPuppeteer('firefox'), prefix: 'firefox' },
  webkit: { launch: launchWebKit, prefix: 'webkit' },
};

function engine(name) {
  if (!ENGINES[name]) throw new Error(`unknown engine "${name}": ${Object.keys(ENGINES).join(', ')}`);
  return ENGINES[name];
}

const launchEngine = async (name) => engine(name).launch();
const enginePrefix = (name) => engine(name).prefix;

module.exports = { launchEngine, enginePrefix, ENGINE_NAMES: Object.keys(ENGINES), VIEWPORT };
