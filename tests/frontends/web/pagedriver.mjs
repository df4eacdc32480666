// Drives the web page in headless Chromium: starts the browser, types the
// headless key script's tokens as real key events, waits until the program
// waits for input again, and reads the canvas back. Shared by the page test
// and the web benchmarks.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

// Why the page cannot be driven here, or '' when it can.
export function missingForPage() {
  try {
    require.resolve('puppeteer-core');
  } catch {
    return 'the npm package puppeteer-core is not installed (run npm ci in tests/frontends/web)';
  }
  if (!chromiumPath()) return 'Chromium is not installed (Debian: apt-get install chromium)';
  return '';
}

export function chromiumPath() {
  for (const p of [process.env.BCNEWS_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (p && fs.existsSync(p)) return p;
  return '';
}

export function firefoxPath() {
  for (const p of [process.env.BCNEWS_FIREFOX, '/usr/bin/firefox-esr', '/usr/bin/firefox'])
    if (p && fs.existsSync(p)) return p;
  return '';
}

// Why the page cannot be driven in Firefox here, or '' when it can.
export function missingFirefox() {
  return firefoxPath() ? '' : 'Firefox is not installed (Debian: apt-get install firefox-esr)';
}

// A headless Chromium (or Firefox, through WebDriver BiDi) with a fresh
// profile that is removed on close; Chromium's sandbox is left on but for
// root, which Chromium refuses to sandbox.
export async function launch(name = process.env.BCNEWS_BROWSER || 'chromium') {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `bcnews-${name}-`));
  let browser;
  if (name === 'firefox') {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefoxPath(), headless: true,
                                       userDataDir: profile });
  } else {
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args: args,
                                       userDataDir: profile });
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The page in a new tab (a phone's with touch: {isMobile, hasTouch}); a
// file's path, or an address.
export async function openPage(browser, file, width = 1500, height = 1000, device = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: width, height: height, ...device });
  await page.goto(/^[a-z]+:/.test(file) ? file : 'file://' + path.resolve(file));
  await waitIdle(page);
  return page;
}

// Until the program waits for input with every key taken, its screen drawn.
export async function waitIdle(page, timeout = 20000) {
  await page.waitForFunction(() => {
    const bc = window.Module && Module.bcnews;
    return bc && ((bc.waiting && bc.keys.length === 0) || !bc.running);
  }, { timeout: timeout, polling: 'raf' });
}

// The key script's names as the browser's keys.
const kKeyNames = {
  Esc: 'Escape', Enter: 'Enter', Tab: 'Tab', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown', Home: 'Home', End: 'End', Ins: 'Insert',
  Del: 'Delete', Bksp: 'Backspace', Space: ' ', Shift: 'Shift', Ctrl: 'Control', Alt: 'Alt',
};
export function browserKey(token) {
  if (kKeyNames[token]) return kKeyNames[token];
  if (/^F([1-9]|1[0-2])$/.test(token)) return token;
  if (token.length === 1) return token;
  throw new Error('no browser key for ' + token);
}

// Types a key script (tokens, snap:NAME and { ... } groups), calling onSnap
// at each snap:NAME once the program waits again.
export async function typeScript(page, script, onSnap) {
  const tokens = script.split(/\s+/).filter(Boolean);
  let group = null;
  for (const t of tokens) {
    if (t === '{') { group = []; continue; }
    if (t === '}') {
      for (const k of group) await page.keyboard.press(browserKey(k));
      group = null;
      await waitIdle(page);
      continue;
    }
    if (group) { group.push(t); continue; }
    if (t.startsWith('snap:')) { await waitIdle(page); await onSnap(t.slice(5)); continue; }
    await page.keyboard.press(browserKey(t));
    await waitIdle(page);
  }
}

// The screen's raster, before the display's scaling (as the native
// snapshots' PNG files hold it): {width, height, rgb}.
export async function readCanvas(page) {
  const got = await page.evaluate(() => {
    const r = Module.bcnews.raster;
    const d = HEAPU8.subarray(r.at, r.at + r.width * r.height * 3);
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: r.width, height: r.height, rgb: btoa(s) };
  });
  return { width: got.width, height: got.height, rgb: Buffer.from(got.rgb, 'base64') };
}

