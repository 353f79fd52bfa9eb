// Shared pieces of the browser journeys: the Chromium set-up, PNG reading, the PASS/FAIL checks
// and their counts, and Game, one page of the game driven through its state function
// (Module.picnameState()) with taps on the canvas as a player makes them.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export const STORE_KEY = 'picname.settings';
export const VIEWPORT = { width: 600, height: 800 };
// Headless Chromium renders WebGL on SwiftShader through ANGLE.
export const CHROMIUM_ARGS = [
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--no-first-run',
  '--disable-sync',
];
// Headless Chromium lets audio contexts run without a gesture, whatever its autoplay flags say.
// Browsers that players use start them suspended until the page gets a tap, a click or a key;
// this page script makes every new context start that way, so the page's own wake-up on the
// first gesture is what makes the sound run.
export const SUSPENDED_AUDIO = `(() => {
  const Base = window.AudioContext;
  if (!Base) return;
  window.AudioContext = class extends Base {
    constructor(...args) { super(...args); this.suspend(); }
  };
})();`;

export function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const p = path.join(dir || '.', name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* next */ }
    }
  }
  return null;
}

// --- PNG reading (8-bit RGB/RGBA, not interlaced: what Chromium's screenshots are) -----------
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unsupported PNG colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// Distinct colours (to 4 bits a channel) in a screenshot: a blank or one-colour canvas has ~1.
export function colourCount(png) {
  const { pixels, channels } = decodePng(png);
  const seen = new Set();
  for (let i = 0; i < pixels.length; i += channels * 7) {
    seen.add(((pixels[i] >> 4) << 8) | ((pixels[i + 1] >> 4) << 4) | (pixels[i + 2] >> 4));
  }
  return seen.size;
}

