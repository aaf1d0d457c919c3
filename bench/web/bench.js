// The browser build's speed and size, measured in headless Chromium (bench/web-bench runs it):
//   node bench/web/bench.js SITE_DIR BARE_DIR [--runs N] [--scenes A-B] [--port P]
// 1. The cover's first frame against a bare SDL2 page built the same way that opens the
//    same canvas and clears it: side by side in one run, each a first visit, medians.
// 2. Every scene's frames from the browser's own timing: frames a second, and the share of
//    a 60 Hz frame spent in the page's frame callbacks (the game's code and its drawing calls).
// 3. The bytes loaded before the first frame (gzip, as a server sends them) and the site.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { Browser } = require('../../tests/web/cdp');
const { serve } = require('../../tests/web/serve');

const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : dflt;
};
const [siteDir, bareDir] = args.filter((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--')));
if (!siteDir || !bareDir) {
  console.error('usage: node bench/web/bench.js SITE_DIR BARE_DIR [--runs N] [--scenes A-B] [--port P]');
  process.exit(2);
}
const runs = Number(opt('--runs', 7));
const [firstScene, lastScene] = opt('--scenes', '0-27').split('-').map(Number);
const port = Number(opt('--port', 8732));
const FRAME_MS = 1000 / 60;

// Set before any of the page's scripts: times each animation-frame callback, and notes the
// end of the first one that draws on a WebGL canvas (the first frame the page shows).
const TIMING = `(() => {
  const t = window.__spTiming = { first: 0, drew: false, inFrame: false, recording: false, stamps: [], busy: [] };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const c = getContext.call(this, type, ...rest);
    if (c && /webgl/.test(type) && !c.__spTimed) {
      c.__spTimed = true;
      for (const m of ['clear', 'drawArrays', 'drawElements']) {
        const f = c[m];
        c[m] = function (...a) { if (t.inFrame) t.drew = true; return f.apply(this, a); };
      }
    }
    return c;
  };
  const raf = window.requestAnimationFrame.bind(window);
  let frameBusy = 0, frameStamp = -1;
  window.requestAnimationFrame = (cb) => raf((stamp) => {
    if (stamp !== frameStamp) {
      if (t.recording && frameStamp >= 0) { t.stamps.push(frameStamp); t.busy.push(frameBusy); }
      frameStamp = stamp; frameBusy = 0;
    }
    t.inFrame = true;
    const a = performance.now();
    try { cb(stamp); } finally {
      t.inFrame = false;
      const b = performance.now();
      frameBusy += b - a;
      if (t.drew && !t.first) t.first = b;
      t.drew = false;
    }
  });
})();`;

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const pct = (xs, p) => xs.slice().sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(p * xs.length))];
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const gzipSize = (buf) => zlib.gzipSync(buf, { level: 9 }).length;

async function openTimed(browser, url, { fresh }) {
  const page = await browser.newPage({ fresh });
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: TIMING });
  await page.send('Network.enable');
  const loaded = [];
  const off = browser.on((m) => {
    if (m.sessionId === page.sessionId && m.method === 'Network.responseReceived')
      loaded.push({ id: m.params.requestId, url: m.params.response.url, at: 0 });
    if (m.sessionId === page.sessionId && m.method === 'Network.loadingFinished') {
      const r = loaded.find((x) => x.id === m.params.requestId);
      if (r) r.at = m.params.timestamp;
    }
  });
  await page.goto(url);
  return { page, loaded, off };
}

async function firstFrameOf(page, ms = 120000) {
  const until = Date.now() + ms;
  for (;;) {
    const first = await page.evaluate('window.__spTiming.first');
    if (first) return first;
    if (Date.now() > until) throw new Error('no frame drawn within ' + ms / 1000 + ' s');
    await page.sleep(20);
  }
}

// What a first visit fetched before its first frame was up, from the site folder, gzipped.
async function dataBeforeFirstFrame(browser, base) {
  const { page, loaded, off } = await openTimed(browser, base, { fresh: true });
  await firstFrameOf(page);
  // Fetches finished by the time the first frame was seen (polled, so a fetch that ends
  // just after it counts too: the figure errs high).
  const done = loaded.filter((r) => r.at > 0);
  off();
  const files = [];
  for (const r of done) {
    const rel = decodeURIComponent(new URL(r.url).pathname).replace(/^\/site\//, '');
    const file = path.join(siteDir, rel === '' ? 'index.html' : rel);
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) continue;
    const body = fs.readFileSync(file);
    files.push({ rel: rel || 'index.html', raw: body.length, gz: gzipSize(body) });
  }
  await page.close();
  return files;
}

