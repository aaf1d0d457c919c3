// Headless Chromium driven through its DevTools protocol over a pipe (fds 3 and 4,
// --remote-debugging-pipe): no WebSocket library, only Node's own modules.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.STARPATH_CHROMIUM || '/usr/bin/chromium';

class Browser {
  // width × height is the page's viewport in CSS pixels (one device pixel each).
  static async launch({ width = 1280, height = 720, extraArgs = [] } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'starpath-chromium-'));
    const args = [
      '--headless=new',
      // WebGL on the CPU: the SDL canvas draws without a GPU.
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--remote-debugging-pipe',
      `--user-data-dir=${profile}`,
      `--window-size=${width},${height}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--mute-audio',
      // The game is played without a person to click first: sound may start at once.
      '--autoplay-policy=no-user-gesture-required',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      ...extraArgs,
      'about:blank',
    ];
    const proc = spawn(CHROMIUM, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(proc, profile, width, height);
    await b.send('Target.setDiscoverTargets', { discover: true });
    return b;
  }

  constructor(proc, profile, width, height) {
    this.proc = proc;
    this.profile = profile;
    this.width = width;
    this.height = height;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = false;
    let buf = '';
    proc.stdio[4].on('data', (chunk) => {
      buf += chunk.toString('utf8');
      let at;
      while ((at = buf.indexOf('\0')) >= 0) {
        const msg = JSON.parse(buf.slice(0, at));
        buf = buf.slice(at + 1);
        this.dispatch(msg);
      }
    });
    proc.stderr.on('data', (d) => {
      // Kept for the report if the browser dies; its own chatter is not a test failure.
      this.stderr = (this.stderr + d.toString()).slice(-4000);
    });
    proc.on('exit', (code, signal) => {
      this.exited = true;
      for (const { reject } of this.pending.values())
        reject(new Error(`chromium exited (${code ?? signal}): ${this.stderr.trim().split('\n').pop()}`));
      this.pending.clear();
    });
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`));
      else p.resolve(msg.result);
      return;
    }
    for (const l of this.listeners.slice()) l(msg);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error('chromium is not running'));
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify(msg) + '\0');
    });
  }

  on(fn) {
    this.listeners.push(fn);
    return () => {
      this.listeners = this.listeners.filter((l) => l !== fn);
    };
  }

  // A tab with touch on, its viewport fixed. fresh: in a context of its own, with no cache,
  // storage or service worker from an earlier visit (a first visit).
  async newPage({ fresh = false } = {}) {
    const params = { url: 'about:blank' };
    if (fresh) params.browserContextId = (await this.send('Target.createBrowserContext')).browserContextId;
    const { targetId } = await this.send('Target.createTarget', params);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.init();
    return page;
  }

  async close() {
    if (!this.exited) {
      const gone = new Promise((r) => this.proc.once('exit', r));
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.proc.kill('SIGKILL'), 5000);
      await gone;
      clearTimeout(timer);
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.lines = [];  // every console line and page error, in order: {kind, text}
    this.waiters = [];
    browser.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.push(msg.params.type, text);
      } else if (msg.method === 'Runtime.exceptionThrown') {
        const d = msg.params.exceptionDetails;
        this.push('exception', (d.exception && d.exception.description) || d.text);
      } else if (msg.method === 'Log.entryAdded') {
        const e = msg.params.entry;
        // The browser's own lines (a failed load, a refused feature): errors count as errors.
        this.push(e.level === 'error' ? 'browser-error' : 'browser-' + e.level, `${e.text}${e.url ? ' ' + e.url : ''}`);
      } else if (msg.method === 'Page.loadEventFired') {
        this.push('load', '');
      }
    });
  }

  push(kind, text) {
    this.lines.push({ kind, text });
    if (process.env.STARPATH_WEB_VERBOSE) process.stderr.write(`  [${kind}] ${text}\n`);
    for (const w of this.waiters.slice()) w();
  }

  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }

  async init() {
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Emulation.setDeviceMetricsOverride', {
      width: this.browser.width, height: this.browser.height, deviceScaleFactor: 1, mobile: false,
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    // As a player who allows the motion sensor when the page asks.
    await this.browser.send('Browser.grantPermissions', { permissions: ['sensors'] });
  }

  // Index into lines where the next wait starts looking.
  mark() {
    return this.lines.length;
  }

  // Resolves with the first line from `from` on that passes test(line); rejects after ms.
  waitLine(test, { from = 0, ms = 30000, what = 'a console line' } = {}) {
    return new Promise((resolve, reject) => {
      let timer;
      const check = () => {
        for (let i = from; i < this.lines.length; ++i) {
          if (test(this.lines[i])) {
            this.waiters = this.waiters.filter((w) => w !== check);
            clearTimeout(timer);
            resolve({ index: i, line: this.lines[i] });
            return true;
          }
        }
        return false;
      };
      if (check()) return;
      this.waiters.push(check);
      timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        const tail = this.lines.slice(from).slice(-8).map((l) => `[${l.kind}] ${l.text}`).join('\n    ');
        reject(new Error(`no ${what} within ${ms / 1000} s; last lines:\n    ${tail || '(none)'}`));
      }, ms);
    });
  }

  waitText(text, opts = {}) {
    return this.waitLine((l) => l.text === text, { what: `console line '${text}'`, ...opts });
  }

  async goto(url) {
    const from = this.mark();
    await this.send('Page.navigate', { url });
    await this.waitLine((l) => l.kind === 'load', { from, what: 'load event' });
  }

  async reload() {
    const from = this.mark();
    await this.send('Page.reload', { ignoreCache: false });
    await this.waitLine((l) => l.kind === 'load', { from, what: 'load event after reload' });
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`evaluate ${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits ms of the page's own time (its frames go on meanwhile).
  async sleep(ms) {
    await new Promise((r) => setTimeout(r, ms));
  }

  // Waits for n animation frames of the page, so the game has seen what was sent.
  frames(n) {
    return this.evaluate(`new Promise((done) => { let k = ${n};
      const step = () => (--k <= 0 ? done(true) : requestAnimationFrame(step));
      requestAnimationFrame(step); })`);
  }

  async touch(type, points) {
    await this.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  // Each finger that comes down gets a new identifier, as a phone's browser gives it.
  finger() {
    this.nextFinger = (this.nextFinger || 0) + 1;
    return this.nextFinger;
  }

  async tap(x, y) {
    await this.touch('touchStart', [{ x, y, id: this.finger() }]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }

  // A finger's path from a to b over `steps` frames: slow off the mark, fast in the middle,
  // slow onto the place; held a moment at each end as a child's finger is.
  // id: the touch identifier, a new one unless told (some browsers give every first finger 0).
  async drag(a, b, steps = 20, id = this.finger()) {
    await this.touch('touchStart', [{ ...a, id }]);
    await this.frames(2);
    for (let i = 1; i <= steps; ++i) {
      const k = i / steps;
      const e = i === steps ? 1 : 0.5 - 0.5 * Math.cos(k * Math.PI);
      await this.touch('touchMove', [{ x: a.x + (b.x - a.x) * e, y: a.y + (b.y - a.y) * e, id }]);
      await this.frames(1);
    }
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
    // A finger takes a moment to come back for the next piece.
    await this.sleep(400);
  }

  // A PNG of the viewport.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  // The device's accelerometer, in m/s² with gravity, as a phone reports it.
  async accelerometer(x, y, z) {
    if (!this.sensorsOn) {
      for (const type of ['accelerometer', 'linear-acceleration', 'gravity', 'gyroscope']) {
        await this.send('Emulation.setSensorOverrideEnabled', { enabled: true, type });
      }
      this.sensorsOn = true;
    }
    await this.send('Emulation.setSensorOverrideReadings', { type: 'accelerometer', reading: { xyz: { x, y, z } } });
    await this.send('Emulation.setSensorOverrideReadings', { type: 'gravity', reading: { xyz: { x, y, z } } });
    await this.send('Emulation.setSensorOverrideReadings', { type: 'linear-acceleration', reading: { xyz: { x: 0, y: 0, z: 0 } } });
    await this.send('Emulation.setSensorOverrideReadings', { type: 'gyroscope', reading: { xyz: { x: 0, y: 0, z: 0 } } });
  }

  // Errors of the page, of the browser about the page, and the game's own error lines (its
  // stderr, which the page passes to console.warn).
  errors() {
    const bad = ['error', 'warning', 'exception', 'assert', 'browser-error'];
    return this.lines.filter((l) => bad.includes(l.kind));
  }
}

module.exports = { Browser, Page };
