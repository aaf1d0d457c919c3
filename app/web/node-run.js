// node node-run.js BUILD/starpath.js ARGS...: the wasm build with ARGS as its command line.
// Its data file is found beside it, wherever Node was started.
'use strict';
var fs = require('fs');
var path = require('path');
var program = path.resolve(process.argv[2]);
process.argv.splice(2, 1);
var settings = {
  locateFile: function (name) {
    return path.join(path.dirname(program), name);
  },
  // Given here, as this Node's fetch() takes no file paths.
  wasmBinary: fs.readFileSync(program.replace(/\.js$/, '.wasm')),
};
// Run as the page runs it, with a Module object already there (a plain require() would hide
// it behind the program's own `var Module`).
var run = new Function('Module', 'require', '__dirname', '__filename', 'module', 'exports',
  fs.readFileSync(program, 'utf8'));
run(settings, require, path.dirname(program), program, module, module.exports);
