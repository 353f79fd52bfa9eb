// Cold first frame of web pages in Debian's Chromium (headless, through playwright-core from
// tests/web): each load runs in a fresh browser context (empty cache, no service worker, no
// storage), pages taken in turn A B A B ... Prints one line of JSON per load:
//   {"page": URL, "round": R, "first_frame_ms": ..., "bytes_before": ..., "bytes_total": ...,
//    "requests_before": ..., "requests_total": ...}
// first_frame_ms is navigation start to the page's performance mark "first-frame-presented";
// bytes are what resource timing says went over the wire (transferSize, headers included):
// before the first frame (responses complete by then) and in all, once the page's files are in
// (window.picnameLaterFiles.done on the game's page; at once on a page without it).
//   node bench/web_first_frame.mjs --rounds N URL...
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');
const { CHROMIUM_ARGS, findOnPath } = await import(path.join(here, '..', 'tests', 'web', 'game_page.mjs'));

const args = process.argv.slice(2);
let rounds = 5;
const urls = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--rounds') rounds = Number(args[++i]);
  else urls.push(args[i]);
}
if (urls.length === 0 || !(rounds > 0)) {
  console.error('usage: node bench/web_first_frame.mjs --rounds N URL...');
  process.exit(2);
}

async function load(browser, url) {
  const context = await browser.newContext({ viewport: { width: 600, height: 800 }, deviceScaleFactor: 1 });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('first-frame-presented').length > 0,
                               null, { timeout: 30000, polling: 20 });
    await page.waitForFunction(() => !window.picnameLaterFiles || window.picnameLaterFiles.done,
                               null, { timeout: 60000, polling: 50 });
    return await page.evaluate(() => {
      const ff = performance.getEntriesByName('first-frame-presented')[0].startTime;
      const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const before = all.filter((e) => e.responseEnd <= ff);
      const sum = (list) => list.reduce((n, e) => n + (e.transferSize || 0), 0);
      return { first_frame_ms: ff, bytes_before: sum(before), bytes_total: sum(all),
               requests_before: before.length, requests_total: all.length };
    });
  } finally {
    await context.close();
  }
}

const executablePath = findOnPath(['chromium', 'chromium-browser']);
if (!executablePath) {
  console.error('web_first_frame: chromium not found on PATH');
  process.exit(1);
}
const browser = await chromium.launch({ executablePath, headless: true, args: CHROMIUM_ARGS });
try {
  // One load of each, not counted: the browser's own first WebGL context and compiler warm-up.
  for (const url of urls) await load(browser, url);
  for (let round = 1; round <= rounds; round++) {
    for (const url of urls) {
      console.log(JSON.stringify({ page: url, round, ...(await load(browser, url)) }));
    }
  }
} finally {
  await browser.close();
}
