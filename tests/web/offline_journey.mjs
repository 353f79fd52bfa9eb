// The installable, offline page and progress files that move between hosts, in one browser context
// (its own storage and service worker):
//  1. first visit online: the service worker becomes active with the whole build in its cache;
//     the manifest's fields and icon sizes, and Chromium's own installability verdict;
//  2. offline (the browser's offline switch, and the server's folder swapped for an empty one):
//     a reload starts the game from the cache, a pack never opened online plays a level to its
//     completion, with music and pictures;
//  3. "Save progress to a file" imported by the desktop app (same coins and progress), a desktop
//     export loaded by the page, a table of refused files (nothing changed), lowering asked for;
//  4. back online with a rebuilt site (another version): the open page stays on its build, the
//     new build runs once every tab was closed and the page opened again.
// And a context that refuses service workers loads the page from the network as before.
// The context has a profile of its own in a temporary folder, removed at the end.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  Game, STORE_KEY, SUSPENDED_AUDIO, VIEWPORT, check, colourCount, onScreen, require_, spellAnswer,
  StepFailed,
} from './game_page.mjs';

const STEPS = [1, 2, 3, 4, 5].map((n) => `CURRENT_STEP_${n}_KEY`);
const KEYS = ['COIN_STORE_KEY', ...STEPS];

// Points the server's folder (a symbolic link) at another folder, atomically.
function serve(served, target) {
  const tmp = served + '.next';
  fs.rmSync(tmp, { force: true });
  fs.symlinkSync(target, tmp);
  fs.renameSync(tmp, served);
}

// The settings store's text, as the desktop app's settings file holds it.
function settingsText(values) {
  let body = 'picname-settings 1\n';
  const keys = Object.keys(values).sort();
  for (const k of keys) body += `${k} ${values[k]}\n`;
  const crc = (zlib.crc32(Buffer.from(body)) >>> 0).toString(16).padStart(8, '0');
  return body + `end ${keys.length} ${crc}\n`;
}

function readSettings(file) {
  const values = {};
  for (const line of fs.readFileSync(file, 'utf8').trim().split('\n').slice(1, -1)) {
    const [k, v] = line.split(' ');
    values[k] = Number(v);
  }
  return values;
}

function pngSize(buf) {
  return buf.toString('ascii', 1, 4) === 'PNG' ? [buf.readUInt32BE(16), buf.readUInt32BE(20)] : null;
}

function progressOf(globals) {
  return { COIN_STORE_KEY: globals.COIN_STORE, ...Object.fromEntries(STEPS.map((k, i) => [k, globals[`CURRENT_STEP_${i + 1}`]])) };
}

function same(a, b) { return KEYS.every((k) => a[k] === b[k]); }

// The build the page runs: known once its scripts after the first frame have read the file list.
async function buildOf(page) {
  return page.waitForFunction(() => window.picnameBuild, null, { timeout: 10000 }).then((h) => h.jsonValue(), () => null);
}

async function storeItem(page) { return page.evaluate((k) => localStorage.getItem(k), STORE_KEY); }

async function openMenu(page) {
  if (!(await page.isVisible('#progress-menu'))) await page.click('#progress-button');
}

// Loads a file through the menu; returns the note the page shows (or 'reloaded').
async function loadThroughMenu(game, file, dialog = null) {
  const page = game.page;
  await openMenu(page);
  const answer = (d) => (dialog === 'accept' ? d.accept() : d.dismiss());
  let asked = null;
  const onDialog = (d) => { asked = d.message(); answer(d); };
  page.on('dialog', onDialog);
  try {
    const reloaded = page.waitForEvent('framenavigated', { timeout: 15000 }).then(() => true, () => false);
    const chooser = page.waitForEvent('filechooser');
    await page.click('#progress-load');
    await (await chooser).setFiles(file);
    const noted = page.waitForFunction(() => /^Not loaded/.test(document.getElementById('progress-note').textContent),
                                       null, { timeout: 15000 }).then(() => true, () => false);
    const which = await Promise.race([reloaded.then((r) => (r ? 'reloaded' : null)), noted.then((n) => (n ? 'noted' : null))]);
    if (which === 'reloaded') {
      await game.waitForFirstFrame();
      return { result: 'reloaded', asked };
    }
    const note = await page.textContent('#progress-note').catch(() => '');
    return { result: note, asked };
  } finally {
    page.off('dialog', onDialog);
  }
}

