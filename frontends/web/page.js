// The page's side of the web front-end: the canvas, the key queue, the
// timers the program waits on, the end-of-program notice, and opening an
// issue's files from the reader's disk (a picker, a folder, a drop, a .zip).
// Nothing leaves the page.
(function () {
  'use strict';
  const kTimerClamp = 4;                  // ms: Chromium stretches chained short timers to this
  const kSpin = 0.5;                      // ms: a timed pause's end, waited for on the clock
  const kStep = 0.1;                      // ms: the clock's step in a page that is not isolated
  const kMostFileBytes = 32 * 1024 * 1024;  // an issue's file larger than this is refused
  const kView = [720, 400];               // the screen's area: the text page's pixels, which the
                                          // title picture covers too, as both filled the monitor

  const bc = {
    keys: [],            // key events not yet taken by the program: {code, packed}
    codes: new Set(),    // the KeyboardEvent.code values the PC keyboard has
    wake: null,          // ends the program's wait for input
    tail: null,          // the rest of a timed pause, run by message passing
    endReading: NaN,     // the clock's reading when the last timed pause ended on time
    endAt: 0,            // and that pause's deadline, the time it stands for
    channel: new MessageChannel(),
    running: true,       // the program runs (it may be waiting); the page starts it at once
    stop: false,         // the program is asked to end (another issue is opened)
    folder: '/issue',    // the issue's folder in the page's file system
    opened: 0,           // issues opened so far
    image: null,         // the canvas's pixels: a view of the program's memory
    imageAt: 0,          // where in that memory
    frames: 0,           // frames drawn, for the tests and benchmarks
    waiting: false,      // the program waits for input and the screen shows all it did
    firstFrame: 0,       // ms after the page's start at which the first frame was drawn
    measuring: false,    // the benchmarks keep key latencies and the trace while this is set
    keyAt: 0,            // the time of the key whose frame is not drawn yet, when measuring
    latencies: [],       // ms from each key to its frame, when measuring
    trace: [],           // {at, line}: the program's trace and its waits, when measuring
  };
  Module.bcnews = bc;

  // The program's clock: ms since the page's start. The browser counts in
  // steps of 0.1 ms whose turns fall at a random point of each step, so a
  // reading is the true time give or take a step, and the first reading of a
  // new step comes on average half a step before its value. A timed pause
  // that saw its deadline's step begin therefore ended on its deadline, on
  // average: until the clock turns again it reads the deadline, so that a
  // delay that follows starts from where the last ended, not up to a step
  // later, and a run of delays keeps its length.
  Module.bcnewsClock = () => {
    const now = performance.now();
    return now === bc.endReading ? bc.endAt : now;
  };
  bc.channel.port1.onmessage = () => { const f = bc.tail; bc.tail = null; if (f) f(); };

  function $(id) { return document.getElementById(id); }

  // ---------------------------------------------------------------------
  // The screen: whole-number scaling of its area to the page, in device pixels.
  function fit() {
    const canvas = $('screen');
    const ratio = window.devicePixelRatio || 1;
    const bar = $('bar').offsetHeight;
    const w = window.innerWidth * ratio, h = (window.innerHeight - bar) * ratio;
    let scale = Math.floor(Math.min(w / kView[0], h / kView[1]));
    let cw, ch;
    if (scale >= 1) { cw = kView[0] * scale; ch = kView[1] * scale; }
    else { scale = Math.min(w / kView[0], h / kView[1]); cw = kView[0] * scale; ch = kView[1] * scale; }
    canvas.style.width = (cw / ratio) + 'px';
    canvas.style.height = (ch / ratio) + 'px';
  }
  window.addEventListener('resize', fit);

  // A box of the canvas from the program's pixels (RGBA, width x height);
  // another size starts a new picture, drawn whole.
  Module.bcnewsDraw = function (rgba, width, height, x, y, boxWidth, boxHeight) {
    const canvas = $('screen');
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fit();
      x = 0;
      y = 0;
      boxWidth = width;
      boxHeight = height;
    }
    // The program's pixels as they are, not copied (a view of its memory,
    // made again when the memory grew or the picture moved).
    if (!bc.image || bc.image.data.buffer !== HEAPU8.buffer || bc.imageAt !== rgba || bc.image.width !== width ||
        bc.image.height !== height) {
      bc.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      bc.imageAt = rgba;
    }
    canvas.getContext('2d').putImageData(bc.image, 0, 0, x, y, boxWidth, boxHeight);
    if (!bc.frames++) bc.firstFrame = performance.now();
    if (bc.keyAt) { bc.latencies.push(performance.now() - bc.keyAt); bc.keyAt = 0; }
  };


  // ---------------------------------------------------------------------
  // Waits until the clock reads `until` (ms; -1: no time). A wait for input
  // ends at the first key too; a timed pause waits on plain timers to within
  // the clamp, then by message passing, so that short delays are not
  // stretched, and its last fraction of a millisecond on the clock itself.
  Module.bcnewsPause = function (until, forInput) {
    return new Promise((resolve) => {
      if (forInput) {
        if (bc.keys.length || bc.stop) { resolve(); return; }
        let timer = 0;
        if (bc.measuring) bc.trace.push({ at: performance.now(), line: 'wait' });
        bc.waiting = true;
        bc.wake = () => { bc.wake = null; bc.waiting = false; clearTimeout(timer); resolve(); };
        if (until >= 0) timer = setTimeout(bc.wake, until - Module.bcnewsClock());
        return;
      }
      const end = until;
      if (end <= Module.bcnewsClock()) { resolve(); return; }
      bc.endReading = NaN;
      const step = () => {
        let now = performance.now();
        const left = end - now;
        if (left > kTimerClamp) setTimeout(step, left - kTimerClamp);
        else if (left > kSpin) { bc.tail = step; bc.channel.port2.postMessage(0); }
        else {
          // A message may wait behind the browser's drawing of the canvas;
          // the clock does not. A pause that saw its step begin ended on time.
          if (now < end) {
            while ((now = performance.now()) < end) {}
            if (now - end < kStep) { bc.endReading = now; bc.endAt = end; }
          }
          resolve();
        }
      };
      step();
    });
  };
  Module.bcnewsStopAsked = () => bc.stop;
  Module.bcnewsBell = () => {};
  Module.bcnewsTrace = (line) => { if (bc.measuring) bc.trace.push({ at: performance.now(), line: line }); };

  // ---------------------------------------------------------------------
  // Keys: by place on the keyboard, with the modifiers in bits 0..2 and the
  // locks above. The keys the reader may use are kept from the browser, but
  // for the function keys (the browser's own reload, full screen, tools).
  Module.bcnewsKeyCodes = (list) => { bc.codes = new Set(list.split(',')); };
  Module.bcnewsNextKey = function (code, size) {
    const key = bc.keys.shift();
    if (!key) return -1;
    stringToUTF8(key.code, code, size);
    return key.packed;
  };
  window.addEventListener('keydown', (e) => {
    if (!bc.running) {
      if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space') { e.preventDefault(); start(); }
      return;
    }
    if (!bc.codes.has(e.code) || e.metaKey) return;
    if (!/^F[0-9]+$/.test(e.code)) e.preventDefault();
    const packed = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
        (e.getModifierState('CapsLock') ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
    bc.keys.push({ code: e.code, packed: packed });
    if (bc.measuring && !bc.keyAt) bc.keyAt = e.timeStamp;
    if (bc.wake) bc.wake();
  });

  // ---------------------------------------------------------------------
  // Runs and their end.
  // The files of issues opened before the one about to run are let go.
  function forgetOtherIssues() {
    for (const name of FS.readdir('/')) {
      const folder = '/' + name;
      if (!/^opened[0-9]+$/.test(name) || folder === bc.folder) continue;
      for (const f of FS.readdir(folder)) if (f !== '.' && f !== '..') FS.unlink(folder + '/' + f);
      FS.rmdir(folder);
    }
  }

  function start() {
    if (bc.running) return;
    forgetOtherIssues();
    $('ended').hidden = true;
    bc.keys = [];
    bc.stop = false;
    bc.running = true;
    Module.ccall('BcnewsRun', null, ['string'], [bc.folder], { async: true });
  }
  bc.start = start;
  Module.bcnewsEnded = function (status, message) {
    bc.running = false;
    if (bc.stop) { setTimeout(start, 0); return; }  // another issue was opened: run it once this run is over
    $('ended-text').textContent = status === 0 ? 'The reader has ended.'
        : 'The reader ended with an error (status ' + status + ')' + (message ? ': ' + message : '.');
    $('ended').hidden = false;
    $('again').focus();
  };
  function runFolder(folder) {
    bc.folder = folder;
    if (bc.running) { bc.stop = true; if (bc.wake) bc.wake(); } else start();
  }

  // ---------------------------------------------------------------------
  // Another issue: its files, or the members of its .zip archive (stored or
  // deflated, inflated by the browser), go into a folder of their own by
  // their bare names, and the program runs on that folder.
  async function readLimited(stream) {
    const reader = stream.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > kMostFileBytes) { reader.cancel(); throw new Error('a member is larger than 32 MiB'); }
      parts.push(value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  async function unzip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= 0 && i >= bytes.length - 65557; --i)
      if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    if (end < 0) throw new Error('it is not a zip archive');
    const damaged = new Error('the archive is damaged');
    const count = view.getUint16(end + 10, true);
    let p = view.getUint32(end + 16, true);
    const members = [];
    for (let n = 0; n < count; ++n) {
      if (p + 46 > bytes.length || view.getUint32(p, true) !== 0x02014b50) throw damaged;
      const flags = view.getUint16(p + 8, true), method = view.getUint16(p + 10, true);
      const packedSize = view.getUint32(p + 20, true);
      const nameLength = view.getUint16(p + 28, true);
      const skip = nameLength + view.getUint16(p + 30, true) + view.getUint16(p + 32, true);
      const local = view.getUint32(p + 42, true);
      if (p + 46 + nameLength > bytes.length) throw damaged;
      const name = new TextDecoder().decode(bytes.subarray(p + 46, p + 46 + nameLength));
      p += 46 + skip;
      if (name.endsWith('/')) continue;
      if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50) throw damaged;
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packedSize > bytes.length) throw damaged;
      if (flags & 1) throw new Error(name + ' is encrypted');
      const raw = bytes.subarray(start, start + packedSize);
      let data;
      if (method === 0) data = raw.slice();
      else if (method === 8) {
        try {
          data = await readLimited(new Blob([raw]).stream().pipeThrough(new DecompressionStream('deflate-raw')));
        } catch (e) {
          throw e.message.includes('32 MiB') ? e : new Error(name + ' cannot be inflated');
        }
      } else throw new Error(name + ' is packed in a way the page cannot unpack (method ' + method + ')');
      members.push({ name: name, data: data });
    }
    return members;
  }

  async function openFiles(files) {
    const notice = $('notice');
    try {
      const entries = [];
      for (const f of files) {
        if (f.size > kMostFileBytes) throw new Error(f.name + ' is larger than 32 MiB');
        const bytes = new Uint8Array(await f.arrayBuffer());
        if (/\.zip$/i.test(f.name)) {
          try { entries.push(...await unzip(bytes)); } catch (e) { throw new Error(f.name + ': ' + e.message); }
        } else entries.push({ name: f.name, data: bytes });
      }
      if (!entries.length) throw new Error('no files were given');
      const folder = '/opened' + (++bc.opened);
      FS.mkdir(folder);
      for (const e of entries) {
        const base = e.name.split(/[\\/]/).pop();
        if (base && base !== '.' && base !== '..') FS.writeFile(folder + '/' + base, e.data);
      }
      notice.textContent = 'Reading ' + entries.length + ' file' + (entries.length === 1 ? '' : 's') +
          ' from your disk.';
      runFolder(folder);
    } catch (e) {
      notice.textContent = 'That issue cannot be opened: ' + e.message;
    }
  }
  bc.openFiles = openFiles;

  // The files of what was dropped: files as they are, a folder's files (its
  // own folders' too), at most kMostDroppedFiles of them.
  const kMostDroppedFiles = 1000;
  async function droppedFiles(entries) {
    const files = [];
    const walk = async (entry) => {
      if (files.length > kMostDroppedFiles) throw new Error('more than ' + kMostDroppedFiles + ' files were dropped');
      if (entry.isFile) { files.push(await new Promise((ok, no) => entry.file(ok, no))); return; }
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((ok, no) => reader.readEntries(ok, no));
        if (!batch.length) break;
        for (const e of batch) await walk(e);
      }
    };
    for (const e of entries) await walk(e);
    return files;
  }

  function setUp() {
    for (const id of ['pick-files', 'pick-folder']) {
      $(id).addEventListener('change', (e) => { openFiles(Array.from(e.target.files)); e.target.value = ''; });
    }
    for (const id of ['open-files', 'open-folder', 'again']) {
      $(id).addEventListener('click', (e) => {
        e.currentTarget.blur();
        if (id === 'again') start(); else $(id === 'open-files' ? 'pick-files' : 'pick-folder').click();
      });
    }
    document.addEventListener('dragover', (e) => { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const entries = Array.from(e.dataTransfer.items || []).map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
      if (entries.length && entries.every(Boolean)) droppedFiles(entries).then(openFiles, (why) => {
        $('notice').textContent = 'That issue cannot be opened: ' + why.message;
      });
      else openFiles(Array.from(e.dataTransfer.files));
    });
    fit();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', setUp); else setUp();
})();