// --- Checks -------------------------------------------------------------------------------------
export const results = { passed: 0, failed: 0, notes: [] };
export function check(name, ok, detail = '') {
  if (ok) results.passed++;
  else results.failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ' — ' + detail : ''}`);
  return ok;
}
export class StepFailed extends Error {}
export function require_(name, ok, detail = '') {
  if (!check(name, ok, detail)) throw new StepFailed(name);
}

// One page of the game: dumps through the state function, keeping every event they hand over.
export class Game {
  // url: the page; shotsDir: where shot() writes screenshots.
  constructor(page, { url, shotsDir }) {
    this.page = page;
    this.url = url;
    this.shotsDir = shotsDir;
    this.events = [];
    this.errors = [];
    this.console = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('console', (m) => {
      this.console.push(m.text());
      if (m.type() === 'error') this.errors.push(m.text());
    });
  }

  async open(target = this.url) {
    this.events = [];
    await this.page.goto(target);
    return this.waitForFirstFrame();
  }

  async reload() {
    this.events = [];
    await this.page.reload();
    return this.waitForFirstFrame();
  }

  async waitForFirstFrame() {
    await this.page.waitForFunction(() => window.picnameFirstFrameMs || window.picnameFailure,
                                    null, { timeout: 30000 });
    const failure = await this.page.evaluate(() => window.picnameFailure || null);
    if (failure) throw new StepFailed('the page reports: ' + failure);
    return this.page.evaluate(() => window.picnameFirstFrameMs);
  }

  async state() {
    const s = JSON.parse(await this.page.evaluate(() => Module.picnameState()));
    this.events.push(...s.events);
    return s;
  }

  async audio() { return this.page.evaluate(() => Module.picnameAudio.report()); }

  // Polls the state until pred holds; the last state is returned.
  async waitFor(what, pred, timeout = 10000) {
    const end = Date.now() + timeout;
    let s;
    for (;;) {
      s = await this.state();
      if (pred(s)) return s;
      if (Date.now() > end) {
        throw new StepFailed(`timed out waiting for ${what} (scene ${s.scene}, transition ${s.transition})`);
      }
      await this.page.waitForTimeout(50);
    }
  }

  // The screen settled: this scene, no transition running, the named node on screen and still
  // over at least three frames (two polls a frame apart can both land where an eased move turns
  // back, as the title's PLAY does just before it rests).
  async settle(scene, nodeName, timeout = 10000) {
    let since = null;
    return this.waitFor(`${scene} with ${nodeName} on screen and still`, (s) => {
      const n = s.nodes[nodeName];
      if (s.scene !== scene || s.transition || !n || !n.visible || !onScreen(n.box, s)) {
        since = null;
        return false;
      }
      if (!since || !n.box.every((v, i) => Math.abs(v - since.box[i]) < 0.01)) {
        since = { box: n.box, frame: s.frame };
        return false;
      }
      return s.frame >= since.frame + 3;
    }, timeout);
  }

  // Page (CSS) coordinates of the centre of a node's box in the screen's design units: the
  // design frame sits in the view's viewport (frame pixels, origin top left).
  async pagePoint(s, box) {
    const rect = await this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const [frameW, frameH] = s.view.frame;
    const [vx, vy, vw, vh] = s.view.viewport;
    const [visibleW, visibleH] = s.view.visible;
    const cx = box[0] + box[2] / 2, cy = box[1] + box[3] / 2;
    return {
      x: rect.left + (vx + cx * vw / visibleW) * (rect.width / frameW),
      y: rect.top + (vy + (visibleH - cy) * vh / visibleH) * (rect.height / frameH),
    };
  }

  async tap(s, name, how = 'mouse') {
    const n = s.nodes[name];
    if (!n) throw new StepFailed(`no node ${name} on ${s.scene}`);
    const p = await this.pagePoint(s, n.box);
    if (how === 'touch') await this.page.touchscreen.tap(p.x, p.y);
    else await this.page.mouse.click(p.x, p.y);
  }

  async shot(name) {
    const file = path.join(this.shotsDir, name);
    const png = await this.page.screenshot({ path: file });
    return png;
  }

  eventsOf(kind, pred = () => true) { return this.events.filter((e) => e.kind === kind && pred(e)); }
}

// Where the 768 x 1024 frame goes in a frame of the given pixels: [x, y, w, h], origin top left.
export function letterbox([fw, fh]) {
  const scale = Math.min(fw / 768, fh / 1024);
  const w = Math.round(768 * scale), h = Math.round(1024 * scale);
  return [Math.floor((fw - w) / 2), Math.floor((fh - h) / 2), w, h];
}

// The colour of one pixel of a screenshot, and whether it is the bars' colour.
export function pixelAt(png, x, y) {
  const { width, channels, pixels } = decodePng(png);
  const i = (Math.round(y) * width + Math.round(x)) * channels;
  return [pixels[i], pixels[i + 1], pixels[i + 2]];
}
const BAR = [23, 86, 140];
export const isBar = (rgb) => rgb.every((v, i) => Math.abs(v - BAR[i]) <= 3);

export function onScreen(box, s) {
  const [w, h] = s.view.visible;
  return box[2] > 0 && box[3] > 0 && box[0] >= 0 && box[1] >= 0 && box[0] + box[2] <= w + 0.5 &&
         box[1] + box[3] <= h + 0.5;
}

// Taps the answer's letters in order, each on a pool tile carrying it, as a player would.
export async function spellAnswer(game, s) {
  const m = s.members;
  const answer = m.Name_Chars.slice(0, m.Name_Length);
  for (let i = 0; i < answer.length; i++) {
    const k = m.Pool_Letters.findIndex((c, t) => c === answer[i] && m.Letter_State[t] === 0);
    if (k < 0) throw new StepFailed(`no free tile with ${String.fromCharCode(answer[i])}`);
    await game.tap(s, `Letter_Tile[${k}]`, 'touch');
    const filled = i + 1;
    s = await game.waitFor(`${filled} letters placed`, (t) => t.members.Filled_Count >= filled, 5000);
    if (s.members.Filled_Count !== filled) {
      throw new StepFailed(`one tap placed ${s.members.Filled_Count - i} letters`);
    }
    Object.assign(m, s.members);
  }
  return s;
}

export function progressText(globals, n) {
  return `${globals['CURRENT_STEP_' + n] - 1}/${globals['MAX_' + n]}`;
}