function siteSize() {
  let raw = 0, gz = 0;
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const f = path.join(d, e.name);
      if (e.isDirectory()) walk(f);
      else {
        const b = fs.readFileSync(f);
        raw += b.length;
        gz += gzipSize(b);
      }
    }
  };
  walk(siteDir);
  return { raw, gz };
}

async function sceneFrames(browser, base, scene) {
  const { page, off } = await openTimed(browser, `${base}?scene=${scene}`, { fresh: false });
  off();
  await firstFrameOf(page);
  await page.sleep(1000);  // the scene's first pictures are made in its first frames
  await page.evaluate('window.__spTiming.recording = true');
  await page.sleep(3000);
  const t = await page.evaluate('({stamps: window.__spTiming.stamps, busy: window.__spTiming.busy})');
  const errors = page.errors().map((l) => l.text);
  await page.close();
  const spans = t.stamps.slice(1).map((s, i) => s - t.stamps[i]);
  const seconds = (t.stamps[t.stamps.length - 1] - t.stamps[0]) / 1000;
  return {
    scene,
    fps: (t.stamps.length - 1) / seconds,
    late: spans.filter((s) => s > 1.5 * FRAME_MS).length / spans.length,
    busyMedian: median(t.busy) / FRAME_MS,
    busyP95: pct(t.busy, 0.95) / FRAME_MS,
    errors,
  };
}

async function main() {
  const server = await serve({ '/site/': path.resolve(siteDir), '/bare/': path.resolve(bareDir) }, port);
  const browser = await Browser.launch({ width: 1280, height: 720 });
  const site = `http://127.0.0.1:${port}/site/`, bare = `http://127.0.0.1:${port}/bare/`;
  let failed = false;
  try {
    // 1. First frames, taken in turns so that the machine's load falls on both alike.
    const game = [], yard = [], moments = {};
    for (let i = 0; i < runs; ++i) {
      for (const [url, into] of [[bare, yard], [site, game]]) {
        const { page, off } = await openTimed(browser, url, { fresh: true });
        off();
        into.push(await firstFrameOf(page));
        if (url === site) {
          // The page's and the game's named moments of the start (performance.mark).
          const marks = await page.evaluate(
            "performance.getEntriesByType('mark').filter((m) => m.name.startsWith('starpath: '))" +
            ".map((m) => [m.name.slice(10), m.startTime])");
          for (const [name, at] of marks) (moments[name] = moments[name] || []).push(at);
        }
        await page.close();
      }
    }
    const ratio = median(game) / median(yard);
    console.log(`first frame: cover ${median(game).toFixed(0)} ms, bare SDL2 page ${median(yard).toFixed(0)} ms ` +
                `(medians of ${runs}, first visits): ${ratio.toFixed(2)}x (target <= 2x)`);
    console.log(`  cover  ${game.map((x) => x.toFixed(0)).join(' ')}`);
    console.log(`  bare   ${yard.map((x) => x.toFixed(0)).join(' ')}`);
    if (ratio > 2) failed = true;
    const order = Object.keys(moments).sort((a, b) => median(moments[a]) - median(moments[b]));
    console.log('  the cover\'s start (medians, ms from the page\'s start): ' +
                order.map((m) => `${m} ${median(moments[m]).toFixed(0)}`).join(', '));

    // 3. Sizes.
    const before = await dataBeforeFirstFrame(browser, site);
    const gzBefore = before.reduce((n, f) => n + f.gz, 0);
    console.log(`loaded before the first frame: ${mb(gzBefore)} gzip (target <= 15 MB)`);
    for (const f of before.sort((a, b) => b.gz - a.gz))
      console.log(`  ${f.rel.padEnd(24)} ${mb(f.raw).padStart(10)} raw ${mb(f.gz).padStart(10)} gzip`);
    if (gzBefore > 15e6) failed = true;
    const all = siteSize();
    console.log(`whole site: ${mb(all.raw)} raw, ${mb(all.gz)} gzip (target <= 40 MB)`);
    if (all.raw > 40e6) failed = true;

    // 2. Frames of every scene.
    console.log('scene  frames/s  late frames  page code (median, p95 of a 60 Hz frame)');
    for (let s = firstScene; s <= lastScene; ++s) {
      const r = await sceneFrames(browser, site, s);
      const ok = r.fps >= 57 && r.busyP95 < 0.25 && r.errors.length === 0;
      if (!ok) failed = true;
      console.log(`${String(s).padStart(5)}  ${r.fps.toFixed(1).padStart(8)}  ${(100 * r.late).toFixed(1).padStart(10)} %` +
                  `  ${(100 * r.busyMedian).toFixed(1).padStart(5)} %  ${(100 * r.busyP95).toFixed(1).padStart(5)} %` +
                  `${ok ? '' : '  <- over'}${r.errors.length ? '  errors: ' + r.errors.join(' | ') : ''}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error('web-bench: ' + e.message);
  process.exit(1);
});
