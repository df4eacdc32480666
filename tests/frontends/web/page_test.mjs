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
import fs from 'node:fs';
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

const browser = await driver.launch();
let failed = false;
async function scenario(name, body) {
  const page = await driver.openPage(browser, pagePath, 800, 480);
  try {
    await body(page);
    console.log('ok: ' + name);
  } catch (e) {
    failed = true;
    console.log('FAILED: ' + name + '\n' + (e.stack || e));
  } finally {
    await page.close();
  }
}

try {
  const every = path.join(work, 'native-every');
  runNative(issue, kEveryScreen, every);
  await scenario('every screen as the native snapshots, the end, and starting again', async (page) => {
    await driver.typeScript(page, kEveryScreen, async (name) => {
      expectSame(await driver.readCanvas(page), every, name);
      if (name === 'menu' && picture) await page.screenshot({ path: picture });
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

  await scenario('the issue as a .zip archive dropped on the page, then a damaged archive refused', async (page) => {
    const files = fs.readdirSync(issue).map((f) => ['issue/' + f, fs.readFileSync(path.join(issue, f))]);
    const zip = driver.zipOf(files);
    const bad = path.join(work, 'damaged.zip');
    fs.writeFileSync(bad, zip.subarray(0, zip.length - 30));
    await page.keyboard.press('KeyX');  // the sample's menu, then the archive's title
    await driver.waitIdle(page);
    // Dropped on the page, as a reader drops it.
    await page.evaluate((name, base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const drop = new DataTransfer();
      drop.items.add(new File([bytes], name));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: drop, bubbles: true, cancelable: true }));
    }, 'issue.zip', zip.toString('base64'));
    await page.waitForFunction(() => Module.bcnews.folder === '/opened1' && Module.bcnews.running, { timeout: 20000 });
    await driver.waitIdle(page);
    expectSame(await driver.readCanvas(page), every, 'title');
    await driver.typeScript(page, 'x snap:menu', async (name) => expectSame(await driver.readCanvas(page), every, name));
    await openFiles(page, [bad]);
    const notice = await page.$eval('#notice', (e) => e.textContent);
    assert.ok(notice.includes('damaged.zip: it is not a zip archive'), notice);
    await driver.typeScript(page, 'Down Up snap:menu', async (name) => {
      expectSame(await driver.readCanvas(page), every, name);
    });
  });
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
