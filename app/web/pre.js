// Runs before the game's main. Under Node the command line names host files (scenarios,
// stores, scene folders), so the host's folders are seen at their own paths, and the
// program starts in the folder it was run from. On the page the emoji font packed with the
// data is linked where the front end opens it.
Module['preRun'] = Module['preRun'] || [];

// A file of files that come after the start (scripts/later-files): its folder's files are
// written under /starpath/assets, and the folder is left in Module.arrived for the game.
// Throws on a file that is not one.
Module['unpackLater'] = function (buffer) {
  var bytes = new Uint8Array(buffer);
  var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  var headSize = bytes.length >= 4 ? view.getUint32(0, true) : -1;
  if (headSize < 0 || 4 + headSize > bytes.length) throw new Error('no file list');
  var head = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headSize)));
  var dir = '/starpath/assets/' + head.folder, at = 4 + headSize;
  FS.mkdirTree(dir);
  head.files.forEach(function (f) {
    if (at + f[1] > bytes.length) throw new Error(f[0] + ' is cut short');
    FS.writeFile(dir + '/' + f[0], bytes.subarray(at, at + f[1]));
    at += f[1];
  });
  if (at !== bytes.length) throw new Error((bytes.length - at) + ' bytes after the last file');
  (Module['arrived'] = Module['arrived'] || []).push(head.folder);
};
if (typeof process === 'object' && process.versions && process.versions.node) {
  Module['preRun'].push(function () {
    var fs = require('fs');
    fs.readdirSync('/').forEach(function (name) {
      // /starpath holds the packed game data; /dev and /proc stay the program's own.
      if (['dev', 'proc', 'sys', 'starpath'].indexOf(name) >= 0) return;
      var dir = '/' + name;
      try {
        if (!fs.statSync(dir).isDirectory()) return;
      } catch (e) {
        return;
      }
      try {
        FS.mkdir(dir);
      } catch (e) {}
      FS.mount(NODEFS, { root: dir }, dir);
    });
    FS.chdir(process.cwd());
    // What the page fetches later is there from the start, as the page has it once it came
    // (the game's build has later/ beside it; the icon tool, without the game's data, not).
    var index = locateFile('later/first/later.json');
    if (fs.existsSync(index)) {
      var later = JSON.parse(fs.readFileSync(index, 'utf8'));
      later.folders.forEach(function (folder) {
        Module['unpackLater'](fs.readFileSync(locateFile('later/' + later.bundles[folder])));
      });
    }
  });
} else {
  Module['preRun'].push(function () {
    ['noto/NotoColorEmoji.ttf'].forEach(
      function (font) {
        var at = '/usr/share/fonts/truetype/' + font;
        FS.mkdirTree(at.slice(0, at.lastIndexOf('/')));
        FS.symlink('/starpath/fonts/' + font.slice(font.indexOf('/') + 1), at);
      });
  });
}
