// The page around the game: the loading display with its progress, the message for what
// keeps the game from starting, the first touch (sound, full screen, landscape, the motion
// sensor's permission), the phone's back button, the motion readings the game takes, and the
// offline worker.
// The game finds what it needs in Module: 'motion', 'firstFrameShown', 'storageFull',
// 'storageSaved', 'orientationWanted', 'gameEnded', 'filesWanted', 'cannotDraw'.
// What scripts and tests may rely on: the elements #canvas, #loading (with #progress),
// #message (#message-icon, #message-line, #message-detail) and #notice; the console lines
// "starpath: first frame shown" once the game is up, "starpath: the game has ended", and
// one console error "starpath: LINE (DETAIL)" for what keeps the game from starting; the
// address's options as the command line's (?scene=14&mute is --scene 14 --mute).
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };
  var lastLine = '';  // the game's last line, shown under a message when it stopped
  var failed = false;
  // Made now, so the sensor's listeners have it; the rest is filled in once the files came.
  var Module = window.Module = {motion: null};

  // One icon and one short line in place of the game.
  function show(icon, line, detail) {
    $('loading').hidden = true;
    $('canvas').hidden = true;
    $('message-icon').textContent = icon;
    $('message-line').textContent = line;
    $('message-detail').textContent = detail || '';
    $('message').hidden = false;
  }
  // What keeps the game from starting or going on; the detail goes to the console too.
  function fail(icon, line, detail) {
    if (failed) return;
    failed = true;
    show(icon, line, detail);
    console.error('starpath: ' + line + (detail ? ' (' + detail + ')' : ''));
  }
  function notice(line) {
    $('notice').textContent = line;
    $('notice').hidden = false;
  }

  // A browser without WebGL (or that cannot give a context: no GPU, WebGL turned off).
  function cannotDraw(detail) {
    fail('🖼️', 'This browser cannot draw the game (no WebGL).', detail);
  }

  // ?scene=14&mute is the command line --scene 14 --mute.
  function argumentsOf(search) {
    var args = [];
    new URLSearchParams(search).forEach(function (value, key) {
      args.push('--' + key);
      if (value !== '') args.push(value);
    });
    return args;
  }

  // The whole body of a response, with its progress.
  function readWhole(name, res, onProgress) {
    if (!res.ok) throw {missing: name, detail: res.status + ' ' + res.statusText};
    if (!res.body || !res.body.getReader) return res.arrayBuffer();
    var reader = res.body.getReader(), parts = [], got = 0;
    function pump() {
      return reader.read().then(function (r) {
        if (r.done) {
          var all = new Uint8Array(got), at = 0;
          parts.forEach(function (p) { all.set(p, at); at += p.length; });
          return all.buffer;
        }
        parts.push(r.value);
        got += r.value.length;
        onProgress(got);
        return pump();
      });
    }
    return pump();
  }
  function fetchFailed(name) {
    return function (e) { throw {missing: name, detail: String(e)}; };
  }

  // A file as this build has it: its size and digest are build.json's.
  function checked(name, buf, want) {
    if (buf.byteLength !== want.size)
      throw {damaged: name, detail: buf.byteLength + ' bytes, ' + want.size + ' expected'};
    if (!(window.crypto && crypto.subtle)) return buf;
    return crypto.subtle.digest('SHA-256', buf).then(function (d) {
      var hex = Array.prototype.map.call(new Uint8Array(d), function (b) {
        return ('0' + b.toString(16)).slice(-2);
      }).join('');
      if (hex !== want.sha256) throw {damaged: name, detail: 'its contents differ'};
      return buf;
    });
  }

  // The whole file with its progress, checked against the size and digest of this build.
  function fetchChecked(name, want, onProgress) {
    return fetch(name).then(function (res) {
      return readWhole(name, res, onProgress);
    }, fetchFailed(name)).then(function (buf) { return checked(name, buf, want); });
  }

  function fileTrouble(e) {
    if (e && e.missing) fail('📦', 'A game file is missing: ' + e.missing, e.detail);
    else if (e && e.damaged) fail('📦', 'A game file is damaged: ' + e.damaged, e.detail);
    else fail('⚠️', 'The game could not start.', String(e && e.message || e));
  }

  // The first touch: browsers keep sound, full screen and the motion sensor locked until
  // the player does something. Tried again on each touch until the sound runs.
  var motionAsked = false;
  function unlock(event) {
    var sdl = Module['SDL2'];
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state !== 'running' && ctx.resume) ctx.resume();
    var touch = event.type === 'touchend';  // the touch's end is what lets a page go full screen
    if (touch && !document.fullscreenElement && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(lockOrientation,
                                                                             function () {});
    }
    if (!motionAsked) {
      motionAsked = true;
      askMotion();
    }
    if (ctx && ctx.state === 'running') {
      ['pointerup', 'touchend', 'keydown'].forEach(function (t) {
        document.removeEventListener(t, unlock, true);
      });
    }
  }
  ['pointerup', 'touchend', 'keydown'].forEach(function (t) {
    document.addEventListener(t, unlock, true);
  });

  // The phone's back button is the game's back key (an activity to the home map, the home
  // map to the cover, the cover to its exit question), not a way off the page: from the
  // first touch the page holds one step of history and takes it back at each press. Browsers
  // skip a step a page adds with no touch since, so it is held again at every touch too.
  var backHeld = false, ended = false;
  function holdBack() {
    if (backHeld || ended || !window.history || !history.pushState) return;
    backHeld = true;
    history.pushState({starpath: 'back'}, '');
  }
  window.addEventListener('popstate', function () {
    if (!backHeld || ended) return;
    backHeld = false;
    ['keydown', 'keyup'].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, {key: 'Escape', code: 'Escape', keyCode: 27,
                                                    which: 27}));
    });
    holdBack();
  });
  ['pointerup', 'touchend', 'keydown'].forEach(function (t) {
    document.addEventListener(t, holdBack, true);
  });

  var wantedOrientation = 'landscape';
  function lockOrientation() {
    if (screen.orientation && screen.orientation.lock)
      screen.orientation.lock(wantedOrientation).catch(function () {});
  }

  // The sensor: the device's push against gravity in m/s², in the device's axes (the game
  // turns them to the screen). devicemotion where it has gravity in it, else worked out
  // from deviceorientation's angles. Nothing is set while no reading came: the keys and
  // the mouse stand in then.
  var G = 9.80665, fromMotion = false;
  function onMotion(e) {
    var a = e.accelerationIncludingGravity;
    if (!a || a.x === null || a.y === null || a.z === null) return;
    fromMotion = true;
    Module['motion'] = [a.x, a.y, a.z];
  }
  function onOrientation(e) {
    if (fromMotion || e.beta === null || e.gamma === null) return;
    var b = e.beta * Math.PI / 180, g = e.gamma * Math.PI / 180;
    Module['motion'] = [-G * Math.cos(b) * Math.sin(g), G * Math.sin(b),
                        G * Math.cos(b) * Math.cos(g)];
  }
  function listenMotion() {
    window.addEventListener('devicemotion', onMotion);
    window.addEventListener('deviceorientation', onOrientation);
  }
  // Some browsers send the readings only once the player allowed it, asked during a touch;
  // the listeners are there from the start for those that need no asking.
  function askMotion() {
    var ask = window.DeviceMotionEvent && DeviceMotionEvent.requestPermission;
    if (typeof ask !== 'function') return;
    DeviceMotionEvent.requestPermission().then(function (answer) {
      if (answer !== 'granted')
        console.log('starpath: motion sensor refused; the arrow keys tilt instead');
    }, function () {});
  }
  listenMotion();

  // The second copy of the progress store (app/web/lasting_file.cpp), opened and read
  // before the game starts; without it the first copy, in localStorage, is kept alone.
  function openProgress() {
    return new Promise(function (resolve) {
      setTimeout(resolve, 3000);  // a store that never answers keeps no one waiting
      try {
        var req = indexedDB.open('starpath', 1);
        req.onupgradeneeded = function () { req.result.createObjectStore('files'); };
        req.onerror = function () { resolve(); };
        req.onsuccess = function () {
          var db = req.result, files = {};
          var cursor = db.transaction('files', 'readonly').objectStore('files').openCursor();
          cursor.onerror = function () { resolve(); };
          cursor.onsuccess = function () {
            var at = cursor.result;
            if (at) {
              files[at.key] = at.value;
              at.continue();
              return;
            }
            Module.progressDb = db;
            Module.progressFiles = files;
            resolve();
          };
        };
      } catch (e) {
        resolve();
      }
    });
  }

  // A folder of files that come after the first frame (build.json's "later"), asked for by
  // the game once it is up: fetched, checked and unpacked beside the rest. One that cannot be
  // had is said once here; the game then names each clip it lacks, as for any missing file.
  var laterAsked = {};
  function fetchLater(build, folder) {
    if (laterAsked[folder]) return;  // a language chosen again has its files already
    laterAsked[folder] = true;
    var later = build.later || {};
    var name = Object.keys(later).filter(function (n) { return later[n].folder === folder; })[0];
    if (!name) return;
    fetchChecked(name, later[name], function () {}).then(function (buf) {
      Module.unpackLater(buf);
      keepLater(build, name, buf);
    }).catch(function (e) {
      console.error('starpath: ' + (e && e.missing ? 'a game file is missing: ' + e.missing
                                    : e && e.damaged ? 'a game file is damaged: ' + e.damaged
                                    : 'a game file cannot be used: ' + name) +
                    ' (' + (e && e.detail || String(e && e.message || e)) + ')');
      (Module.arrived = Module.arrived || []).push(folder);
    });
  }

  // The chosen language's file goes into this version's set for offline play: a first visit
  // fetches it before the worker serves the page, so the worker would not see it.
  function keepLater(build, name, buf) {
    if (!window.caches || !('serviceWorker' in navigator)) return;
    caches.open('starpath-' + build.version).then(function (cache) {
      return cache.put(name, new Response(buf, {headers: {'Content-Type': 'application/octet-stream'}}));
    }).catch(function () {});
  }

  // A named moment of the start, for the timeline (bench/web/bench.js reads them).
  function mark(what) {
    if (window.performance && performance.mark) performance.mark('starpath: ' + what);
  }

  // The program's files are asked for at once, beside build.json, and the program compiles
  // while it comes in; each is checked against build.json before the game reads it.
  var got = {data: 0, wasm: 0}, sizes = null;
  function progress() {
    if (sizes) $('progress').value = (got.data + got.wasm) / sizes;
  }
  var dataCame = null, wasmCame = null, wasmCompiled = null;
  function fetchProgram() {
    dataCame = fetch('starpath.data').then(function (res) {
      return readWhole('starpath.data', res, function (n) { got.data = n; progress(); });
    }, fetchFailed('starpath.data'));
    wasmCame = fetch('starpath.wasm').then(function (res) {
      var whole = readWhole('starpath.wasm', res.ok ? res.clone() : res,
                            function (n) { got.wasm = n; progress(); });
      // Compiling from the bytes as they come needs the server to call them
      // application/wasm; elsewhere it waits for the whole file.
      var fromBytes = function () {
        return whole.then(function (b) { return WebAssembly.compile(b); });
      };
      wasmCompiled = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(res).catch(fromBytes)
                                                  : fromBytes();
      wasmCompiled.catch(function () {});  // a damaged file is said by its check
      return whole;
    }, fetchFailed('starpath.wasm'));
    [dataCame, wasmCame].forEach(function (p) { p.catch(function () {}); });  // said by start()
  }

  function start(build) {
    mark('build.json');
    var data = build.files['starpath.data'], wasm = build.files['starpath.wasm'];
    sizes = data.size + wasm.size;
    progress();
    return Promise.all([
      dataCame.then(function (buf) { return checked('starpath.data', buf, data); }),
      wasmCame.then(function (buf) { return checked('starpath.wasm', buf, wasm); }),
      openProgress(),
    ]).then(function (files) {
      mark('files checked');
      Object.assign(Module, {
        arguments: argumentsOf(location.search),
        canvas: $('canvas'),
        // The module compiled while it came (the same bytes as the checked ones).
        instantiateWasm: function (imports, receive) {
          wasmCompiled.then(function (module) {
            return WebAssembly.instantiate(module, imports).then(function (instance) {
              receive(instance, module);
            });
          }).catch(function (e) {
            fail('📦', 'A game file is damaged: starpath.wasm', String(e && e.message || e));
          });
          return {};
        },
        getPreloadedPackage: function (name) {
          return name.indexOf('starpath.data') >= 0 ? files[0] : null;
        },
        locateFile: function (name) { return name; },
        print: function (line) {
          lastLine = line;
          console.log(line);
        },
        printErr: function (line) {
          lastLine = line;
          console.warn(line);
        },
        onAbort: function (what) {
          fail('⚠️', 'The game stopped.', String(what));
        },
        // As on the command line: 2 is a bad option (here the address's), 1 a game file
        // that cannot be used.
        onExit: function (code) {
          if (code === 2) fail('⚠️', 'The game does not know what the address asks for.', lastLine);
          else if (code !== 0) fail('📦', 'A game file is missing or damaged.', lastLine);
        },
        firstFrameShown: function () {
          mark('first frame');
          $('loading').hidden = true;
          console.log('starpath: first frame shown');
          keepOffline();
        },
        filesWanted: function (folder) { fetchLater(build, folder); },
        cannotDraw: cannotDraw,
        storageFull: function () {
          notice('💾 The browser\u2019s storage is full: progress is not being saved.');
        },
        storageSaved: function () {
          $('notice').hidden = true;
        },
        orientationWanted: function (way) {
          wantedOrientation = way;
          if (document.fullscreenElement) lockOrientation();
        },
        // A page cannot close itself: the goodbye stays until a tap starts again.
        gameEnded: function () {
          ended = true;  // the back button leaves the page again
          show('👋', 'See you soon!');
          console.log('starpath: the game has ended');
          $('message').addEventListener('click', function () { location.reload(); });
        },
        onRuntimeInitialized: function () { mark('program ready'); },
      });
      var script = document.createElement('script');
      script.src = 'starpath.js';
      script.onload = function () { mark('script'); };
      script.onerror = function () { fail('📦', 'A game file is missing: starpath.js'); };
      document.body.appendChild(script);
    });
  }

  window.addEventListener('error', function (e) {
    if (!failed && e.message) console.log('starpath: page error: ' + e.message);
  });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('🧩', 'This browser cannot run the game (no WebAssembly).');
    return;
  }
  // The game's drawing context, made now, while the files come in, rather than after them:
  // it costs as much as everything else the bare canvas needs. Its settings are those the
  // game's renderer asks for (no alpha, a depth buffer, no stencil, no antialiasing).
  var gl = null;
  try {
    gl = window.WebGLRenderingContext &&
         $('canvas').getContext('webgl', {alpha: false, depth: true, stencil: false, antialias: false});
  } catch (e) {}
  if (!gl) {
    cannotDraw();
    return;
  }
  Module.preinitializedWebGLContext = gl;
  // The extensions the game's GL layer turns on as it starts, turned on now for the same
  // reason.
  (gl.getSupportedExtensions() || []).forEach(function (ext) {
    if (ext.indexOf('lose_context') < 0 && ext.indexOf('debug') < 0) gl.getExtension(ext);
  });
  // The offline worker, once the first frame is up: on a first visit it fetches the whole
  // version again, which would only slow the page's own first load.
  function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    // Asked for a newer version at every start: a found one is fetched whole in the
    // background and takes over at the next start.
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      if (reg.active) reg.update().catch(function () {});  // offline: the kept version plays
    }, function (e) {
      console.log('starpath: no offline play here (' + e.message + ')');
    });
  }
  fetchProgram();
  fetch('build.json', {cache: 'no-cache'}).then(function (res) {
    if (!res.ok) throw {missing: 'build.json', detail: res.status + ' ' + res.statusText};
    return res.json().catch(function (e) { throw {damaged: 'build.json', detail: String(e)}; });
  }, function (e) {
    throw {missing: 'build.json', detail: String(e)};
  }).then(start).catch(fileTrouble);
})();
