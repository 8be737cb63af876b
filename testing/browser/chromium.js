// Debian's headless Chromium as the driver and the benchmark start it: where it is, how it is
// started, and the viewport the page is shown in, written once.
'use strict';

const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.KAPRENIA_CHROMIUM || '/usr/bin/chromium';
// No sandbox (root in CI), nothing fetched or synchronised in the background, no GPU.
const ARGS = ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
              '--disable-sync', '--no-first-run', '--disable-gpu'];
// The page's 1003 x 700 canvas fits it, one canvas pixel a screen pixel.
const VIEWPORT = { width: 1280, height: 900, deviceScaleFactor: 1 };

// A headless Chromium with its profile in userDataDir.
const launchChromium = (userDataDir) =>
  puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir, args: ARGS });

module.exports = { VIEWPORT, launchChromium };
