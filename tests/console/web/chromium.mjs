// SPDX-License-Identifier: GPL-2.0-or-later
// chromium.mjs: Debian's chromium, headless, driven over the DevTools protocol, and a
// static file server on loopback for the page. Used by the page test and the benchmark.
//
//   const server = await serve(dir);                  // http://127.0.0.1:PORT/
//   const browser = await Browser.start({ width: 1067, height: 900 });
//   const page = await browser.open(server.url);
//   await page.evaluate('1 + 1');                      // 2
//   await page.key('Enter');                          // pressed and let go; press and release apart
//   await browser.close(); server.close();
//
// The protocol goes over a pipe (--remote-debugging-pipe: fds 3 and 4, messages ended by
// a zero byte), so no port is opened and nothing but node itself is needed.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { inflateSync } from 'node:zlib';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export function serve(dir) {
  const root = normalize(dir) + sep;
  const server = createServer((request, response) => {
    const path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    let file = path.endsWith(sep) ? path + 'index.html' : path;
    if (!file.startsWith(root)) { response.writeHead(403).end(); return; }
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' }).end(body);
    } catch (error) {
      response.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => {
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
  }));
}

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (error) { /* not this one */ }
  }
  return null;
}

// Keys as the DevTools protocol types them: key, code, the Windows key code, the text.
const KEYS = {
  Enter: ['Enter', 'Enter', 13, '\r'], Tab: ['Tab', 'Tab', 9, ''], Escape: ['Escape', 'Escape', 27, ''],
  Backspace: ['Backspace', 'Backspace', 8, ''], Space: [' ', 'Space', 32, ' '],
  ArrowUp: ['ArrowUp', 'ArrowUp', 38, ''], ArrowDown: ['ArrowDown', 'ArrowDown', 40, ''],
  ArrowLeft: ['ArrowLeft', 'ArrowLeft', 37, ''], ArrowRight: ['ArrowRight', 'ArrowRight', 39, ''],
  F1: ['F1', 'F1', 112, ''], F5: ['F5', 'F5', 116, ''], F11: ['F11', 'F11', 122, ''],
};

function keyEvent(name) {
  if (KEYS[name]) {
    const [key, code, vk, text] = KEYS[name];
    return { key, code, windowsVirtualKeyCode: vk, text };
  }
  const upper = name.toUpperCase();
  const code = /[0-9]/.test(name) ? 'Digit' + name : /[a-z]/i.test(name) ? 'Key' + upper : '';
  return { key: name, code, windowsVirtualKeyCode: upper.charCodeAt(0), text: name };
}

// An expression for the element's box on the page, brought to whole device pixels (where
// the browser puts a canvas's pixels), for a screenshot of just its pixels.
export function boxOf(selector) {
  return `(() => {
    const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(), ratio = devicePixelRatio;
    const whole = value => Math.round(value * ratio) / ratio;
    return { x: whole(r.left), y: whole(r.top), width: whole(r.width), height: whole(r.height) };
  })()`;
}

// A PNG as chromium writes its screenshots (8 bits a sample, RGB or RGBA, not
// interlaced) to { width, height, rgb }.
export function decodePng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20), type = png[25];
  if (png[24] !== 8 || (type !== 2 && type !== 6) || png[28] !== 0) throw new Error(`a PNG of depth ${png[24]}, type ${type}`);
  const chunks = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at), kind = png.toString('latin1', at + 4, at + 8);
    if (kind === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const bytes = type === 6 ? 4 : 3, stride = width * bytes;
  const lines = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], from = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const line = lines.subarray(y * stride, (y + 1) * stride), up = y ? lines.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= bytes ? line[i - bytes] : 0, b = up ? up[i] : 0, c = up && i >= bytes ? up[i - bytes] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (from[i] + predicted) & 255;
    }
  }
  if (bytes === 3) return { width, height, rgb: lines };
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < lines.length; i += 4, j += 3) lines.copy(rgb, j, i, i + 3);
  return { width, height, rgb };
}

// What the browser answers an evaluation whose document went away under it.
const BETWEEN_DOCUMENTS = /Inspected target navigated or closed|Execution context was destroyed|Cannot find context with specified id/;

