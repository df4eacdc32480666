// The web page in headless Chromium, key for key against the native headless
// run: at every snapshot of the same key script the canvas must be the
// snapshot's PNG picture, pixel for pixel. Then the end of the program and
// starting again, an issue opened from the reader's files with an article
// missing (the program's own report), the issue as a .zip archive, and a
// damaged archive (refused, the running issue goes on).
//   node page_test.mjs PAGE BCNEWS ISSUE WORK [PICTURE]
// Exits 77 with the reason when Chromium or puppeteer-core is missing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import * as driver from './pagedriver.mjs';

const [pagePath, bcnews, issue, work, picture] = process.argv.slice(2).map((a) => path.resolve(a));
const kSkip = 77;

const missing = driver.missingForPage();
if (missing) {
  console.log('skipped: ' + missing);
  process.exit(kSkip);
}

const choose = (n) => 'Down '.repeat(n) + 'Enter';
// Every screen: the title, the menu moved, an article paged and scrolled,
// each page through its waits, and Esc at the menu.
const kEveryScreen = 'snap:title x snap:menu Down Down snap:menu_moved Up Up Enter snap:article ' +
    'PgDn snap:article_paged Down Down snap:article_scrolled PgUp Up snap:article_back Esc snap:menu_back ' +
    choose(11) + ' snap:windows1 a snap:windows2 Shift snap:windows3 a snap:windows4 a snap:menu_after ' +
    choose(12) + ' snap:wanted a ' + choose(14) + ' snap:about a ' + choose(8) + ' snap:brown Esc Esc';
const kMissingArticle = 'snap:title x ' + choose(1) + ' snap:report Enter';

// Runs the native program headless in the folder; its snapshots go to snaps.
function runNative(folder, script, snaps) {
  fs.rmSync(snaps, { recursive: true, force: true });
  fs.mkdirSync(snaps, { recursive: true });
  try {
    execFileSync(bcnews, ['--headless', '--keys', script, '--snap-dir', snaps], { cwd: folder, stdio: 'pipe' });
  } catch (e) {
    if (e.status !== 1) throw e;  // 1: the error report
  }
  if (!fs.existsSync(path.join(snaps, 'exit.png')))
    throw new Error('the native run wrote no PNG snapshots (built without libpng, or no VGA font installed)');
}

// The page's text mirror holds the native snapshot's text rows (the title
// picture has none).
async function expectSameText(page, snaps, name) {
  const rows = await driver.mirrorRows(page);
  if (name === 'title') { assert.equal(rows, null, 'the mirror of the title picture'); return; }
  assert.deepEqual(rows, driver.textRows(path.join(snaps, name + '.txt')), `the text mirror of ${name}`);
}

function expectSame(got, snaps, name, rows) {
  const why = driver.differences(got, driver.readPng(path.join(snaps, name + '.png')), rows);
  assert.equal(why, '', `the page's ${name} differs from the native snapshot: ${why}`);
}

async function expectEnded(page, text) {
  await page.waitForFunction(() => !Module.bcnews.running, { timeout: 20000 });
  const notice = await page.$eval('#ended', (e) => (e.hidden ? '' : e.textContent));
  assert.ok(notice.includes(text), `the end notice says "${notice}", not "${text}"`);
}

async function openFiles(page, files) {
  const input = await page.$('#pick-files');
  await input.uploadFile(...files);
  await page.waitForFunction(() => Module.bcnews.opened > 0 || /cannot be opened/.test(
      document.getElementById('notice').textContent), { timeout: 20000 });
}

// Until the program runs on an issue opened in the page (its folder under this).
async function waitOpened(page, folder = '/opened') {
  await page.waitForFunction((f) => Module.bcnews.folder.startsWith(f) && Module.bcnews.running, { timeout: 20000 }, folder);
}

// The issue's files as an archive's members, named as rename gives them.
const issueFiles = (rename = (f) => f) => fs.readdirSync(issue).map((f) => [rename(f), fs.readFileSync(path.join(issue, f))]);