// The canvas's own pixels, the display as the page shows it: {width, height, rgb}.
export async function readDisplay(page) {
  const got = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return { width: c.width, height: c.height, rgb: btoa(s) };
  });
  return { width: got.width, height: got.height, rgb: Buffer.from(got.rgb, 'base64') };
}

// A PNG file of 8-bit RGB or RGBA pixels, not interlaced: {width, height, rgb}.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error(file + ': unexpected PNG form');
    }
    if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = (v + p) & 255;
    }
  }
  if (channels === 3) return { width: width, height: height, rgb: px };
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) px.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return { width: width, height: height, rgb: rgb };
}

// How two pictures differ: '' when pixel for pixel the same, else the size
// or the count of pixels that differ and the first of them. Only rows
// below `rows` count when given.
export function differences(got, want, rows = Infinity) {
  if (got.width !== want.width || got.height !== want.height)
    return `the canvas is ${got.width}x${got.height}, the snapshot ${want.width}x${want.height}`;
  let count = 0, first = '';
  const last = Math.min(want.height, rows);
  for (let y = 0; y < last; ++y)
    for (let x = 0; x < want.width; ++x) {
      const i = (y * want.width + x) * 3;
      if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) {
        if (!count) first = `(${x},${y}) is ${got.rgb.subarray(i, i + 3).join(',')}, not ${want.rgb.subarray(i, i + 3).join(',')}`;
        ++count;
      }
    }
  return count ? `${count} pixels differ, the first ${first}` : '';
}

// A zip archive of these files, deflated (for the page's archive opening):
// [name, bytes] or [name, bytes, spoil], spoil changing a member's entry:
// {crc} a CRC-32 of another value, {flags} its flags (1: encrypted), {size}
// the unpacked size its headers give, {stored} not deflated.
export function zipOf(files) {
  const table = [];
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table.push(c >>> 0);
  }
  const crc = (b) => { let c = 0xFFFFFFFF; for (const x of b) c = table[(c ^ x) & 255] ^ (c >>> 8); return (c ^ 0xFFFFFFFF) >>> 0; };
  const locals = [], centrals = [];
  let offset = 0;
  for (const [name, data, spoil = {}] of files) {
    const method = spoil.stored ? 0 : 8;
    const packed = method ? zlib.deflateRawSync(data) : Buffer.from(data), n = Buffer.from(name);
    const sum = spoil.crc !== undefined ? spoil.crc : crc(data), size = spoil.size !== undefined ? spoil.size : data.length;
    const flags = spoil.flags || 0;
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4); local.writeUInt16LE(flags, 6);
    local.writeUInt16LE(method, 8); local.writeUInt32LE(sum, 14); local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(size, 22); local.writeUInt16LE(n.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt16LE(flags, 8); central.writeUInt16LE(method, 10); central.writeUInt32LE(sum, 16);
    central.writeUInt32LE(packed.length, 20); central.writeUInt32LE(size, 24); central.writeUInt16LE(n.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, n, packed);
    centrals.push(central, n);
    offset += 30 + n.length + packed.length;
  }
  const dir = Buffer.concat(centrals), end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(files.length, 8); end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(dir.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}
// The page's text mirror of the screen: 25 rows ('' where the mirror holds
// none), or null where it shows the title picture.
export async function mirrorRows(page) {
  return page.evaluate(() => {
    const items = Array.from(document.querySelectorAll('#mirror li'));
    if (items.length && !items[0].hasAttribute('value')) return null;
    const rows = new Array(25).fill('');
    for (const li of items) rows[li.value - 1] = li.textContent;
    return rows;
  });
}

// A native text snapshot's rows as the mirror gives them: the frames'
// line-drawing and block glyphs left out, no spaces at the ends.
export function textRows(file) {
  return fs.readFileSync(file, 'utf8').split('\n').slice(0, 25)
      .map((row) => row.replace(/[\u2500-\u259f\u25a0]/g, ' ').trimEnd());
}

// axe-core's violations of the page as it is now (every rule but the
// experimental ones, best practices included): [] when none, else
// "rule: help (where)" lines. null when axe-core is not installed.
export async function axeViolations(page) {
  let source;
  try {
    source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  } catch {
    return null;
  }
  await page.evaluate(source);
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
}