// launch(options): a browser context with its own profile (a persistent one: Chromium offers
// "Install" only outside incognito contexts).
// What the server sent with status 200 per path ('/' as index.html) in its request log
// (tools/web/serve --log) from byte `from` on.
function downloadsSince(requestLog, from) {
  const text = fs.readFileSync(requestLog, 'utf8').slice(from);
  const counts = new Map();
  for (const line of text.split('\n')) {
    const [method, where, status] = line.split(' ');
    if (method !== 'GET' || status !== '200') continue;
    const file = where === '/' ? 'index.html' : decodeURIComponent(where.replace(/^\//, ''));
    counts.set(file, (counts.get(file) || 0) + 1);
  }
  return counts;
}

export async function offlineJourney(launch, browser, { url, shotsDir, served, site, worker, desktop, requestLog }) {
  const list = JSON.parse(fs.readFileSync(path.join(site, 'picname-files.json'), 'utf8'));
  const logFrom = requestLog ? fs.statSync(requestLog).size : 0;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'picname-offline-'));
  const empty = path.join(tmp, 'nothing-served');
  fs.mkdirSync(empty);
  const context = await launch({ viewport: VIEWPORT, deviceScaleFactor: 2, hasTouch: true, acceptDownloads: true });
  await context.addInitScript(SUSPENDED_AUDIO);
  let game = new Game(context.pages()[0] || await context.newPage(), { url, shotsDir });
  try {
    // 1. First visit, online: the worker installs the whole build.
    await game.open();
    await game.page.waitForFunction(() => window.picnameOffline && window.picnameOffline.worker !== 'registering' && window.picnameBuild,
                                    null, { timeout: 30000 });
    const installed = await game.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      const keys = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
      return { status: window.picnameOffline, active: reg && reg.active && reg.active.state, names, keys, build: window.picnameBuild };
    });
    require_('the service worker is active with the whole build in its versioned cache',
             installed.active === 'activated' && installed.names.length === 1 && installed.names[0] === 'picname-' + list.version &&
             installed.build === list.version && list.files.every((f) => installed.keys.includes('/' + f.path)) &&
             installed.keys.includes('/picname-files.json'),
             `${JSON.stringify(installed.status)}, ${installed.active}, caches ${installed.names}, ${installed.keys.length} files for ${list.files.length} listed`);
    if (requestLog) {
      // The worker takes what the page loaded from the browser's HTTP cache: on this first visit
      // every file of the build came from the server once, whoever asked for it first.
      const counts = downloadsSince(requestLog, logFrom);
      const files = [...list.files.map((f) => f.path), 'picname-files.json', 'sw.js'];
      const wrong = files.filter((f) => counts.get(f) !== 1).map((f) => `${f} x${counts.get(f) || 0}`);
      const bytes = list.files.reduce((n, f) => n + f.bytes, 0);
      check('a first visit downloads each of the build\'s files once, the worker\'s copy included',
            wrong.length === 0, `${files.length} files (${bytes} bytes unpacked); ` +
            (wrong.length ? `not once: ${wrong.slice(0, 12).join(', ')}${wrong.length > 12 ? ', ...' : ''}` : 'each once'));
    }

    const manifest = await game.page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons) {
        const bytes = new Uint8Array(await (await fetch(new URL(icon.src, link.href))).arrayBuffer());
        icons.push({ ...icon, head: Array.from(bytes.slice(0, 24)) });
      }
      return { m, icons, theme: document.querySelector('meta[name="theme-color"]').content };
    });
    const m = manifest.m;
    const iconOk = manifest.icons.map((i) => {
      const size = pngSize(Buffer.from(i.head));
      return size && i.type === 'image/png' && i.sizes === `${size[0]}x${size[1]}`;
    });
    const sizes = manifest.icons.filter((i) => (i.purpose || 'any').includes('any')).map((i) => i.sizes);
    check('the manifest: names, standalone, portrait, colours of the art, start and scope',
          m.name && m.short_name === 'picname' && m.short_name.length <= 12 && m.display === 'standalone' &&
          m.orientation === 'portrait' && m.start_url === './' && m.scope === './' &&
          m.theme_color === '#3e30a1' && m.background_color === '#2f9ff0' && manifest.theme === m.theme_color,
          JSON.stringify(m));
    check('its icons are PNGs of the sizes they declare, 192 and 512 among them, and a maskable one',
          iconOk.every(Boolean) && sizes.includes('192x192') && sizes.includes('512x512') &&
          manifest.icons.some((i) => i.purpose === 'maskable'),
          manifest.icons.map((i, k) => `${i.src} ${i.sizes} ${iconOk[k] ? 'ok' : 'WRONG'}`).join(', '));
    const cdp = await context.newCDPSession(game.page);
    const verdict = await cdp.send('Page.getInstallabilityErrors').catch((e) => ({ error: e.message }));
    check('Chromium finds the page installable', Array.isArray(verdict.installabilityErrors) && verdict.installabilityErrors.length === 0,
          JSON.stringify(verdict));
    await cdp.detach();

    // 2. Offline: the browser's switch, and nothing left on the server either.
    await context.setOffline(true);
    serve(served, empty);
    const responses = [];
    game.page.on('response', (r) => responses.push(r));
    await game.reload();
    const offlineBuild = await buildOf(game.page);
    const notFromWorker = responses.filter((r) => !r.fromServiceWorker()).map((r) => r.url());
    check('offline, the reload starts the game from the cache', offlineBuild === list.version && responses.length >= 4 &&
          notFromWorker.length === 0, `build ${offlineBuild}, ${responses.length} responses, not from the worker: ${notFromWorker.join(' ')}`);
    let s = await game.settle('HelloWorld', 'Play_Btn');
    await game.tap(s, 'Play_Btn', 'mouse');
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[1]');
    const before = s.globals;
    await game.tap(s, 'Pack_Play_Btn[1]', 'mouse');
    s = await game.settle('Play_Scene_2', 'Letter_Home[0]');
    await game.page.waitForTimeout(300);
    s = await game.state();
    const fruitPng = await game.shot('21-offline-fruit.png');
    const audio = await game.audio();
    check('offline, the Fruit pack (never opened online) shows its picture, music playing',
          /^Fruit_\d+\.png$/.test(s.nodes.Picture.image) && colourCount(fruitPng) > 100 && audio.state === 'running' &&
          audio.music && audio.music.playing && audio.decoded.includes('BG.mp3'),
          `picture ${s.nodes.Picture.image}, audio ${JSON.stringify(audio)}`);
    s = await spellAnswer(game, s);
    s = await game.settle('Play_Scene_2', 'Next_Btn', 5000);
    await game.page.waitForTimeout(600);
    s = await game.state();
    await game.shot('22-offline-complete.png');
    check('offline, the level completes: coins +10 and Fruit progress stored',
          s.globals.COIN_STORE === before.COIN_STORE + 10 && s.globals.CURRENT_STEP_2 === before.CURRENT_STEP_2 + 1 &&
          s.store.COIN_STORE_KEY === s.globals.COIN_STORE && s.store.CURRENT_STEP_2_KEY === s.globals.CURRENT_STEP_2 &&
          onScreen(s.nodes.Next_Btn.box, s),
          `coins ${before.COIN_STORE} -> ${s.globals.COIN_STORE}, Fruit ${before.CURRENT_STEP_2} -> ${s.globals.CURRENT_STEP_2}`);

    // The menu button keeps off the board: no control of the play screen under it.
    const button = await game.page.evaluate(() => {
      const r = document.getElementById('progress-button').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    const hits = [];
    for (const [name, n] of Object.entries(s.nodes)) {
      if (!n || !n.visible || !onScreen(n.box, s) || n.box[2] > 0.6 * s.view.visible[0]) continue;
      const a = await game.pagePoint(s, [n.box[0], n.box[1] + n.box[3], 0, 0]);  // top left
      const b = await game.pagePoint(s, [n.box[0] + n.box[2], n.box[1], 0, 0]);  // bottom right
      if (a.x < button[0] + button[2] && b.x > button[0] && a.y < button[1] + button[3] && b.y > button[1]) hits.push(name);
    }
    check('the menu button sits at the frame\'s top-left edge, over none of the screen\'s controls',
          button[0] <= 10 && button[1] <= 10 && hits.length === 0, `button ${button}, under it: ${hits.join(', ')}`);
    // A wide window has letterbox bars: the button moves into the one at the top left. A window
    // narrower than 3:4 is filled by the tall layout, which leaves the button a row of its own
    // across the top, over none of the game's controls.
    for (const [w, h] of [[1000, 700], [360, 800]]) {
      await game.page.setViewportSize({ width: w, height: h });
      const f = await game.waitFor(`the view of a ${w}x${h} window`, (u) => u.view.frame[0] === w * 2 && u.view.frame[1] === h * 2);
      // The screen lays itself out for the new view on the next frame.
      const t = await game.waitFor('two frames more', (u) => u.frame >= f.frame + 2);
      const placed = await game.page.evaluate(() => {
        const b = document.getElementById('progress-button').getBoundingClientRect();
        const c = document.getElementById('canvas').getBoundingClientRect();
        return { button: [b.left, b.top, b.right, b.bottom], canvas: [c.left, c.top, c.width, c.height] };
      });
      const [cl, ct, cw, ch] = placed.canvas;
      const [vx, vy, vw, vh] = t.view.viewport;
      const frame = [cl + vx * cw / t.view.frame[0], ct + vy * ch / t.view.frame[1]];
      frame.push(frame[0] + vw * cw / t.view.frame[0], frame[1] + vh * ch / t.view.frame[1]);
      const [bl, bt, br, bb] = placed.button;
      if (w * 4 < h * 3) {
        const row = 110 * w / 768;  // the host's row, kTallHostRow design units
        const under = [];
        for (const [name, n] of Object.entries(t.nodes)) {
          if (!n || !n.visible || !onScreen(n.box, t) || n.box[2] > 0.6 * t.view.visible[0]) continue;
          const a = await game.pagePoint(t, [n.box[0], n.box[1] + n.box[3], 0, 0]);
          const b = await game.pagePoint(t, [n.box[0] + n.box[2], n.box[1], 0, 0]);
          if (a.x < br && b.x > bl && a.y < bb && b.y > bt) under.push(name);
        }
        check(`in a ${w}x${h} window (the tall layout) the button, 44 px, sits in the row across the top, over none of the game's controls`,
              bl < 20 && bt >= 0 && bb <= row + 0.5 && br - bl >= 44 && bb - bt >= 44 && under.length === 0,
              `button ${placed.button.map(Math.round)}, row ${Math.round(row)} px, under it: ${under.join(', ')}`);
        continue;
      }
      const apart = br <= frame[0] || bl >= frame[2] || bb <= frame[1] || bt >= frame[3];
      check(`in a ${w}x${h} window the button sits in a letterbox bar, off the game's frame`, apart && bl < 20 && bt < 20,
            `button ${placed.button.map(Math.round)}, frame ${frame.map(Math.round)}`);
    }
    await game.page.setViewportSize(VIEWPORT);

    // Escape closes the open menu and only that: the game does not go back.
    await openMenu(game.page);
    await game.state();
    await game.page.keyboard.press('Escape');
    await game.page.waitForTimeout(700);
    s = await game.state();
    check('Escape with the menu open closes the menu, the game stays where it was',
          !(await game.page.isVisible('#progress-menu')) && s.scene === 'Play_Scene_2' && s.events.every((e) => e.kind !== 'scene'),
          `scene ${s.scene}`);

    // 3. Progress files between the page and the desktop app.
    const pageValues = progressOf(s.globals);
    await openMenu(game.page);
    const download = game.page.waitForEvent('download');
    await game.page.click('#progress-save');
    const savedFile = path.join(tmp, 'from-page.txt');
    await (await download).saveAs(savedFile);
    const saved = fs.readFileSync(savedFile, 'utf8');
    check('"Save progress to a file" gives the progress file', saved.startsWith('picname-progress 1\npicname-settings 1\n'), saved);
    if (!desktop) {
      console.log('SKIP the desktop app is not built (no build/release/host/desktop/picname): no cross-host checks');
    } else {
      const dataA = path.join(tmp, 'desktop-a');
      const r = spawnSync(desktop, ['--data', dataA, '--import', savedFile], { encoding: 'utf8' });
      const imported = r.status === 0 ? readSettings(path.join(dataA, 'settings.txt')) : {};
      check('the desktop app imports the page\'s file: same coins and progress', r.status === 0 && same(imported, pageValues) &&
            imported.ONE_TIME_LOAD_KEY === 1, `${r.status} ${r.stdout}${r.stderr} ${JSON.stringify(imported)}`);

      // The reverse: a desktop store with more of everything, exported and loaded by the page.
      const desktopValues = { COIN_STORE_KEY: pageValues.COIN_STORE_KEY + 250, ONE_TIME_LOAD_KEY: 1 };
      STEPS.forEach((k, i) => { desktopValues[k] = pageValues[k] + [2, 0, 1, 3, 4][i]; });
      const dataB = path.join(tmp, 'desktop-b');
      fs.mkdirSync(dataB);
      fs.writeFileSync(path.join(dataB, 'settings.txt'), settingsText(desktopValues));
      const desktopFile = path.join(tmp, 'from-desktop.txt');
      execFileSync(desktop, ['--data', dataB, '--export', desktopFile]);
      const loaded = await loadThroughMenu(game, desktopFile);
      s = await game.settle('HelloWorld', 'Play_Btn');
      check('the page loads the desktop\'s file, restarts and plays on with its coins and progress',
            loaded.result === 'reloaded' && loaded.asked === null && same(progressOf(s.globals), desktopValues) &&
            same(s.store, desktopValues) && s.store.ONE_TIME_LOAD_KEY === 1,
            `${JSON.stringify(loaded)} ${JSON.stringify(s.globals)}`);

      // Refused files leave local storage and the running game as they were.
      const item = await storeItem(game.page);
      await game.page.evaluate(() => { window.picnameSameDocument = true; });
      const bad = (name, text) => {
        const f = path.join(tmp, name);
        fs.writeFileSync(f, text);
        return f;
      };
      const digits = saved.replace(/COIN_STORE_KEY (\d)/, (m, d) => `COIN_STORE_KEY ${(Number(d) + 1) % 10}`);
      const cases = [
        ['damaged: a digit changed', bad('digit.txt', digits), null, 'checksum mismatch'],
        ['damaged: cut short', bad('short.txt', saved.slice(0, saved.length - 12)), null, 'damaged progress file'],
        ['foreign: a settings file', bad('settings.txt', settingsText(desktopValues)), null, 'not a picname progress file'],
        ['foreign: a picture', path.join(site, 'icons', 'icon-32.png'), null, 'not a picname progress file'],
        ['foreign: empty', bad('empty.txt', ''), null, 'not a picname progress file'],
        ['newer version', bad('newer.txt', saved.replace('picname-progress 1', 'picname-progress 2')), null, 'newer picname'],
        ['too large', bad('large.txt', saved + '#'.repeat(70000)), null, 'too large'],
        ['lower, declined when asked', savedFile, 'dismiss', 'Not loaded. Nothing changed.'],
      ];
      for (const [name, file, dialog, reason] of cases) {
        const got = await loadThroughMenu(game, file, dialog);
        const still = await game.page.evaluate(() => window.picnameSameDocument === true);
        check(`refused, ${name}: nothing changed`, got.result !== 'reloaded' && got.result.includes(reason) && still &&
              (await storeItem(game.page)) === item && (dialog === null) === (got.asked === null),
              `${JSON.stringify(got)}`);
      }
      const lowered = await loadThroughMenu(game, savedFile, 'accept');
      s = await game.settle('HelloWorld', 'Play_Btn');
      check('a lower file loads once the player says yes', lowered.result === 'reloaded' && /coins \d+ -> \d+/.test(lowered.asked || '') &&
            same(progressOf(s.globals), pageValues), `${JSON.stringify(lowered)}`);
    }

    // 4. Online again, with a rebuilt site of another version.
    await context.setOffline(false);
    const next = path.join(tmp, 'site-next');
    fs.cpSync(site, next, { recursive: true });
    fs.copyFileSync(worker, path.join(next, 'sw.js'));
    const index = path.join(next, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<!-- rebuilt -->\n</body>'));
    const stamp = spawnSync('python3', [path.join(path.dirname(worker), '../../tools/web/filelist.py'), next], { encoding: 'utf8' });
    const nextVersion = JSON.parse(fs.readFileSync(path.join(next, 'picname-files.json'), 'utf8')).version;
    require_('a rebuilt site has another version', stamp.status === 0 && nextVersion !== list.version, stamp.stderr);
    serve(served, next);
    for (const p of context.pages()) await p.close();
    game = new Game(await context.newPage(), { url, shotsDir });
    await game.open();
    await buildOf(game.page);
    const during = await game.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      for (let i = 0; i < 200 && !(reg.waiting && reg.waiting.state === 'installed'); i++) await new Promise((r) => setTimeout(r, 100));
      return { build: window.picnameBuild, waiting: reg.waiting && reg.waiting.state, rebuilt: document.documentElement.outerHTML.includes('rebuilt') };
    });
    check('the page opened while the new build installs still runs the old one, whole',
          during.build === list.version && !during.rebuilt && during.waiting === 'installed', JSON.stringify(during));
    await game.page.close();
    // The waiting worker takes over once no page of the old build is open.
    let after = null, opens = 0;
    for (; opens < 50 && !(after && after.build === nextVersion); opens++) {
      await new Promise((r) => setTimeout(r, 200));
      game = new Game(await context.newPage(), { url, shotsDir });
      await game.open();
      await buildOf(game.page);
      after = await game.page.evaluate(async () => ({
        build: window.picnameBuild, rebuilt: document.documentElement.outerHTML.includes('rebuilt'), caches: await caches.keys(),
      }));
      if (after.build !== nextVersion) await game.page.close();
    }
    s = await game.settle('HelloWorld', 'Play_Btn');
    check('after every tab was closed, the page opens on the new build, old cache gone',
          after.build === nextVersion && after.rebuilt && after.caches.length === 1 && after.caches[0] === 'picname-' + nextVersion,
          `${JSON.stringify(after)}, opened ${opens} time(s)`);
  } catch (e) {
    check('offline journey ran to its end', false, e instanceof StepFailed ? e.message : e.stack || String(e));
    await game.shot('failure-offline.png').catch(() => {});
  } finally {
    await context.close();
    serve(served, site);
    fs.rmSync(tmp, { recursive: true, force: true });
  }

  // Without service workers the page loads from the network, as before.
  const plain = await browser.newContext({ viewport: VIEWPORT, serviceWorkers: 'block' });
  try {
    const g = new Game(await plain.newPage(), { url, shotsDir });
    await g.open();
    const s = await g.settle('HelloWorld', 'Play_Btn');
    const status = await g.page.evaluate(() => window.picnameOffline && window.picnameOffline.worker);
    check('where service workers are refused, the page starts from the network', s.scene === 'HelloWorld' && status !== 'installed',
          `worker: ${status}`);
  } catch (e) {
    check('no-worker run ended', false, e.message);
  } finally {
    await plain.close();
  }
}
