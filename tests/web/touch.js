// The served site played in headless Chromium by touch, as a child on a tablet plays it:
//   node tests/web/touch.js NATIVE_BUILD WEB_BUILD [PORT]
// The cover shows, a tap on play opens the home map, a tap on the school's picker opens it,
// the school is won by touch drags, a reload keeps its star yellow, the chosen language's
// spoken lines (fetched after the first frame) are kept for offline play, the phone's back
// button goes from the school to the home map, a tilt of the device rolls the ball, and
// nothing goes to the console as an error. The places touched come from the
// desktop build playing the same route (tests/web/places.txt prints them); what happened
// comes from the game's own console lines, with the screenshot's pixels to back them.
'use strict';
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser } = require('./cdp');
const { decodePng } = require('./png');

const [native, web, portArg] = process.argv.slice(2);
if (!native || !web) {
  console.error('usage: node tests/web/touch.js NATIVE_BUILD WEB_BUILD [PORT]');
  process.exit(2);
}
const root = path.resolve(__dirname, '../..');
const port = Number(portArg || 8732);
const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'starpath-touch-'));

// name -> {x, y} in CSS pixels of the 1280 × 720 page.
function learnPlaces() {
  const out = execFileSync(path.join(native, 'starpath'),
    ['--headless', '--run', path.join(__dirname, 'places.txt'), '--scenes', path.join(root, 'scenes')],
    { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const places = {};
  for (const line of out.split('\n')) {
    const m = /^where (\S+) (-?[\d.]+),(-?[\d.]+)$/.exec(line);
    if (m) places[m[1]] = { x: Number(m[2]), y: Number(m[3]) };
  }
  return places;
}

function startServer() {
  return new Promise((resolve, reject) => {
    const proc = spawn(path.join(root, 'scripts/web-serve'), [web, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    proc.stderr.on('data', (d) => (err += d));
    proc.stdout.once('data', (d) => resolve({ proc, url: String(d).trim().split('\n')[0] }));
    proc.once('exit', (code) => reject(new Error(`web-serve exited ${code}: ${err.trim()}`)));
  });
}

// Pixels of a square of side 2r around p in a decoded screenshot.
function patch(img, p, r) {
  const px = [];
  for (let y = Math.round(p.y) - r; y <= Math.round(p.y) + r; ++y)
    for (let x = Math.round(p.x) - r; x <= Math.round(p.x) + r; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const i = (y * img.width + x) * 4;
      px.push([img.data[i], img.data[i + 1], img.data[i + 2]]);
    }
  return px;
}
const isYellow = ([r, g, b]) => r > 200 && g > 160 && b < 120;
const share = (px, test) => px.filter(test).length / px.length;
const distinctColours = (img) => {
  const seen = new Set();
  for (let i = 0; i < img.data.length; i += 4 * 7) seen.add((img.data[i] << 16) | (img.data[i + 1] << 8) | img.data[i + 2]);
  return seen.size;
};
// Share of pixels of a rectangle that differ between two screenshots.
function changedIn(a, b, x0, y0, x1, y1) {
  let n = 0, all = 0;
  for (let y = Math.max(0, Math.round(y0)); y <= Math.min(a.height - 1, Math.round(y1)); ++y)
    for (let x = Math.max(0, Math.round(x0)); x <= Math.min(a.width - 1, Math.round(x1)); ++x) {
      const i = (y * a.width + x) * 4;
      const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
      if (d > 60) ++n;
      ++all;
    }
  return all ? n / all : 0;
}
const changed = (a, b, p, r) => changedIn(a, b, p.x - r, p.y - r, p.x + r, p.y + r);

let step = 'start';
function check(ok, what) {
  if (!ok) throw new Error(what);
}

async function shot(page, name) {
  const png = await page.screenshot();
  fs.writeFileSync(path.join(shots, name + '.png'), png);
  return decodePng(png);
}

async function main() {
  const places = learnPlaces();
  for (const want of ['startBtn', 'picker02', 'star00', 'instructionOkBtn', 'winHomeBtn', 'ball'])
    check(places[want], `places.txt printed no place for ${want}`);
  const server = await startServer();
  const browser = await Browser.launch({ width: 1280, height: 720 });
  try {
    const page = await browser.newPage();
    const lineAfter = (text, from, ms) => page.waitText(text, { from, ms });

    step = 'the cover shows';
    let from = page.mark();
    await page.goto(server.url);
    await page.waitText('starpath: first frame shown', { from, ms: 120000 });
    await page.frames(10);
    const cover = await shot(page, '1-cover');
    check(distinctColours(cover) > 50, `the cover's screenshot is blank (${distinctColours(cover)} colours)`);

    step = 'a tap on play opens the home map';
    await page.tap(places.startBtn.x, places.startBtn.y);
    await page.frames(20);
    const home = await shot(page, '2-home');
    check(changed(cover, home, { x: 640, y: 360 }, 300) > 0.2, 'the picture did not change after the tap on play');
    check(!isYellow(patch(home, places.star00, 0)[0]) && share(patch(home, places.star00, 6), isYellow) < 0.2,
      "the school's star is yellow before the school is won");

    step = "a tap on the school's picker opens it";
    from = page.mark();
    await page.tap(places.picker02.x, places.picker02.y);
    await lineAfter('2', from, 10000);  // each activity says its build index as it starts

    step = 'the school is won by touch drags';
    await page.sleep(5000);  // the instruction card's check comes after 3.5 s
    await page.tap(places.instructionOkBtn.x, places.instructionOkBtn.y);
    await page.frames(10);
    // The rubble with one identifier for every finger, as browsers that number fingers from
    // 0 each time give it (a fault once lost every second such drag); the new parts each
    // with a new one.
    for (let k = 0; k < 7; ++k)
      await page.drag(places[`schoolDragScript#${k}`], places[`schoolDragScript#${k}.destination`], 30, 0);
    await page.sleep(5500);  // the truck brings the new parts
    for (let k = 0; k < 8; ++k)
      await page.drag(places[`newPartsSchoolDragScript#${k}`], places[`newPartsSchoolDragScript#${k}.destination`], 40);
    await page.sleep(5500);  // the new school stands, then the win panel
    await shot(page, '3-school-won');
    from = page.mark();
    await page.tap(places.winHomeBtn.x, places.winHomeBtn.y);
    // The home map writes the completion under its key and counts the stars still to win.
    await lineAfter('0chaNGlED', from, 10000);
    await lineAfter('25', from, 10000);

    step = "after a reload the school's star is yellow";
    from = page.mark();
    await page.reload();
    await page.waitText('starpath: first frame shown', { from, ms: 120000 });
    await page.frames(10);
    from = page.mark();
    await page.tap(places.startBtn.x, places.startBtn.y);
    await lineAfter('25', from, 10000);  // star 0 read back from the store
    await page.frames(20);
    const again = await shot(page, '4-home-after-reload');
    check(share(patch(again, places.star00, 6), isYellow) > 0.3, "the school's star is not yellow after the reload");
    check(page.lines.slice(from).every((l) => l.text !== '0chaNGlED'),
      'the completion was written again after the reload: it was not kept');

    step = "the chosen language's spoken lines are kept for offline play";
    // They come after the first frame, the English ones only; by now the worker's set holds them.
    const kept = await page.evaluate(`caches.keys().then((names) => Promise.all(names.map((n) =>
      caches.open(n).then((c) => c.keys())))).then((all) => [].concat(...all).map((r) => r.url.split('/').pop()))`);
    check(kept.includes('starpath.data'), `the worker keeps no version of the site (${kept.join(' ')})`);
    check(kept.includes('speech-en.data'), `the English spoken lines are not kept (${kept.join(' ')})`);
    check(!kept.includes('speech-fr.data'), 'a language not chosen is kept too');
    check(await page.evaluate("FS.readdir('/starpath/assets/lang/en/speech').length > 80"),
      'the English spoken lines are not unpacked beside the rest');

    step = "the phone's back button is the game's back key";
    // From the school it leads to the home map, where the school's picker opens it again,
    // and the page stays where it is.
    from = page.mark();
    await page.tap(places.picker02.x, places.picker02.y);
    await lineAfter('2', from, 10000);
    await page.evaluate('history.back()');
    await page.frames(20);
    check(await page.evaluate('location.href') === server.url, 'the back button left the page');
    from = page.mark();
    await page.tap(places.picker02.x, places.picker02.y);
    await lineAfter('2', from, 10000);

    step = 'a tilt rolls the ball (scene 14)';
    // The device has its sensor from the start, lying flat: it pushes up against gravity,
    // 9.81 m/s² on its z.
    await page.accelerometer(0, 0, 9.81);
    from = page.mark();
    await page.goto(server.url + '?scene=14');
    await page.waitText('starpath: first frame shown', { from, ms: 120000 });
    await lineAfter('14', from, 10000);
    await page.tap(700, 250);  // a first touch on the grass, where some browsers ask for the sensor
    await page.sleep(2000);  // the permission, then the first readings; flat, the ball stays
    const flat = await shot(page, '5-ball-flat');
    await page.sleep(1500);
    const stillFlat = await shot(page, '6-ball-still-flat');
    check(changed(flat, stillFlat, places.ball, 12) < 0.2, 'the ball moved while the device lay flat');
    // The top edge tipped down, away from the child: the ball rolls up the screen.
    await page.accelerometer(0, -5.9, 7.8);
    await page.sleep(1500);
    const tilted = await shot(page, '7-ball-tilted');
    check(changed(flat, tilted, places.ball, 12) > 0.3, 'a tilt of the device did not move the ball off its place');
    // It is somewhere up its lane now: the strip above where it lay shows it.
    const b = places.ball;
    check(changedIn(flat, tilted, b.x - 30, 0, b.x + 30, b.y - 40) > 0.03, 'the ball did not roll up the screen');

    step = 'sound';
    // A page that cannot open its sound plays on silently; here that is a fault.
    const silent = page.lines.find((l) => l.text.startsWith('no audio device'));
    check(!silent, silent ? silent.text : '');

    step = 'no console error';
    const errors = page.errors();
    check(errors.length === 0, `console errors:\n    ${errors.map((e) => `[${e.kind}] ${e.text}`).join('\n    ')}`);
  } finally {
    await browser.close();
    server.proc.kill();
  }
}

main().then(() => {
  fs.rmSync(shots, { recursive: true, force: true });
  console.log('touch: the site plays by touch and tilt in headless Chromium');
}, (e) => {
  console.error(`touch: ${step}: ${e.message}\n  screenshots in ${shots}`);
  process.exit(1);
});
