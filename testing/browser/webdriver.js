// A small client of the W3C WebDriver protocol over HTTP (https://www.w3.org/TR/webdriver2/):
// the few commands the engines need, for a driver such as WebKitGTK's WebKitWebDriver. It starts
// the driver on a free local port, opens one session and ends both.
'use strict';

const childProcess = require('child_process');
const http = require('http');
const net = require('net');
const { endGroupOnExit } = require('./process_group');

const HOST = '127.0.0.1';
const READY_TIMEOUT_MS = 10000;  // for the driver to answer its first /status
const LOOK_AGAIN_MS = 20;        // between two tries of /status
const QUIT_TIMEOUT_MS = 5000;    // for the driver to end after its session is deleted

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port no one listens on now, picked by the system.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, HOST, () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

class WebDriverSession {
  constructor(executable, capabilities, env) {
    this.executable = executable;
    this.capabilities = capabilities;
    this.env = env;
    this.driver = null;
    this.port = 0;
    this.id = null;
  }

  // One request; the answer's "value", or an Error with the protocol's message.
  request(method, route, body) {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const headers = data === undefined ? {} :
      { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) };
    return new Promise((resolve, reject) => {
      const sent = http.request({ host: HOST, port: this.port, path: route, method, headers },
        (response) => {
          const chunks = [];
          response.on('data', (chunk) => chunks.push(chunk));
          response.on('end', () => {
            let answer;
            try {
              answer = JSON.parse(Buffer.concat(chunks).toString());
            } catch (error) {
              reject(new Error(`${method} ${route}: no JSON in the answer`));
              return;
            }
            const value = answer.value;
            if (response.statusCode !== 200) {
              reject(new Error(`${method} ${route}: ${value && value.error}: ${value && value.message}`));
            } else {
              resolve(value);
            }
          });
        });
      sent.on('error', reject);
      if (data !== undefined) sent.write(data);
      sent.end();
    });
  }

  // A command of the session: `route` after /session/ID.
  command(method, route, body) {
    return this.request(method, `/session/${this.id}${route}`, body);
  }

  async start() {
    this.port = await freePort();
    // A group of its own, with the browser it starts: both are ended together.
    this.driver = childProcess.spawn(this.executable, [`--port=${this.port}`],
                                     { stdio: 'ignore', env: this.env, detached: true });
    this.endGroup = endGroupOnExit(this.driver.pid);
    const ended = new Promise((resolve) => this.driver.once('exit', resolve));
    this.ended = ended;
    const deadline = Date.now() + READY_TIMEOUT_MS;
    for (;;) {
      try {
        await this.request('GET', '/status');
        break;
      } catch (error) {
        if (this.driver.exitCode !== null || Date.now() > deadline) {
          throw new Error(`${this.executable} did not start: ${error.message}`);
        }
        await sleep(LOOK_AGAIN_MS);
      }
    }
    const session = await this.request('POST', '/session',
                                       { capabilities: { alwaysMatch: this.capabilities } });
    this.id = session.sessionId;
  }

  async end() {
    if (this.id) await this.request('DELETE', `/session/${this.id}`).catch(() => {});
    this.id = null;
    if (!this.driver) return;
    this.driver.kill('SIGTERM');
    const killed = sleep(QUIT_TIMEOUT_MS).then(this.endGroup);
    await Promise.race([this.ended, killed]);
  }
}

module.exports = { WebDriverSession };
