// The page's side of the web front-end: the canvas, the key queue, the
// timers the program waits on, the screen's text for screen readers, the
// on-screen keys, the end-of-program notice, and opening an issue: from the
// reader's disk (a picker, a folder, a drop, a .zip) or, on a web server, by
// its address beside the page. Files opened from disk stay in the page.
(function () {
  'use strict';
  const kTimerClamp = 4;                  // ms: Chromium stretches chained short timers to this
  const kSpin = 0.5;                      // ms: a timed pause's end, waited for on the clock
  const kMostFileBytes = 32 * 1024 * 1024;  // an issue's file larger than this is refused (but for archives)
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
    running: false,      // the program runs (it may be waiting); the page starts it once it is loaded
    stop: false,         // the program is asked to end (another issue is opened)
    folder: '/issue',    // the issue's folder in the page's file system
    opened: 0,           // issues opened so far
    image: null,         // the canvas's pixels: a view of the program's memory
    imageAt: 0,          // where in that memory
    frames: 0,           // frames drawn, for the tests and benchmarks
    waiting: false,      // the program waits for input and the screen shows all it did
    anyKey: 0,           // what its wait takes: 0 its keys, 1 any keystroke, 2 any key press
    highlighted: '',     // the text of the screen's highlighted bar, as last announced
    firstFrame: 0,       // ms after the page's start at which the first frame was drawn
    measuring: false,    // the benchmarks keep key latencies and the trace while this is set
    keyAt: 0,            // the time of the key whose frame is not drawn yet, when measuring
    latencies: [],       // ms from each key to its frame, when measuring
    trace: [],           // {at, line}: the program's trace and its waits, when measuring
  };
  Module.bcnews = bc;

  // The program's clock: ms since the page's start. The browser counts in
  // steps (0.1 ms in Chromium, 1 ms in Firefox, for a page that is not
  // isolated), measured here as the least turn of two; a step's turns may fall
  // at a random point of it, so a reading is the true time give or take a
  // step. A timed pause that saw its deadline's step begin therefore ended on
  // its deadline, on average: until the clock turns again it reads the
  // deadline, so that a delay that follows starts from where the last ended,
  // not up to a step later, and a run of delays keeps its length.
  const clockStep = (() => {
    let last = performance.now(), step = Infinity;
    for (let turns = 0; turns < 2;) {
      const now = performance.now();
      if (now !== last) { step = Math.min(step, now - last); last = now; ++turns; }
    }
    return step;
  })();
  Module.bcnewsClock = () => {
    const now = performance.now();
    return now === bc.endReading ? bc.endAt : now;
  };
  bc.channel.port1.onmessage = () => { const f = bc.tail; bc.tail = null; if (f) f(); };

  function $(id) { return document.getElementById(id); }

  // Start-up: the WebAssembly compiled from the bytes the page holds (never
  // fetched: the page's policy lets it fetch from its own server alone), and a
  // failure to start shown on the page with its reason.
  function failed(why) {
    if (bc.failed) return;
    bc.failed = true;
    bc.running = false;
    const show = () => {
      $('ended-text').textContent = 'The reader cannot start in this browser: ' + why;
      $('again').hidden = true;
      $('ended').hidden = false;
    };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', show); else show();
  }
  Module.instantiateWasm = (imports, receive) => {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports)
        .then((made) => receive(made.instance), (e) => failed(String(e && e.message || e)));
    return {};
  };
  Module.onAbort = (what) => failed(String(what));
  window.addEventListener('error', (e) => { if (!bc.frames) failed(e.message); });

  // ---------------------------------------------------------------------
  // The screen: the program scales its raster sharply into the display area
  // (4:3, or square pixels where asked: ?aspect=square or the control) of the
  // page's screen, in device pixels, which the canvas then shows one for
  // one. On a phone (touch, or a page narrower than the raster) the display
  // takes the page's width, in portrait and landscape alike, and the page
  // scrolls.
  bc.output = [kView[0], kView[1]];
  bc.square = new URLSearchParams(location.search).get('aspect') === 'square';
  bc.outputChanged = false;
  Module.bcnewsOutput = (which) => {
    if (which === 2) return bc.square ? 1 : 0;
    if (which < 2) return bc.output[which];
    const changed = bc.outputChanged;
    bc.outputChanged = false;
    return changed ? 1 : 0;
  };
  function fit() {
    const view = $('view');
    const ratio = window.devicePixelRatio || 1;
    const phone = window.innerWidth < kView[0] || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
    document.documentElement.classList.toggle('phone', phone);
    const output = [Math.round(view.clientWidth * ratio), phone ? 1 << 20 : Math.round(view.clientHeight * ratio)];
    if (output[0] === bc.output[0] && output[1] === bc.output[1]) return;
    bc.output = output;
    bc.outputChanged = true;
    if (bc.wake) bc.wake();
  }
  function setSquare(square) {
    bc.square = square;
    $('square').setAttribute('aria-pressed', String(square));
    bc.outputChanged = true;
    if (bc.wake) bc.wake();
  }
  Module.bcnewsRaster = (at, width, height) => { bc.raster = { at: at, width: width, height: height }; };

  // A box of the canvas from the program's pixels (RGBA, width x height);
  // another size starts a new picture, drawn whole.
  Module.bcnewsDraw = function (rgba, width, height, x, y, boxWidth, boxHeight) {
    const canvas = $('screen');
    if (canvas.width !== width || canvas.height !== height) {
      const ratio = window.devicePixelRatio || 1;
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = (width / ratio) + 'px';
      canvas.style.height = (height / ratio) + 'px';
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
          if (now < end) while ((now = performance.now()) < end) {}
          if (now - end < clockStep) { bc.endReading = now; bc.endAt = end; }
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
  // The screen's text, for screen readers: its rows as a list, the bars the
  // program highlights marked, the first of them (the list's highlight bar)
  // announced when it changes. It comes when the program waits for input.
  Module.bcnewsMirror = function (text, graphics) {
    const list = $('mirror');
    const lines = graphics ? [] : text.split('\n');
    const marks = lines.slice(25).map((l) => l.split(' ').map(Number));
    const items = [];
    if (graphics) {
      const li = document.createElement('li');
      li.textContent = 'The title picture.';
      items.push(li);
    }
    let highlighted = '';
    lines.slice(0, 25).forEach((row, n) => {
      if (!row.trim()) return;
      const li = document.createElement('li');
      li.value = n + 1;
      let at = 0;
      for (const m of marks) {
        const first = m[1], last = m[2];
        if (m[0] !== n) continue;
        li.append(row.slice(at, first));
        const mark = document.createElement('mark');
        mark.textContent = row.slice(first, last + 1);
        li.append(mark);
        li.setAttribute('aria-current', 'true');
        if (!highlighted) highlighted = mark.textContent.trim();
        at = last + 1;
      }
      li.append(row.slice(at));
      items.push(li);
    });
    list.replaceChildren(...items);
    if (highlighted !== bc.highlighted) {
      bc.highlighted = highlighted;
      $('said').textContent = highlighted ? 'Highlighted: ' + highlighted : '';
    }
  };
  Module.bcnewsWaitsFor = (anyKey) => { bc.anyKey = anyKey; };

  // ---------------------------------------------------------------------
  // Keys: by place on the keyboard, with the modifiers in bits 0..2 and the
  // locks above. They reach the program while the screen (or nothing) has
  // the focus; a control of the page keeps its own. The browser keeps its
  // function keys and every combination with Ctrl, Alt or Meta, which the
  // issue never asks for, but for Alt with the numeric pad (a character by
  // its code). F2 moves the focus between the screen and the page's controls.
  const kFocusKey = 'F2';
  Module.bcnewsKeyCodes = (list) => { bc.codes = new Set(list.split(',')); };
  Module.bcnewsNextKey = function (code, size) {
    const key = bc.keys.shift();
    if (!key) return -1;
    stringToUTF8(key.code, code, size);
    return key.packed;
  };
  function give(code, packed, at) {
    bc.keys.push({ code: code, packed: packed });
    if (bc.measuring && !bc.keyAt) bc.keyAt = at;
    if (bc.wake) bc.wake();
  }
  function screenHasFocus() {
    const a = document.activeElement;
    return !a || a === document.body || a === $('screen');
  }
  function forTheBrowser(e) {
    if (/^(Shift|Control|Alt|Meta)(Left|Right)$/.test(e.code)) return e.metaKey && !/^Meta/.test(e.code);
    if (e.ctrlKey || e.metaKey) return true;
    return e.altKey && !/^Numpad/.test(e.code);
  }
  window.addEventListener('keydown', (e) => {
    if (e.code === kFocusKey && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      if (screenHasFocus()) ($('ended').hidden ? $('open-files') : $('again')).focus(); else $('screen').focus();
      return;
    }
    if (!screenHasFocus()) return;
    if (!bc.running) {
      if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space') { e.preventDefault(); start(); }
      return;
    }
    if (!bc.codes.has(e.code) || forTheBrowser(e)) return;
    if (!/^F[0-9]+$/.test(e.code)) e.preventDefault();
    const packed = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
        (e.getModifierState('CapsLock') ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
    give(e.code, packed, e.timeStamp);
  });

  // A tap (or click) on the screen is a key where any key will do: a
  // keystroke of the space bar where the program takes a key, a press of
  // Shift where it waits for a key press alone.
  function tapped(e) {
    if (!bc.running || !bc.anyKey) return;
    give(bc.anyKey === 1 ? 'Space' : 'ShiftLeft', 0, e.timeStamp);
  }
  // The on-screen keys: each gives its key; shown where the device has touch,
  // or when the reader asks.
  function showKeys(shown) {
    $('keys').hidden = !shown;
    $('show-keys').setAttribute('aria-pressed', String(shown));
    fit();
  }

  // ---------------------------------------------------------------------
  // Runs and their end.
  // The files of issues opened before the one about to run are let go.
  function forgetOtherIssues() {
    const remove = (path) => {
      if (FS.isDir(FS.stat(path).mode)) {
        for (const f of FS.readdir(path)) if (f !== '.' && f !== '..') remove(path + '/' + f);
        FS.rmdir(path);
      } else FS.unlink(path);
    };
    for (const name of FS.readdir('/')) {
      const folder = '/' + name;
      if (/^opened[0-9]+$/.test(name) && !bc.folder.startsWith(folder + '/') && bc.folder !== folder) remove(folder);
    }
  }

  function start() {
    if (bc.running || bc.failed) return;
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
    if (screenHasFocus()) $('again').focus();
  };
  function runFolder(folder) {
    bc.folder = folder;
    if (bc.running) { bc.stop = true; if (bc.wake) bc.wake(); } else start();
  }

  // ---------------------------------------------------------------------
  // Another issue: its files, or the members of its .zip archive (stored or
  // deflated, inflated by the browser), held to the program's own bounds for
  // archives (which it hands the page at start): at most so many members and
  // so many bytes unpacked in all; a member that is larger than the largest
  // the program reads, damaged, encrypted, packed in another way or whose
  // CRC-32 differs is a file that cannot be read (the program's "access
  // denied"). Names are kept with their folders, "./" and '/' at their start
  // left off, and a name that climbs out with ".." is left out; the issue's
  // files stand at the archive's top or inside its one folder.
  const bounds = { members: 0, unpacked: 0, member: 0, archive: 0 };
  Module.bcnewsArchiveBounds = (members, unpacked, member, archive) => {
    bounds.members = members; bounds.unpacked = unpacked; bounds.member = member; bounds.archive = archive;
  };
  // The largest file the page takes: an archive to the program's bound.
  const largest = (name) => (/\.zip$/i.test(name) ? bounds.archive : kMostFileBytes);
  const tooLarge = (name) => (/\.zip$/i.test(name)
    ? 'is larger than ' + (bounds.archive >> 20) + ' MiB, more than an issue\'s archive needs' : 'is larger than 32 MiB');
  const kUnreadable = null;  // the data of a member that cannot be read

  const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  // A member's name as the program takes it: '/' between folders, no leading
  // "./" or '/'; '' for one that climbs out with "..".
  function memberName(raw) {
    let s = raw.replace(/\\/g, '/');
    while (s.startsWith('./') || s.startsWith('/')) s = s.slice(s[0] === '/' ? 1 : 2);
    if (s === '..' || s.startsWith('../') || s.includes('/../')) return '';
    return s;
  }

  // Inflates raw deflated bytes, at most `most` of them; null when the
  // bytes are damaged or unpack to more.
  async function inflate(raw, most) {
    const reader = new Blob([raw]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let total = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        total += value.length;
        if (total > most) { reader.cancel().catch(() => {}); return null; }
        parts.push(value);
      }
    } catch (e) {
      return null;
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  // The entries of a zip: {name, flags, method, sum, packed, size, start} by
  // its central directory, or where that is cut off or damaged, as the
  // program reads such an archive, by its local headers from the start up to
  // the cut (a member cut short is one that cannot be read).
  function zipEntries(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const u16 = (at) => view.getUint16(at, true), u32 = (at) => view.getUint32(at, true);
    const name = (at, length) => new TextDecoder().decode(bytes.subarray(at, at + length));
    const local = (at) => at + 30 <= bytes.length && u32(at) === 0x04034b50;
    const tooMany = new Error('holds more than ' + bounds.members + ' members');
    let end = -1;
    for (let i = bytes.length - 22; i >= 0 && i >= bytes.length - 65557; --i)
      if (u32(i) === 0x06054b50) { end = i; break; }
    if (end >= 0) {
      if (u16(end + 10) > bounds.members) throw tooMany;
      const entries = [];
      let p = u32(end + 16);
      for (let n = 0; n < u16(end + 10); ++n) {
        if (p + 46 > bytes.length || u32(p) !== 0x02014b50 || p + 46 + u16(p + 28) > bytes.length) break;
        const at = u32(p + 42);
        if (!local(at)) break;
        entries.push({ name: name(p + 46, u16(p + 28)), flags: u16(p + 8), method: u16(p + 10), sum: u32(p + 16),
                       packed: u32(p + 20), size: u32(p + 24), start: at + 30 + u16(at + 26) + u16(at + 28) });
        p += 46 + u16(p + 28) + u16(p + 30) + u16(p + 32);
      }
      if (entries.length === u16(end + 10)) return entries;
    }
    if (!local(0)) throw new Error('it is not a zip archive');
    const entries = [];
    for (let p = 0; local(p) && !(u16(p + 6) & 8);) {  // sizes after the data: not to be read this way
      if (entries.length >= bounds.members) throw tooMany;
      const e = { name: name(p + 30, u16(p + 26)), flags: u16(p + 6), method: u16(p + 8), sum: u32(p + 14),
                  packed: u32(p + 18), size: u32(p + 22), start: p + 30 + u16(p + 26) + u16(p + 28) };
      if (e.start + e.packed > bytes.length) e.flags |= 1;  // cut short: unreadable
      entries.push(e);
      p = e.start + e.packed;
    }
    return entries;
  }

  async function unzip(bytes) {
    const members = [];
    let unpacked = 0;
    const tooMuch = new Error('unpacks to more than ' + (bounds.unpacked >> 20) + ' MiB');
    for (const e of zipEntries(bytes)) {
      const name = memberName(e.name);
      if (!name || name.endsWith('/')) continue;
      let data = kUnreadable;
      if (!(e.flags & 1) && e.size <= bounds.member && (e.method === 0 || e.method === 8)) {
        const raw = bytes.subarray(e.start, e.start + e.packed);
        data = e.method === 0 ? raw.slice() : await inflate(raw, Math.min(bounds.member, bounds.unpacked - unpacked));
        if (data === null && unpacked + e.size > bounds.unpacked) throw tooMuch;
        if (data && crc32(data) !== e.sum) data = kUnreadable;
      }
      unpacked += data ? data.length : 0;
      if (unpacked > bounds.unpacked) throw tooMuch;
      members.push({ name: name, data: data });
    }
    return members;
  }

  // The one folder at the top that the members lie in, with its '/', or ''.
  function oneFolder(members) {
    let folder = '';
    for (const m of members) {
      const slash = m.name.indexOf('/');
      if (slash < 0) continue;
      const first = m.name.slice(0, slash + 1);
      if (!folder) folder = first; else if (first !== folder) return '';
    }
    return folder;
  }

  // Writes a member under the folder, its folders made; a member that cannot
  // be read is an empty folder of its name, which the program cannot read.
  function writeMember(folder, name, data) {
    const parts = name.split('/');
    if (parts.some((part) => !part || part === '.' || part === '..')) return;
    let at = folder;
    for (const part of parts.slice(0, -1)) {
      at += '/' + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
    at += '/' + parts[parts.length - 1];
    try {
      if (FS.analyzePath(at).exists && !FS.isDir(FS.stat(at).mode)) FS.unlink(at);
      if (data === kUnreadable) { if (!FS.analyzePath(at).exists) FS.mkdir(at); } else FS.writeFile(at, data);
    } catch (e) {
      // a name that is a folder's too: the first stays
    }
  }

  // Keeps the issue opened from files for a reload of the page, in the tab's
  // session storage where it fits; else notes that it must be opened again.
  const kSessionKey = 'bcnews-opened';
  const kMostKeptBytes = 3 << 20;
  function keepForReload(files, bytes) {
    const total = bytes.reduce((n, b) => n + b.length, 0);
    const kept = { search: location.search, names: files.map((f) => f.name) };
    try {
      if (total <= kMostKeptBytes) {
        kept.files = bytes.map((b) => { let s = ''; for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000)); return btoa(s); });
      }
      sessionStorage.setItem(kSessionKey, JSON.stringify(kept));
    } catch (e) {
      delete kept.files;
      try { sessionStorage.setItem(kSessionKey, JSON.stringify(kept)); } catch (e2) { /* no storage: nothing kept */ }
    }
  }

  async function openFiles(files, keep = true) {
    const notice = $('notice');
    try {
      const entries = [], bytes = [];
      for (const f of files) {
        if (f.size > largest(f.name)) throw new Error(f.name + ': ' + tooLarge(f.name));
        const b = new Uint8Array(await f.arrayBuffer());
        bytes.push(b);
        if (/\.zip$/i.test(f.name)) {
          let members;
          try { members = await unzip(b); } catch (e) { throw new Error(f.name + ': ' + e.message); }
          if (!members.length) throw new Error(f.name + ': is an archive with no files in it');
          entries.push(...members.map((m) => ({ name: m.name, data: m.data, archive: true })));
        } else entries.push({ name: (f.webkitRelativePath || f.name).split('/').pop(), data: b });
      }
      if (!entries.length) throw new Error('no files were given');
      const folder = '/opened' + (++bc.opened);
      FS.mkdir(folder);
      // The archive's one folder is where the program looks; the files at the
      // top, which it looks at first, go there too.
      const root = oneFolder(entries.filter((e) => e.archive));
      for (const e of entries) if (e.name.includes('/')) writeMember(folder, e.name, e.data);
      for (const e of entries) if (!e.name.includes('/')) writeMember(folder + (root ? '/' + root : ''), e.name, e.data);
      if (keep) keepForReload(files, bytes);
      notice.textContent = 'Reading ' + entries.length + ' file' + (entries.length === 1 ? '' : 's') +
          ' from your disk.';
      runFolder(root ? folder + '/' + root.slice(0, -1) : folder);
    } catch (e) {
      notice.textContent = 'That issue cannot be opened: ' + e.message;
    }
  }
  bc.openFiles = openFiles;

  // The issue of ?issue=NAME: a zip beside the page on its web server,
  // fetched with its progress shown. Only a path relative to the page, on
  // its own server, is taken.
  async function fetchIssue(wanted) {
    const notice = $('notice');
    const refuse = (why) => { notice.textContent = 'The issue ' + wanted + ' cannot be opened: ' + why; };
    if (location.protocol === 'file:') {
      refuse('a page opened from disk cannot fetch files by address; open the issue with the buttons or drop it here.');
      return false;
    }
    if (!wanted || /^[a-z][a-z0-9+.-]*:/i.test(wanted) || /^[\\/]/.test(wanted) || wanted.includes('\\')) {
      refuse('only a path relative to this page is taken.');
      return false;
    }
    const url = new URL(wanted, location.href);
    if (url.origin !== location.origin) { refuse('only a path relative to this page is taken.'); return false; }
    try {
      const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin' });
      if (!response.ok) { refuse('the server answered ' + response.status + ' ' + response.statusText + '.'); return false; }
      const size = Number(response.headers.get('Content-Length')) || 0;
      if (size > bounds.archive) { refuse(tooLarge('.zip') + '.'); return false; }
      const reader = response.body.getReader();
      const parts = [];
      let got = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        got += value.length;
        if (got > bounds.archive) { reader.cancel(); refuse(tooLarge('.zip') + '.'); return false; }
        parts.push(value);
        notice.textContent = 'Fetching ' + wanted + ': ' + Math.round(got / 1024) + ' KiB' +
            (size ? ' of ' + Math.round(size / 1024) + ' KiB' : '') + '.';
      }
      const name = url.pathname.split('/').pop() || wanted;
      await openFiles([new File(parts, /\.zip$/i.test(name) ? name : name + '.zip')], false);
      return bc.folder !== '/issue';
    } catch (e) {
      refuse('it could not be fetched (' + e.message + ').');
      return false;
    }
  }

  // What the page runs at its start: the issue opened before a reload (its
  // kept files), else the one given by address, else the bundled sample.
  Module.bcnewsReady = function () {
    Promise.resolve().then(async () => {
      let kept = null;
      try { kept = JSON.parse(sessionStorage.getItem(kSessionKey) || 'null'); } catch (e) { kept = null; }
      if (kept && kept.search === location.search) {
        if (kept.files) {
          const files = kept.files.map((b64, n) => new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], kept.names[n]));
          await openFiles(files, false);
          if (bc.running) return;
        } else {
          $('notice').textContent = 'The issue opened before the reload (' + kept.names.join(', ') +
              ') is too large to keep: open it again.';
        }
      }
      const wanted = new URLSearchParams(location.search).get('issue');
      if (wanted !== null && await fetchIssue(wanted)) return;
      start();
    });
  };

  // The files of what was dropped: files as they are, a folder's files (its
  // own folders' too), at most kMostDroppedFiles of them. A page opened from
  // disk may not walk a dropped folder (Chromium refuses it there): its plain
  // files are taken, and a folder is to be opened with the button.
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
  function dropped(transfer) {
    const plain = Array.from(transfer.files);
    const entries = Array.from(transfer.items || []).map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
    const folders = entries.some((e) => e && e.isDirectory);
    if (!folders) { openFiles(plain); return; }
    droppedFiles(entries.filter(Boolean)).then(openFiles, () => {
      $('notice').textContent = 'That folder cannot be read where it was dropped: open it with "Open an issue\'s folder…".';
    });
  }

  function setUp() {
    for (const id of ['pick-files', 'pick-folder']) {
      $(id).addEventListener('change', (e) => { openFiles(Array.from(e.target.files)); e.target.value = ''; });
    }
    $('open-files').addEventListener('click', () => $('pick-files').click());
    $('open-folder').addEventListener('click', () => $('pick-folder').click());
    $('again').addEventListener('click', () => { $('screen').focus(); start(); });
    $('show-keys').addEventListener('click', () => showKeys($('keys').hidden));
    $('square').addEventListener('click', () => setSquare(!bc.square));
    $('square').setAttribute('aria-pressed', String(bc.square));
    for (const key of $('keys').querySelectorAll('button')) {
      key.addEventListener('click', (e) => {
        if (bc.running) give(key.dataset.code, key.dataset.shift ? 1 : 0, e.timeStamp);
        else if (key.dataset.code === 'Enter') start();
      });
    }
    $('screen').addEventListener('click', tapped);
    window.addEventListener('resize', fit);
    document.addEventListener('dragover', (e) => { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
    document.addEventListener('drop', (e) => { e.preventDefault(); dropped(e.dataTransfer); });
    const touch = window.matchMedia && matchMedia('(pointer: coarse)').matches;
    showKeys(touch || new URLSearchParams(location.search).get('keys') === 'on');
    $('screen').focus({ preventScroll: true });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', setUp); else setUp();
})();