class Page {
  constructor(browser, session) {
    this.browser = browser;
    this.session = session;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.session); }
  next(method) { return this.browser.next(method, this.session); }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(result.exceptionDetails).slice(0, 400)}`);
    return result.result.value;
  }

  // Until the expression is true (polled), or fails with what it was waiting for. A
  // poll that a navigation cuts short (its document gone while it ran) is polled again
  // in the next one.
  async until(expression, what, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      try {
        if (await this.evaluate(expression)) return;
      } catch (error) {
        if (!BETWEEN_DOCUMENTS.test(error.message) || Date.now() > end) throw error;
      }
      if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
      await new Promise(r => setTimeout(r, 20));
    }
  }

  // From the language screen through the menus, with their first choices, into a match.
  async intoMatch(matchSeconds = 20) {
    const waitText = async text => {
      await this.until(`window.zandrovia && zandrovia.text && zandrovia.text.includes(${JSON.stringify(text)})`, `"${text}"`, 60);
      await new Promise(r => setTimeout(r, 200));
    };
    await waitText('2 = Español');
    await this.key('1');
    await waitText('Start');
    for (const [key, next] of [['Enter', 'STAGE SELECT'], ['Enter', 'HOW MANY PLAYERS'], ['Enter', 'Press any key'], ['Space', 'GO !!']]) {
      await this.key(key);
      await waitText(next);
    }
    await this.until('!zandrovia.text.includes("GO !!")', 'the match', matchSeconds);
  }

  // What the browser shows of the element (a CSS selector), in device pixels: { width,
  // height, rgb } with 3 bytes a pixel, from a fresh frame of the compositor.
  async shot(selector) { return this.shotOf(await this.evaluate(boxOf(selector))); }

  // The same of a box that boxOf gave.
  async shotOf(box) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip: Object.assign(box, { scale: 1 }) });
    return decodePng(Buffer.from(data, 'base64'));
  }

  async key(name) {
    await this.press(name);
    await this.release(name);
  }

  // A key held down (no repeats from the browser) until release(name).
  async press(name) {
    const event = keyEvent(name);
    await this.send('Input.dispatchKeyEvent', Object.assign({ type: event.text ? 'keyDown' : 'rawKeyDown' }, event));
  }

  async release(name) {
    await this.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, keyEvent(name), { text: undefined }));
  }
}

export class Browser {
  // scale: the screen's density, devicePixelRatio (the browser's own, not an emulation's).
  static async start({ width = 1067, height = 900, scale = 1 } = {}) {
    const executable = findChromium();
    if (!executable) throw new Error('no chromium on PATH');
    const profile = mkdtempSync(join(tmpdir(), 'zandrovia-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--no-default-browser-check', '--mute-audio',
                  `--user-data-dir=${profile}`, `--window-size=${width},${height}`, `--force-device-scale-factor=${scale}`,
                  '--remote-debugging-pipe', 'about:blank'];
    // Chromium's sandbox refuses to run as root; only then is it left off.
    if (process.geteuid && process.geteuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    const { targetInfos } = await browser.send('Target.getTargets');
    const target = targetInfos.find(t => t.type === 'page');
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
    browser.page = new Page(browser, sessionId);
    await browser.page.send('Page.enable');
    await browser.page.send('Runtime.enable');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    let buffered = '';
    child.stdio[4].on('data', chunk => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
          else resolve(message.result);
        } else if (message.method) {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
    child.stderr.on('data', chunk => { this.stderr = (this.stderr + chunk).slice(-4000); });
    child.on('exit', () => {
      for (const { reject } of this.waiting.values()) reject(new Error('chromium ended: ' + this.stderr));
      this.waiting.clear();
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) { this.listeners.push(listener); }

  // The next event of a session named method: its params.
  next(method, sessionId) {
    return new Promise(resolve => {
      const listener = message => {
        if (message.method !== method || message.sessionId !== sessionId) return;
        this.listeners = this.listeners.filter(l => l !== listener);
        resolve(message.params);
      };
      this.on(listener);
    });
  }

  async open(url) {
    await this.page.send('Page.navigate', { url });
    return this.page;
  }

  // Another tab, of its own size; its exceptions are collected in page.errors.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    page.errors = [];
    this.on(message => {
      if (message.sessionId === sessionId && message.method === 'Runtime.exceptionThrown')
        page.errors.push(JSON.stringify(message.params.exceptionDetails).slice(0, 300));
    });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('DOM.enable');
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });  // every tab takes keys
    return page;
  }

  async close() {
    const ended = new Promise(resolve => this.child.on('exit', resolve));
    try { await Promise.race([this.send('Browser.close'), ended]); } catch (error) { /* already gone */ }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    if (this.child.exitCode === null && this.child.signalCode === null) await ended;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}