// Each scenario in a fresh tab of the browser the suite runs in; those that
// need what only Chromium's protocol gives (the accessibility tree, touch)
// run there alone.
let failed = false, browser = null, browserName = '';
async function scenario(name, body, width = 800, height = 480, device = {}, address = pagePath, chromiumOnly = false) {
  if (chromiumOnly && browserName !== 'chromium') return;
  const page = await driver.openPage(browser, address, width, height, device);
  const label = browserName + ': ' + name;
  try {
    await body(page);
    console.log('ok: ' + label);
  } catch (e) {
    failed = true;
    console.log('FAILED: ' + label + '\n' + (e.stack || e));
  } finally {
    await page.close();
  }
}

async function suite() {
{
  const every = path.join(work, 'native-every');
  runNative(issue, kEveryScreen, every);
  // Types the keys; at each snap:NAME the canvas is the native snapshot NAME of every screen.
  const expectScreens = (page, script) =>
    driver.typeScript(page, script, async (name) => expectSame(await driver.readCanvas(page), every, name));
  await scenario('every screen as the native snapshots, the end, and starting again', async (page) => {
    await driver.typeScript(page, kEveryScreen, async (name) => {
      expectSame(await driver.readCanvas(page), every, name);
      await expectSameText(page, every, name);
      if (name === 'menu' && picture && browserName === 'chromium') await page.screenshot({ path: picture });
    });
    await expectEnded(page, 'The reader has ended.');
    expectSame(await driver.readCanvas(page), every, 'exit');
    await page.keyboard.press('Enter');
    await driver.waitIdle(page);
    expectSame(await driver.readCanvas(page), every, 'title');
  });

  // Two of the issue's files, their names in capitals as a DOS disk gives
  // them: the second topic's article is missing.
  const some = path.join(work, 'some-files');
  fs.rmSync(some, { recursive: true, force: true });
  fs.mkdirSync(some, { recursive: true });
  for (const f of ['news.gif', 'array.txt']) fs.copyFileSync(path.join(issue, f), path.join(some, f.toUpperCase()));
  const report = path.join(work, 'native-report');
  runNative(some, kMissingArticle.replace(' snap:report Enter', ''), report);
  const reportRow = fs.readFileSync(path.join(report, 'exit.txt'), 'utf8').split('\n')
      .findIndex((line) => line.includes('File not found'));
  await scenario('an issue opened from its files, names in capitals, an article missing: the program\'s report', async (page) => {
    await openFiles(page, ['NEWS.GIF', 'ARRAY.TXT'].map((f) => path.join(some, f)));
    await driver.waitIdle(page);
    await driver.typeScript(page, kMissingArticle, async (name) => {
      if (name === 'title') expectSame(await driver.readCanvas(page), every, 'title');
      if (name !== 'report') return;
      // The report as the native run leaves it; below it the page asks for a key, as a terminal does.
      expectSame(await driver.readCanvas(page), report, 'exit', (reportRow + 1) * 16);
    });
    await expectEnded(page, 'File not found in module MAINMOD  at address 1A4C:0152');
  });

  await scenario('the issue as a .zip archive dropped on the page, then a file that is no zip refused', async (page) => {
    const files = issueFiles((f) => 'issue/' + f);
    const zip = driver.zipOf(files);
    const bad = path.join(work, 'damaged.zip');
    fs.writeFileSync(bad, zip.subarray(100));  // no local header at its start, no directory at its end
    await page.keyboard.press('KeyX');  // the sample's menu, then the archive's title
    await driver.waitIdle(page);
    // Dropped on the page, as a reader drops it.
    await page.evaluate((name, base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const drop = new DataTransfer();
      drop.items.add(new File([bytes], name));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: drop, bubbles: true, cancelable: true }));
    }, 'issue.zip', zip.toString('base64'));
    await waitOpened(page, '/opened1');
    await driver.waitIdle(page);
    expectSame(await driver.readCanvas(page), every, 'title');
    await expectScreens(page, 'x snap:menu');
    await openFiles(page, [bad]);
    const notice = await page.$eval('#notice', (e) => e.textContent);
    assert.ok(notice.includes('damaged.zip: it is not a zip archive'), notice);
    await expectScreens(page, 'Down Up snap:menu');
  });

  await scenario('screen readers: no violation of axe-core\'s rules, the text in the accessibility tree, the highlight announced', async (page) => {
    const expectNoViolation = async (where) => {
      const violations = await driver.axeViolations(page);
      if (violations === null) { console.log('skipped: axe-core is not installed (run npm ci in tests/frontends/web)'); return; }
      assert.deepEqual(violations, [], `axe-core on ${where}`);
    };
    // The accessibility tree as Chromium gives it (Firefox's is not to be had
    // through its protocol: there the mirror's own text stands in).
    const treeText = async () => {
      if (browserName !== 'chromium') return page.$eval('main', (m) => m.textContent);
      const texts = [];
      const walk = (node) => { if (node.name) texts.push(node.name); for (const c of node.children || []) walk(c); };
      walk(await page.accessibility.snapshot({ interestingOnly: false }));
      return texts.join('\n');
    };
    await expectNoViolation('the title');
    await driver.typeScript(page, 'x', async () => {});
    await expectNoViolation('the menu');
    const menu = await treeText();
    for (const topic of ['Arrays ()  What are they ?', 'Dictionary - of terms', 'Editor\'s message (Please Read)'])
      assert.ok(menu.includes(topic), `the accessibility tree holds the topic "${topic}"`);
    assert.equal(await page.$eval('#said', (e) => e.textContent), 'Highlighted: Arrays ()  What are they ?');
    await driver.typeScript(page, 'Down', async () => {});
    assert.equal(await page.$eval('#said', (e) => e.textContent), 'Highlighted: INPUT (Back to the Basics)');
    assert.equal(await page.$eval('#mirror li[aria-current] mark', (e) => e.textContent.trim()), 'INPUT (Back to the Basics)');
    await driver.typeScript(page, 'Up Enter', async () => {});
    await expectNoViolation('an article');
    const article = driver.textRows(path.join(every, 'article.txt')).filter((r) => r.trim());
    const tree = await treeText();
    let at = 0;
    for (const row of article) {  // the article's rows, in order
      const found = tree.indexOf(row.trim(), at);
      assert.ok(found >= 0, `the accessibility tree holds the article's row "${row.trim()}" after the one before`);
      at = found;
    }
    await driver.typeScript(page, 'Esc ' + choose(14), async () => {});
    await expectNoViolation('a built-in page');
  });

  await scenario('the keyboard alone: F2 to the controls and back, Enter on a control acts on it, the browser\'s shortcuts kept', async (page) => {
    const focused = () => page.evaluate(() => document.activeElement.id);
    await driver.typeScript(page, 'x', async () => {});
    assert.equal(await focused(), 'screen');
    await page.keyboard.press('F2');
    assert.equal(await focused(), 'open-files');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'open-folder');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focused(), 'open-files');
    const frames = await page.evaluate(() => Module.bcnews.frames);
    await page.evaluate(() => {  // the picker's opening, counted
      window.picked = 0;
      document.getElementById('pick-files').click = () => { ++window.picked; };
    });
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
    assert.equal(await page.evaluate(() => window.picked), 2, 'Enter and Space on the Open control open the picker');
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await page.evaluate(() => Module.bcnews.frames), frames, 'Enter and Space on a control reached the program');
    await page.keyboard.press('F2');
    assert.equal(await focused(), 'screen');
    await expectScreens(page, 'Down Up snap:menu');
    // Find, the address bar, zoom, print, reload, back and forth, bookmarks, saving: not prevented, not the program's.
    const prevented = await page.evaluate(() => {
      const shortcuts = [['KeyF', 'f', 'ctrlKey'], ['KeyL', 'l', 'ctrlKey'], ['Equal', '+', 'ctrlKey'], ['Minus', '-', 'ctrlKey'],
                         ['KeyP', 'p', 'ctrlKey'], ['KeyR', 'r', 'ctrlKey'], ['KeyD', 'd', 'ctrlKey'], ['KeyS', 's', 'ctrlKey'],
                         ['ArrowLeft', 'ArrowLeft', 'altKey'], ['ArrowRight', 'ArrowRight', 'altKey'], ['KeyL', 'l', 'metaKey'],
                         ['F5', 'F5', ''], ['F11', 'F11', '']];
      const out = [];
      for (const [code, key, modifier] of shortcuts) {
        const e = new KeyboardEvent('keydown', { code: code, key: key, bubbles: true, cancelable: true, [modifier]: !!modifier });
        document.getElementById('screen').dispatchEvent(e);
        if (e.defaultPrevented) out.push(modifier + '+' + code);
      }
      return out.concat(Module.bcnews.keys.filter((k) => !/^F/.test(k.code)).map((k) => 'to the program: ' + k.code));
    });
    assert.deepEqual(prevented, []);
  });

  await scenario('a reload keeps the issue opened from files and starts it again', async (page) => {
    const files = issueFiles((f) => 'issue/' + f);
    const zip = path.join(work, 'kept.zip');
    fs.writeFileSync(zip, driver.zipOf(files));
    await openFiles(page, [zip]);
    await waitOpened(page);
    await driver.typeScript(page, 'x Down', async () => {});
    await page.reload();
    await driver.waitIdle(page);
    await waitOpened(page);
    await expectScreens(page, 'snap:title x snap:menu');
    // One too large for the tab's storage: the page asks for it again.
    const large = path.join(work, 'large.zip');
    fs.writeFileSync(large, driver.zipOf([...files, ['extra.bin', crypto.randomBytes(4 << 20), { stored: true }]]));
    await openFiles(page, [large]);
    await page.waitForFunction(() => Module.bcnews.folder === '/opened2/issue', { timeout: 20000 });
    await page.reload();
    await page.waitForFunction(() => Module.bcnews.running, { timeout: 20000 });
    await driver.waitIdle(page);
    assert.equal(await page.evaluate(() => Module.bcnews.folder), '/issue', 'the sample runs');
    const notice = await page.$eval('#notice', (e) => e.textContent);
    assert.ok(notice.includes('(large.zip) is too large to keep: open it again'), notice);
  });

  await scenario('the Content-Security-Policy: no violation and no error logged, from the start to a page and an opened zip', async (page) => {
    const logged = [];
    page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') logged.push(m.text()); });
    page.on('pageerror', (e) => logged.push(e.message));
    await page.evaluateOnNewDocument(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
    });
    await page.reload();
    await driver.waitIdle(page);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.match(policy, /script-src 'sha256-[^']+' 'wasm-unsafe-eval'; style-src 'sha256-[^']+';/);
    assert.ok(!policy.includes('unsafe-inline'), policy);
    await driver.typeScript(page, 'x Enter PgDn Esc ' + choose(11) + ' a a a a', async () => {});
    const zip = path.join(work, 'policy.zip');
    fs.writeFileSync(zip, driver.zipOf(issueFiles()));
    await openFiles(page, [zip]);
    await waitOpened(page);
    await driver.waitIdle(page);
    expectSame(await driver.readCanvas(page), every, 'title');
    assert.deepEqual(await page.evaluate(() => window.violations), [], 'the policy\'s violations');
    assert.deepEqual(logged, [], 'errors and warnings logged');
  });

  await scenario('a failure to start is shown on the page with its reason', async (page) => {
    await page.evaluateOnNewDocument(() => {
      WebAssembly.instantiate = () => Promise.reject(new Error('WebAssembly is turned off'));
    });
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 20000 });
    const notice = await page.$eval('#ended', (e) => e.textContent);
    assert.ok(notice.includes('The reader cannot start in this browser: WebAssembly is turned off'), notice);
    await page.keyboard.press('Enter');  // nothing to start again
    assert.equal(await page.evaluate(() => Module.bcnews.running), false);
  });

  await scenario('the display: 4:3 by default, the title\'s raster of 200 rows of one height, square pixels by the control', async (page) => {
    const shape = () => page.evaluate(() => {
      const c = document.getElementById('screen'), v = document.getElementById('view');
      return [c.width, c.height, v.clientWidth, v.clientHeight];
    });
    const title = await driver.readCanvas(page);
    assert.equal(`${title.width}x${title.height}`, '640x400');
    for (let y = 0; y < 400; y += 2)  // each of the picture's rows is two of the raster's
      assert.ok(title.rgb.subarray(y * 1920, y * 1920 + 1920).equals(title.rgb.subarray((y + 1) * 1920, (y + 2) * 1920)), `row ${y / 2}`);
    let [w, h, vw, vh] = await shape();
    assert.ok(Math.abs(w / h - 4 / 3) < 0.01 && (w === vw || h === vh), `the display ${w}x${h} in ${vw}x${vh} is 4:3`);
    await page.click('#square');
    await driver.waitIdle(page);
    [w, h, vw, vh] = await shape();
    assert.ok(Math.abs(w / h - 640 / 400) < 0.01 && (w === vw || h === vh), `the square display ${w}x${h} in ${vw}x${vh}`);
    assert.equal(await page.$eval('#square', (b) => b.getAttribute('aria-pressed')), 'true');
  });

  await scenario('?aspect=square at twice the raster: each pixel copied whole, no filter', async (page) => {
    await driver.typeScript(page, 'x', async () => {});
    const raster = await driver.readCanvas(page), shown = await driver.readDisplay(page);
    assert.equal(`${shown.width}x${shown.height}`, `${raster.width * 2}x${raster.height * 2}`);
    const doubled = Buffer.alloc(shown.rgb.length);
    for (let y = 0; y < shown.height; ++y)
      for (let x = 0; x < shown.width; ++x)
        raster.rgb.copy(doubled, (y * shown.width + x) * 3, ((y >> 1) * raster.width + (x >> 1)) * 3, ((y >> 1) * raster.width + (x >> 1)) * 3 + 3);
    assert.equal(driver.differences(shown, { width: shown.width, height: shown.height, rgb: doubled }), '');
  }, 1440, 1200, {}, 'file://' + pagePath + '?aspect=square');

  // Zips held to the program's own rules: each run natively and in the page
  // on the same keys, which must agree on the screens, the report or the
  // reason for refusing the archive.
  const but = (names, files) => files.filter(([f]) => !names.includes(f.split('/').pop()));
  const line = (text) => Buffer.from(text + '\r\n');
  const eightMiB = 8 << 20;
  const kHostile = [
    { what: 'a member whose CRC-32 differs', keys: 'x Enter',
      files: issueFiles().map(([f, d]) => (f === 'array.txt' ? [f, d, { crc: 0x12345678 }] : [f, d])) },
    { what: 'an encrypted member', keys: 'x Enter',
      files: issueFiles().map(([f, d]) => (f === 'array.txt' ? [f, d, { flags: 1 }] : [f, d])) },
    { what: 'a member larger than the program reads', keys: 'x Enter',
      files: [...but(['array.txt'], issueFiles()), ['array.txt', line('big'), { size: eightMiB + 1 }]] },
    { what: 'a name with ".." left out, a leading "/" taken off', keys: 'x Down Enter snap:a Esc Up Enter',
      files: [...but(['array.txt', 'input.txt'], issueFiles()), ['../array.txt', line('climbed')], ['/input.txt', line('slashed')]] },
    { what: 'the files in one folder, one at the top taken first', keys: 'x snap:menu Down Enter snap:a Esc Enter',
      files: [...issueFiles((f) => 'aug94/' + f), ['input.txt', line('at the top')]] },
    { what: 'members in two folders, not flattened into one', keys: 'x',
      files: [...issueFiles((f) => (f === 'news.gif' ? 'a/' : 'b/') + f)] },
    { what: 'cut short in its directory', keys: 'x Enter snap:a Esc Down Enter', cut: 30, files: issueFiles() },
    { what: 'cut short in a member', keys: 'x Enter snap:a Esc Down Enter', cut: 40000,
      files: [...but(['input.txt'], issueFiles()), ['input.txt', crypto.randomBytes(60000), { stored: true }]] },
    { what: 'more than a thousand members', keys: 'x',
      files: [...issueFiles(), ...Array.from({ length: 1000 }, (_, k) => ['f' + k, Buffer.from('x')])] },
    { what: 'more than 64 MiB unpacked in all', keys: 'x',
      files: [...issueFiles(), ...Array.from({ length: 9 }, (_, k) => ['zeros' + k, Buffer.alloc(eightMiB - 16)])] },
  ];
  for (const c of kHostile) {
    await scenario('a zip: ' + c.what + ', as the program takes it', async (page) => {
      const folder = path.join(work, 'hostile');
      fs.rmSync(folder, { recursive: true, force: true });
      fs.mkdirSync(folder, { recursive: true });
      const zip = path.join(folder, 'i.zip');
      const bytes = driver.zipOf(c.files);
      fs.writeFileSync(zip, c.cut ? bytes.subarray(0, c.cut < 1000 ? bytes.length - c.cut : c.cut) : bytes);
      const snaps = path.join(folder, 'snaps');
      fs.mkdirSync(snaps);
      let native = { status: 0, err: '' };
      try {
        execFileSync(bcnews, [zip, '--headless', '--keys', c.keys + ' snap:end', '--snap-dir', snaps], { stdio: 'pipe' });
      } catch (e) {
        native = { status: e.status, err: e.stderr.toString() };
      }
      await openFiles(page, [zip]);
      const notice = await page.$eval('#notice', (e) => e.textContent);
      if (native.status === 2) {  // refused, with its reason
        const why = native.err.split('\n')[0].replace(/^bcnews: .*i\.zip: /, '');
        assert.ok(notice.includes('i.zip: ' + why), `the page says "${notice}", the program "${native.err}"`);
        return;
      }
      assert.ok(!/cannot be opened/.test(notice), notice);
      await waitOpened(page);
      await driver.waitIdle(page);
      await driver.typeScript(page, c.keys + ' snap:end', async (name) => {
        if (name === 'end' && native.status === 1) {  // the report, as the program leaves it before its key
          const row = fs.readFileSync(path.join(snaps, 'exit.txt'), 'utf8').split('\n').findIndex((l) => l.includes(' error'));
          expectSame(await driver.readCanvas(page), snaps, 'exit', (row + 1) * 16);
          await page.keyboard.press('Enter');
          await expectEnded(page, native.err.trim().split('\n').pop());
          return;
        }
        expectSame(await driver.readCanvas(page), snaps, name);
      });
    });
  }

  // A shelf of issues: the page and its zips on a static server of this
  // machine's loopback address, each issue given by ?issue=.
  const shelf = path.join(work, 'shelf');
  fs.rmSync(shelf, { recursive: true, force: true });
  fs.mkdirSync(path.join(shelf, 'issues'), { recursive: true });
  fs.copyFileSync(pagePath, path.join(shelf, 'index.html'));
  fs.writeFileSync(path.join(shelf, 'issues', 'aug94.zip'), driver.zipOf(issueFiles((f) => 'aug94/' + f)));
  fs.writeFileSync(path.join(shelf, 'issues', 'text.zip'), 'not an archive');
  const server = http.createServer((request, response) => {
    const file = path.join(shelf, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(shelf + path.sep) || !fs.existsSync(file)) { response.writeHead(404).end(); return; }
    response.writeHead(200, { 'Content-Length': fs.statSync(file).size }).end(fs.readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const origin = 'http://127.0.0.1:' + server.address().port;
  const kByAddress = [
    { issue: 'issues/aug94.zip', runs: true },
    { issue: 'issues/missing.zip', says: 'The issue issues/missing.zip cannot be opened: the server answered 404' },
    { issue: 'issues/text.zip', says: 'That issue cannot be opened: text.zip: it is not a zip archive' },
    { issue: origin + '/issues/aug94.zip', says: 'only a path relative to this page is taken' },
    { issue: '//127.0.0.1:' + server.address().port + '/issues/aug94.zip', says: 'only a path relative to this page is taken' },
    { issue: 'issues/aug94.zip', says: 'a page opened from disk cannot fetch files by address', fromDisk: true },
  ];
  try {
    for (const c of kByAddress) {
      const query = '?issue=' + encodeURIComponent(c.issue);
      const address = c.fromDisk ? 'file://' + path.join(shelf, 'index.html') + query : origin + '/index.html' + query;
      await scenario(`an issue by address, ${c.fromDisk ? 'from disk ' : ''}${c.issue}: ${c.runs ? 'fetched and run' : c.says}`, async (page) => {
        await page.waitForFunction(() => Module.bcnews.running, { timeout: 20000 });
        await driver.waitIdle(page);
        const notice = await page.$eval('#notice', (e) => e.textContent);
        const folder = await page.evaluate(() => Module.bcnews.folder);
        if (c.runs) {
          assert.equal(folder, '/opened1/aug94');
          await expectScreens(page, 'snap:title x snap:menu');
          await page.reload();  // the address keeps the issue
          await page.waitForFunction(() => Module.bcnews.running, { timeout: 20000 });
          await driver.waitIdle(page);
          assert.equal(await page.evaluate(() => Module.bcnews.folder), '/opened1/aug94');
          return;
        }
        assert.ok(notice.includes(c.says), `the page says "${notice}"`);
        assert.equal(folder, '/issue', 'the sample runs');
        expectSame(await driver.readCanvas(page), every, 'title');
      }, 800, 480, {}, address);
    }
  } finally {
    server.close();
  }

  for (const [width, height] of [[390, 844], [844, 390]]) {
    await scenario(`a phone ${width}x${height} with touch alone: the on-screen keys and taps reach an article and back`, async (page) => {
      const keys = await page.$$eval('#keys button', (b) => b.map((k) => (k.offsetParent ? k.textContent : '')));
      assert.deepEqual(keys, ['Up', 'Down', 'PgUp', 'PgDn', 'Home', 'End', 'Tab', 'Shift+Tab', 'Enter', 'Esc']);
      const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
      assert.ok(box[0] >= 0 && box[2] >= Math.min(width, 720) - 1, `the screen ${box} takes the page's width`);
      const tapKey = async (name) => {
        const [key] = await page.$$(`xpath/.//div[@id="keys"]/button[text()="${name}"]`);
        await key.tap();
        await driver.waitIdle(page);
      };
      expectSame(await driver.readCanvas(page), every, 'title');
      await page.touchscreen.tap(box[0] + box[2] / 2, box[1] + box[3] / 2);  // any key
      await driver.waitIdle(page);
      expectSame(await driver.readCanvas(page), every, 'menu');
      await tapKey('Down'); await tapKey('Down');
      expectSame(await driver.readCanvas(page), every, 'menu_moved');
      await tapKey('Up'); await tapKey('Up'); await tapKey('Enter');
      expectSame(await driver.readCanvas(page), every, 'article');
      await tapKey('PgDn');
      expectSame(await driver.readCanvas(page), every, 'article_paged');
      await tapKey('Esc');
      expectSame(await driver.readCanvas(page), every, 'menu_back');
      for (let n = 0; n < 11; ++n) await tapKey('Down');
      await tapKey('Enter');
      expectSame(await driver.readCanvas(page), every, 'windows1');
      await page.touchscreen.tap(box[0] + box[2] / 2, box[1] + 40);  // a key press, above the on-screen keys
      await driver.waitIdle(page);
      expectSame(await driver.readCanvas(page), every, 'windows2');
      if (width < height) await page.screenshot({ path: path.join(work, 'web-phone.png'), fullPage: true });
    }, width, height, { isMobile: true, hasTouch: true }, pagePath, true);  // touch is emulated in Chromium alone
  }
}
}

// Chromium, then Firefox where it is installed (skipped with its reason).
for (const name of ['chromium', 'firefox']) {
  const missingHere = name === 'firefox' ? driver.missingFirefox() : '';
  if (missingHere) { console.log(`skipped: firefox: ${missingHere}`); continue; }
  browser = await driver.launch(name);
  browserName = name;
  try {
    await suite();
  } finally {
    await browser.close();
  }
}
process.exit(failed ? 1 : 0);
