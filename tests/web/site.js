// node tests/web/site.js SITE_DIR: the site holds one whole version. Every file the page
// names is there, the worker's set and its later files are every file of the site (so
// offline play lacks nothing and no file of another version mixes in), build.json's sizes
// and digests are the files', each later file is build.json's and unpacks whole into the
// folder it says, and the manifest names the game, landscape and icons of the sizes it says.
'use strict';
var fs = require('fs');
var path = require('path');
var crypto = require('crypto');
var site = process.argv[2];
var faults = [];
function read(name) {
  try {
    return fs.readFileSync(path.join(site, name));
  } catch (e) {
    faults.push(name + ': missing');
    return null;
  }
}

var html = String(read('index.html') || '');
(html.match(/(?:src|href)="([^"]+)"/g) || []).forEach(function (attr) {
  var name = attr.replace(/^[a-z]+="|"$/g, '');
  if (!/^[a-z]+:/.test(name) && !fs.existsSync(path.join(site, name)))
    faults.push('index.html names ' + name + ', which the site lacks');
});

var sw = String(read('sw.js') || '');
var version = (sw.match(/var VERSION = '([^']*)'/) || [])[1];
if (!version) faults.push('sw.js: no version');
var listed = (sw.match(/var FILES = \[([^\]]*)\]/) || ['', ''])[1].match(/'[^']+'/g) || [];
listed = listed.map(function (s) { return s.slice(1, -1); });
var later = ((sw.match(/var LATER = \[([^\]]*)\]/) || ['', ''])[1].match(/'[^']+'/g) || [])
  .map(function (s) { return s.slice(1, -1); });
if (listed.indexOf('./') < 0) faults.push('sw.js: the page\'s own address is not kept');
fs.readdirSync(site).forEach(function (name) {
  if (name !== 'sw.js' && listed.indexOf(name) < 0 && later.indexOf(name) < 0)
    faults.push('sw.js: ' + name + ' is not in the set');
});
listed.concat(later).forEach(function (name) {
  if (name !== './' && !fs.existsSync(path.join(site, name))) faults.push('sw.js keeps ' + name + ', which the site lacks');
});

var build = JSON.parse(String(read('build.json') || '{}'));
if (build.version !== version) faults.push('build.json: version ' + build.version + ', the worker\'s is ' + version);
function checked(files) {
  Object.keys(files || {}).forEach(function (name) {
    var bytes = read(name);
    if (!bytes) return;
    var want = files[name];
    if (bytes.length !== want.size) faults.push('build.json: ' + name + ' is ' + bytes.length + ' bytes, not ' + want.size);
    var sha = crypto.createHash('sha256').update(bytes).digest('hex');
    if (sha !== want.sha256) faults.push('build.json: ' + name + '\'s digest differs');
  });
}
checked(build.files);
checked(build.later);
// A later file: a 4-byte length, its list of files as JSON, then their bytes, nothing after.
var laterNames = Object.keys(build.later || {});
if (laterNames.slice().sort().join() !== later.slice().sort().join())
  faults.push('build.json\'s later files (' + laterNames.join(' ') + ') are not the worker\'s (' + later.join(' ') + ')');
laterNames.forEach(function (name) {
  var bytes = read(name);
  if (!bytes) return;
  try {
    var n = bytes.readUInt32LE(0);
    var head = JSON.parse(bytes.subarray(4, 4 + n).toString('utf8'));
    if (head.folder !== build.later[name].folder)
      faults.push(name + ': fills ' + head.folder + ', build.json says ' + build.later[name].folder);
    var end = head.files.reduce(function (at, f) { return at + f[1]; }, 4 + n);
    if (end !== bytes.length) faults.push(name + ': its files end at ' + end + ' of ' + bytes.length + ' bytes');
    if (!head.files.length) faults.push(name + ': no files');
  } catch (e) {
    faults.push(name + ': no list of files (' + e.message + ')');
  }
});
if (!laterNames.some(function (n) { return build.later[n].folder === 'lang/en/speech'; }))
  faults.push('build.json: no later file fills lang/en/speech');
['starpath.data', 'starpath.wasm'].forEach(function (name) {
  if (!(build.files || {})[name]) faults.push('build.json: no ' + name);
});

var manifest = JSON.parse(String(read('manifest.webmanifest') || '{}'));
if (manifest.name !== 'Starpath') faults.push('manifest: name ' + manifest.name);
if (manifest.orientation !== 'landscape') faults.push('manifest: orientation ' + manifest.orientation);
(manifest.icons || []).forEach(function (icon) {
  var png = read(icon.src);
  if (!png) return;
  // A PNG's width and height are the first fields of its header chunk.
  var size = png.readUInt32BE(16) + 'x' + png.readUInt32BE(20);
  if (size !== icon.sizes) faults.push('manifest: ' + icon.src + ' is ' + size + ', not ' + icon.sizes);
});
if (!(manifest.icons || []).some(function (i) { return i.sizes === '512x512'; }))
  faults.push('manifest: no 512x512 icon');

faults.forEach(function (f) { console.log('site: ' + f); });
if (faults.length) process.exit(1);
console.log('site ' + version + ': ' + listed.length + ' files and ' + later.length + ' that come later, one version');
