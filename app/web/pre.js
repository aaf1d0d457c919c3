// Runs before the game's main. Under Node the command line names host files (scenarios,
// stores, scene folders), so the host's folders are seen at their own paths, and the
// program starts in the folder it was run from. On the page the emoji font packed with the
// data is linked where the front end opens it.
Module['preRun'] = Module['preRun'] || [];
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
