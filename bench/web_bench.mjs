// The web page's figures in headless Chromium (or Firefox, with
// BCNEWS_BROWSER=firefox: its rows then say so): its size, start-up, key to
// frame, delays and idle CPU, as rows of bench/run's table.
//   node bench/web_bench.mjs PAGE
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import * as driver from '../tests/frontends/web/pagedriver.mjs';

const page = path.resolve(process.argv[2]);
const kStarts = 21;            // cold loads of the page
const kKeyRounds = 15;         // of fourteen Downs and fourteen Ups: 420 keys
const kIdleSeconds = 10;
const kUnitMs = 65536 / 1193182 * 1000 / 44;  // one delay unit: 1.248 ms
const kPauseRuns = 9;          // of the timed pause of each length
const kPauseSpanMs = 100;      // about this long each, in a row

const inFirefox = process.env.BCNEWS_BROWSER === 'firefox';
function row(...cells) { console.log('ROW|' + cells.join('|').replace(/^Web /, inFirefox ? 'Web in Firefox, ' : 'Web ')); }
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const percentile = (v, p) => { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const ms = (v) => v.toFixed(3) + ' ms';
const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
// A delay's row, judged by its median, or by its mean where each value is
// one short delay: the page's clock counts in jittered steps of 0.1 ms (a
// page that is not cross-origin isolated gets no finer one), so a single
// Delay(1) reads 1.2 or 1.3 ms and its median cannot come within 2% of
// 1.248; the steps' jitter leaves the mean of many true.
function delayRow(name, v, nominal, by = 'median') {
  const m = by === 'mean' ? mean(v) : median(v);
  row(name, `median ${ms(median(v))}, mean ${ms(mean(v))} (max ${ms(Math.max(...v))})`, 'nominal', ms(nominal),
      (m / nominal).toFixed(3), `within 2% (the ${by})`, Math.abs(m / nominal - 1) <= 0.02 ? 'met' : 'missed');
}

const missing = inFirefox ? driver.missingFirefox() : driver.missingForPage();
if (missing) {
  row('Web page', 'not measured: ' + missing, '-', '-', '-', '', '-');
  process.exit(0);
}

// Size: the one file, gzip-compressed as a server or an archive would.
const bytes = fs.readFileSync(page);
const gz = zlib.gzipSync(bytes, { level: 9 }).length;
row('Web page size, index.html with the sample issue and the font', `${(gz / 1024).toFixed(1)} KiB gzip-compressed (${(bytes.length / 1024).toFixed(1)} KiB as it is)`,
    '-', '-', '-', '<= 150 KB', gz <= 150 * 1000 ? 'met' : 'missed');

// Every CPU second of the browser's processes so far (the scheduler's count).
function browserCpuSeconds(pid) {
  let total = 0;
  const children = (p) => {
    try { return fs.readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').split(' ').filter(Boolean); } catch { return []; }
  };
  const visit = (p) => {
    try { total += Number(fs.readFileSync(`/proc/${p}/schedstat`, 'utf8').split(' ')[0]) / 1e9; } catch { /* gone */ }
    for (const c of children(p)) visit(c);
  };
  visit(pid);
  return total;
}

const browser = await driver.launch();
try {
  // Start-up: from the page's start to its first frame, the title picture.
  // The page's own part begins once its file is read.
  const starts = [], own = [];
  for (let i = 0; i < kStarts; ++i) {
    const context = await browser.createBrowserContext();
    const p = await context.newPage();
    await p.goto('file://' + page);
    await p.waitForFunction(() => Module.bcnews && Module.bcnews.frames > 0);
    const [first, read] = await p.evaluate(() => [Module.bcnews.firstFrame,
                                                 performance.getEntriesByType('navigation')[0].responseEnd]);
    starts.push(first);
    own.push(first - read);
    await context.close();
  }
  const start = median(starts);
  row('Web start-up, page load to the first frame (title picture)',
      `median ${ms(start)} over ${kStarts} cold loads (${ms(median(own))} of it after the file is read)`, '-', '-', '-',
      '<= 150 ms', start <= 150 ? 'met' : 'missed');

  const p = await driver.openPage(browser, page, 800, 480);
  await p.keyboard.press('KeyX');
  await driver.waitIdle(p);

  // Key to frame: from the key event to its frame's pixels on the canvas.
  await p.evaluate(() => { Module.bcnews.measuring = true; Module.bcnews.latencies = []; });
  for (let r = 0; r < kKeyRounds; ++r)
    for (const key of ['ArrowDown', 'ArrowUp'])
      for (let i = 0; i < 14; ++i) {
        await p.keyboard.press(key);
        await driver.waitIdle(p);
      }
  const latencies = await p.evaluate(() => Module.bcnews.latencies);
  const keyMedian = median(latencies), key99 = percentile(latencies, 0.99);
  row(`Web key to frame, menu Down/Up (${latencies.length} keys)`, `median ${ms(keyMedian)}, p99 ${ms(key99)}`, '-', '-', '-',
      'median <= 5 ms, p99 <= 16 ms', keyMedian <= 5 && key99 <= 16 ? 'met' : 'missed');

  // Idle: the browser's CPU time while the page waits at the menu, then in an article.
  const pid = browser.process().pid;
  async function idle(name) {
    await p.evaluate(() => { Module.bcnews.measuring = false; });
    const tasks = async () => { try { return (await p.metrics()).TaskDuration; } catch { return NaN; } };  // Chromium's alone
    const before = browserCpuSeconds(pid), metricsBefore = await tasks();
    await new Promise((r) => setTimeout(r, kIdleSeconds * 1000));
    const cpu = (browserCpuSeconds(pid) - before) / kIdleSeconds * 100;
    const page = ((await tasks()) - metricsBefore) / kIdleSeconds * 100;
    row(`Web idle CPU over ${kIdleSeconds} s ${name}`, `${cpu.toFixed(3)}% of a core, all of the browser (the page's own tasks ${page.toFixed(3)}%)`,
        '-', '-', '-', '< 1%', cpu < 1 ? 'met' : 'missed');
  }
  await idle('at the menu');
  await p.keyboard.press('Enter');
  await driver.waitIdle(p);
  await idle('in an article');
  await p.keyboard.press('Escape');
  await driver.waitIdle(p);

  // Delays: each Delay(n) of the three pages, from its start to the next
  // delay's (the drawing between them is the program's own), and the
  // windows page's first window growing open (a Delay(1) and twelve of 10
  // units), on a second visit, the delay calibrated by the first.
  const windows = 'Down '.repeat(11).trim().split(' ').concat(['Enter']);
  async function visit(keys) {
    for (const k of keys) { await p.keyboard.press(driver.browserKey(k)); await driver.waitIdle(p); }
  }
  await visit([...windows, 'a', 'a', 'a', 'a']);
  await p.evaluate(() => { Module.bcnews.measuring = true; Module.bcnews.trace = []; });
  const growths = [], lengths = [];
  for (let i = 0; i < 5; ++i) {
    await visit(windows);
    const trace = await p.evaluate(() => Module.bcnews.trace);
    await p.evaluate(() => { Module.bcnews.trace = []; });
    const first = trace.findIndex((t) => t.line === 'delay 1');
    const wait = trace.findIndex((t, j) => j > first && t.line === 'wait');
    growths.push(trace[wait].at - trace[first].at);
    lengths.push(...delaysOf(trace));
    await visit(['a', 'a', 'a', 'a']);
    lengths.push(...delaysOf(await p.evaluate(() => Module.bcnews.trace)));
    await p.evaluate(() => { Module.bcnews.trace = []; });
  }
  const byCount = new Map();
  for (const [n, d] of lengths) byCount.set(n, [...(byCount.get(n) || []), d]);
  for (const n of [...byCount.keys()].sort((a, b) => a - b)) {
    delayRow(`Web Delay(${n}) in the windows page, its frame drawn in it (${byCount.get(n).length}, each timed alone)`,
             byCount.get(n), n * kUnitMs, 'mean');
  }
  // The page's timed pause alone, as Delay(n) waits on it with nothing to
  // draw: a run of consecutive pauses timed as one span, each starting where
  // the last ended, as the program's delays do. One pause's length, read off
  // a clock of 0.1 ms steps, is a step off either way (8% of a Delay(1));
  // over a run of them the error is a step over the whole span.
  await p.evaluate(() => { Module.bcnews.measuring = false; });
  for (const n of [1, 5, 10, 20, 44]) {
    const v = await p.evaluate(async (wanted, runs, rounds) => {
      const out = [];
      for (let r = 0; r < runs; ++r) {
        const first = performance.now();
        for (let i = 0; i < rounds; ++i) {  // as the front-end's timed pause waits
          const deadline = Module.bcnewsClock() + wanted;
          while (Module.bcnewsClock() < deadline) await Module.bcnewsPause(deadline, 0);
        }
        out.push((performance.now() - first) / rounds);
      }
      return out;
    }, n * kUnitMs, kPauseRuns, Math.ceil(kPauseSpanMs / (n * kUnitMs)));
    delayRow(`Web pause of Delay(${n}), nothing drawn (${kPauseRuns} runs of ${Math.ceil(kPauseSpanMs / (n * kUnitMs))} in a row, each timed as one span)`,
             v, n * kUnitMs);
  }
  delayRow('Web windows page\'s first window growing open (121 units)', growths, 121 * kUnitMs);
} finally {
  await browser.close();
}

// The length of every delay that the next delay follows: [count, ms].
function delaysOf(trace) {
  const out = [];
  for (let i = 0; i + 1 < trace.length; ++i) {
    const m = /^delay (\d+)$/.exec(trace[i].line);
    if (m && /^delay /.test(trace[i + 1].line)) out.push([Number(m[1]), trace[i + 1].at - trace[i].at]);
  }
  return out;
}
