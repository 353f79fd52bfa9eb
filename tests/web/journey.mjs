// The browser journey: plays the web build in Debian's Chromium (headless, through playwright-core)
// the way a player would, finding buttons and tiles through the page's state function
// (Module.picnameState()) and tapping them on the canvas. It checks the title, the first user
// gesture waking Web Audio, the category screen, solving a level by its tiles, the completion
// panel and the 10 coins, the word said (and again on the picture; "Say the words" from the
// menu), the sound toggle, the rewarded video's 100 coins, progress kept across
// a reload, the back key, the page being hidden and shown, the letterboxed frame (and the tall
// layout of narrow portrait windows) in windows of every shape and live resizes, a phone's page
// in its tall layout (phone_journey.mjs), keyboard play, the title running while the files it does not need
// are held back (a tap waits for them), and a damaged settings item being set aside; then the
// offline journey (offline_journey.mjs: installed page, offline play, progress files, a new
// build). Screenshots of each step go to the shots folder. Prints one line per check and, last, "web: N passed, M failed".
//   node tests/web/journey.mjs URL SHOTS_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';
import {
  CHROMIUM_ARGS, Game, STORE_KEY, SUSPENDED_AUDIO, VIEWPORT, check, colourCount, findOnPath, isBar,
  letterbox, onScreen, pixelAt, progressText, require_, results, spellAnswer, StepFailed,
} from './game_page.mjs';
import { offlineJourney } from './offline_journey.mjs';
import { phoneJourney } from './phone_journey.mjs';

const [url, shotsDir] = process.argv.slice(2);
if (!url || !shotsDir) {
  console.error('usage: node journey.mjs URL SHOTS_DIR');
  process.exit(2);
}
fs.mkdirSync(shotsDir, { recursive: true });
const notes = results.notes;
const pageOptions = { url, shotsDir };

async function journey(browser) {
  // A phone-like screen: two device pixels per CSS pixel, touch input.
  const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, hasTouch: true });
  await context.addInitScript(SUSPENDED_AUDIO);
  const game = new Game(await context.newPage(), pageOptions);
  try {
    // Title.
    const firstFrameMs = await game.open();
    const wire = await game.page.evaluate(() => {
      const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      return all.filter((e) => e.responseEnd <= window.picnameFirstFrameMs).reduce((n, e) => n + e.transferSize, 0);
    });
    notes.push(`first frame ${Math.round(firstFrameMs)} ms after navigation (cold load, localhost), ` +
               `${Math.round(wire / 1000)} KB on the wire before it`);
    let s = await game.settle('HelloWorld', 'Play_Btn');
    const titlePng = await game.shot('01-title.png');
    const colours = colourCount(titlePng);
    require_('the title screen is drawn', colours > 100, `${colours} colours on the canvas`);
    check('first launch starts with 1000 coins, stored', s.globals.COIN_STORE === 1000 &&
          s.store.COIN_STORE_KEY === 1000, `globals ${s.globals.COIN_STORE}, store ${s.store.COIN_STORE_KEY}`);
    let audio = await game.audio();
    check('music waits for a gesture: no audio context yet, its file held undecoded',
          audio.state === 'not created' && audio.music && audio.music.file === 'BG.mp3' &&
          audio.music.loop && !audio.music.playing && audio.held.includes('BG.mp3'),
          JSON.stringify(audio));

    // Play -> category screen (a mouse click: the first user gesture).
    await game.tap(s, 'Play_Btn', 'mouse');
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[0]');
    await game.shot('02-packs.png');
    audio = await game.audio();
    check('the first tap wakes Web Audio and the music plays', audio.state === 'running' &&
          audio.music.playing && audio.gestureResumes >= 1, JSON.stringify(audio));
    check('the play button sounds its click', game.eventsOf('sound', (e) => e.op === 'effect').length >= 1 &&
          audio.effectsStarted >= 1, `effects started: ${audio.effectsStarted}`);

    // The sound toggle: M mutes (the music pauses, the choice is kept), the speaker icon in the
    // frame's bottom right corner unmutes (the music resumes where it stopped).
    await game.page.keyboard.press('m');
    await game.page.waitForTimeout(200);
    audio = await game.audio();
    const mutedAt = audio.music.position;
    let choice = await game.page.evaluate(() => localStorage.getItem('picname.sound'));
    s = await game.state();
    await game.shot('02b-muted.png');
    check('M mutes the music and keeps the choice', !audio.music.playing && choice === '1' &&
          game.eventsOf('log', (e) => e.text === 'host: sound off').length === 1, JSON.stringify(audio.music));
    await game.page.waitForTimeout(300);
    s = await game.state();
    const icon = await game.pagePoint(s, [714, 10, 44, 44]);
    await game.page.mouse.click(icon.x, icon.y);
    await game.page.waitForTimeout(300);
    audio = await game.audio();
    choice = await game.page.evaluate(() => localStorage.getItem('picname.sound'));
    s = await game.state();
    check('the speaker icon unmutes: the music resumes where it stopped', audio.music.playing &&
          audio.music.position >= mutedAt && audio.music.position < mutedAt + 1.5 && choice === '0' &&
          s.scene === 'Level_Screen', `at ${mutedAt.toFixed(2)} s, now ${JSON.stringify(audio.music)}`);
    // The mouse wheel over the pack list: a notch (100 pixels of the browser's delta) moves it a
    // third of a pack card (100 design units), a touchpad's 30 pixels three tenths of that, and a
    // turn back past the top springs back to it. The pointer is a hand over a pack's PLAY, an
    // arrow elsewhere. (The browser reports its own delta for a turn: the one the page heard
    // counts.)
    await game.page.evaluate(() => {
      window.picnameWheel = [];
      document.getElementById('canvas').addEventListener('wheel', (e) => window.picnameWheel.push(e.deltaY));
    });
    const playAt = (t) => t.nodes['Pack_Play_Btn[0]'].box[1];
    const listTop = playAt(s);
    const overList = await game.pagePoint(s, s.nodes['Pack_Btn[1]'].box);
    await game.page.mouse.move(overList.x, overList.y);
    await game.page.mouse.wheel(0, 100);
    s = await game.waitFor('the list moved', (t) => playAt(t) !== listTop, 3000);
    await game.page.waitForTimeout(200);
    const notch = playAt(await game.state()) - listTop;
    const [notchDelta] = await game.page.evaluate(() => window.picnameWheel);
    await game.page.mouse.wheel(0, 30);
    await game.page.waitForTimeout(300);
    const fine = playAt(await game.state()) - listTop - notch;
    const fineDelta = (await game.page.evaluate(() => window.picnameWheel))[1];
    await game.page.mouse.wheel(0, -500);
    await game.page.waitForTimeout(1200);
    s = await game.state();
    check('a wheel notch scrolls the pack list a third of a card, a touchpad its share, within the list\'s ends',
          notchDelta > 0 && Math.abs(notch - notchDelta) < 0.5 && Math.abs(fine - fineDelta) < 0.5 &&
          Math.abs(fine / notch - 0.3) < 0.01 && Math.abs(playAt(s) - listTop) < 0.5,
          `deltas ${notchDelta}, ${fineDelta}: notch ${notch.toFixed(1)}, fine ${fine.toFixed(1)}, back at ${(playAt(s) - listTop).toFixed(1)}`);
    const cursorAt = async (box) => {
      const p = await game.pagePoint(s, box);
      await game.page.mouse.move(p.x, p.y);
      await game.page.waitForTimeout(150);
      return game.page.evaluate(() => document.getElementById('canvas').style.cursor);
    };
    const onPlay = await cursorAt(s.nodes['Pack_Play_Btn[0]'].box);
    const onHeading = await cursorAt(s.nodes.Packs_Label.box);
    check('the pointer is a hand over a pack\'s PLAY and an arrow over the heading',
          onPlay === 'pointer' && onHeading === 'default', `${onPlay}, ${onHeading}`);
    const before = s.globals;
    check('the Animal pack shows its progress', s.nodes['Progress_Labels[0]'].text === progressText(before, 1),
          `label "${s.nodes['Progress_Labels[0]'].text}"`);

    // Open the Animal pack.
    await game.tap(s, 'Pack_Play_Btn[0]', 'mouse');
    s = await game.settle('Play_Scene_1', 'Letter_Home[0]');
    await game.page.waitForTimeout(300);
    s = await game.state();
    const levelPng = await game.shot('03-level.png');
    require_('the Animal level is on screen', s.members.Name_Length > 0 && colourCount(levelPng) > 100,
             `answer length ${s.members.Name_Length}`);
    const coins = s.globals.COIN_STORE;
    check('the coin counter shows the balance', s.nodes.Coin_Label.text === String(coins),
          `"${s.nodes.Coin_Label.text}" for ${coins}`);

    // The voices come after the later files, a stage of their own; the word check below wants
    // this level's in.
    await game.page.waitForFunction(() => window.picnameLaterFiles.voices.done, null, { timeout: 20000 });
    // Solve it by touch, tile by tile.
    const answer = String.fromCharCode(...s.members.Name_Chars.slice(0, s.members.Name_Length));
    s = await spellAnswer(game, s);
    await game.shot('04-answer.png');
    require_(`the answer ${answer} is spelled and right`, s.members.Correct_Count === s.members.Name_Length,
             `correct ${s.members.Correct_Count} of ${s.members.Name_Length}`);

    // The completion panel, 1 s later, and the coins.
    s = await game.settle('Play_Scene_1', 'Next_Btn', 5000);
    await game.page.waitForTimeout(600);
    s = await game.state();
    await game.shot('05-complete.png');
    check('the completion panel shows Next and Home', onScreen(s.nodes.Complete_BG.box, s) &&
          onScreen(s.nodes.Next_Btn.box, s) && onScreen(s.nodes.Home_Btn.box, s));
    check('the coins rise by 10, on screen and in local storage', s.globals.COIN_STORE === coins + 10 &&
          s.store.COIN_STORE_KEY === coins + 10 && s.nodes.Coin_Label.text === String(coins + 10),
          `globals ${s.globals.COIN_STORE}, store ${s.store.COIN_STORE_KEY}, label "${s.nodes.Coin_Label.text}"`);
    check('the Animal progress advances and is stored', s.globals.CURRENT_STEP_1 === before.CURRENT_STEP_1 + 1 &&
          s.store.CURRENT_STEP_1_KEY === before.CURRENT_STEP_1 + 1,
          `step ${before.CURRENT_STEP_1} -> ${s.globals.CURRENT_STEP_1}, stored ${s.store.CURRENT_STEP_1_KEY}`);
    const after = s.globals;

    // The word said: its voice went through Web Audio when the answer turned green (the voices
    // come in their own stage after the later files, so the journey waits for them first), and a
    // tap on the picture says it again.
    const voice = `voice/${answer}.mp3`;
    const voiceEffects = () => game.eventsOf('sound', (e) => e.op === 'effect' && e.file === voice).length;
    check('the word is said as the answer turns green', voiceEffects() === 1, `${voiceEffects()} ${voice} effects`);
    audio = await game.audio();
    check('its voice is decoded and played by Web Audio', audio.decoded.includes(voice) &&
          audio.failed.length === 0, JSON.stringify(audio));
    const started = audio.effectsStarted;
    await game.tap(s, 'Picture', 'touch');
    await game.page.waitForTimeout(300);
    s = await game.state();
    audio = await game.audio();
    check('a tap on the picture says it again', voiceEffects() === 2 && audio.effectsStarted > started,
          `${voiceEffects()} voice effects, effects started ${started} -> ${audio.effectsStarted}`);
    const menuWords = async () => {
      await game.page.click('#progress-button');
      await game.page.click('#say-words');
      const label = await game.page.textContent('#say-words');
      await game.page.click('#progress-button');
      return label;
    };
    const offLabel = await menuWords();
    await game.tap(s, 'Picture', 'touch');
    await game.page.waitForTimeout(300);
    const kept = await game.page.evaluate(() => localStorage.getItem('picname.words'));
    check('"Say the words" off from the menu: kept, and the picture says nothing',
          offLabel === 'Say the words: off' && kept === '0' && voiceEffects() === 2,
          `label "${offLabel}", kept ${kept}, ${voiceEffects()} voice effects`);
    const onLabel = await menuWords();
    check('and on again', onLabel === 'Say the words: on' &&
          (await game.page.evaluate(() => localStorage.getItem('picname.words'))) === '1', onLabel);

    // Reload: a new page process state on the same local storage.
    const reloadMs = await game.reload();
    notes.push(`first frame ${Math.round(reloadMs)} ms after a reload`);
    s = await game.settle('HelloWorld', 'Play_Btn');
    await game.shot('06-reload-title.png');
    check('after a reload the coins and progress are kept', s.globals.COIN_STORE === after.COIN_STORE &&
          s.globals.CURRENT_STEP_1 === after.CURRENT_STEP_1,
          `coins ${s.globals.COIN_STORE}, step ${s.globals.CURRENT_STEP_1}`);
    await game.tap(s, 'Play_Btn', 'touch');
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[0]');
    await game.shot('07-reload-packs.png');
    check('the category screen shows the new progress', s.nodes['Progress_Labels[0]'].text === progressText(after, 1) &&
          progressText(after, 1) !== progressText(before, 1), `label "${s.nodes['Progress_Labels[0]'].text}"`);

    // The coin counter's hint pop-up: YES asks the page's host for a rewarded video, which it
    // grants a quarter of a second after the request (a second after YES) through the
    // reward callback: 100 coins, the coin counter pulsing until they are in.
    await game.tap(s, 'Pack_Play_Btn[0]', 'mouse');
    s = await game.settle('Play_Scene_1', 'Letter_Home[0]');
    await game.tap(s, 'Coin_Frame', 'mouse');
    // The pop-up takes taps once it has opened (the screen's input turns to it); a slow frame
    // (its page's first upload) can make it look still while it is still opening.
    await game.waitFor('the pop-up taking taps', (t) => t.members.Input_Open === false, 10000);
    s = await game.settle('Play_Scene_1', 'Popup_Yes_Btn');
    const beforeVideo = s.globals.COIN_STORE;
    await game.tap(s, 'Popup_Yes_Btn', 'mouse');
    const yesAt = Date.now();
    let pulse = 1;
    s = await game.waitFor('the rewarded coins', (t) => {
      pulse = Math.max(pulse, t.nodes.Coin_Label.sx / t.members.Scale_X);
      return t.globals.COIN_STORE === beforeVideo + 100;
    }, 8000);
    const rewardMs = Date.now() - yesAt;
    await game.page.waitForTimeout(100);
    s = await game.state();
    check('the coin counter pulses while the coins are on their way, and rests once they are in',
          pulse > 1.05 && s.nodes.Coin_Label.sx === s.members.Scale_X, `grew to ${pulse.toFixed(2)}`);
    check('YES in the hint pop-up raises the coins by 100 after the video', s.store.COIN_STORE_KEY === beforeVideo + 100 &&
          s.nodes.Coin_Label.text === String(beforeVideo + 100) && rewardMs >= 1100 && rewardMs < 3000 &&
          game.eventsOf('log', (e) => e.text === 'coinReward: reward flag raised').length === 1,
          `${beforeVideo} -> ${s.globals.COIN_STORE} after ${rewardMs} ms, label "${s.nodes.Coin_Label.text}"`);
    await game.shot('07b-rewarded.png');
    await game.page.keyboard.press('Escape');
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[0]');

    // Escape is the back key: the category screen returns to the title.
    await game.page.keyboard.press('Escape');
    s = await game.settle('HelloWorld', 'Play_Btn');
    check('Escape goes back to the title, where the page stays', game.eventsOf('scene', (e) => e.to === 'HelloWorld' && e.fade === 0.5).length === 1);
    await game.page.keyboard.press('Escape');
    s = await game.waitFor('the back key on the title', () => game.eventsOf('log', (e) => e.text === 'host: back on the title; staying').length === 1);
    check('Escape on the title is answered by the page\'s host, which stays', s.scene === 'HelloWorld');

    // Hidden page: background (music paused, frames stop); shown again: foreground.
    await setHidden(game.page, true);
    const hidden1 = await game.state();
    await game.page.waitForTimeout(400);
    const hidden2 = await game.state();
    audio = await game.audio();
    check('a hidden page pauses the music and the frames', hidden2.frame === hidden1.frame &&
          audio.music.paused && !audio.music.playing &&
          game.eventsOf('sound', (e) => e.op === 'pause_music').length === 1,
          `frames ${hidden1.frame} -> ${hidden2.frame}, music ${JSON.stringify(audio.music)}`);
    const pausedAt = audio.music.position;
    await setHidden(game.page, false);
    s = await game.waitFor('frames again', (t) => t.frame > hidden2.frame + 5);
    audio = await game.audio();
    check('showing the page resumes them, the music where it stopped', audio.music.playing &&
          audio.music.position >= pausedAt && game.eventsOf('sound', (e) => e.op === 'resume_music').length === 1,
          `paused at ${pausedAt.toFixed(2)} s, now ${audio.music.position.toFixed(2)} s`);

    // A lost WebGL context (the GPU process restarted, a phone reclaimed memory) comes back with
    // every GL object gone: the renderer builds its own again and the textures upload anew.
    await game.page.evaluate(() => {
      window.picnameLoseContext = document.getElementById('canvas').getContext('webgl')
                                    .getExtension('WEBGL_lose_context');
      window.picnameLoseContext.loseContext();
    });
    await game.waitFor('the context lost', () => game.eventsOf('log', (e) => /context was lost/.test(e.text)).length === 1);
    await game.page.evaluate(() => window.picnameLoseContext.restoreContext());
    s = await game.waitFor('the context restored', () => game.eventsOf('log', (e) => /context was restored/.test(e.text)).length === 1);
    const restoredAt = s.frame;
    await game.waitFor('frames after the restore', (t) => t.frame > restoredAt + 10);
    const restoredPng = await game.shot('09-context-restored.png');
    const restoredColours = colourCount(restoredPng);
    check('after a lost WebGL context the title is drawn again', restoredColours > 100 &&
          game.eventsOf('log', (e) => e.text === 'web: the WebGL context was restored').length === 1,
          `${restoredColours} colours`);

    // The canvas fills the window at the device's pixel ratio; the game's whole 768 x 1024 frame
    // sits in it at the largest size that fits, centred, in a wide window; a window narrower
    // than 3:4 is filled by the tall layout (768 units across, taller than 1024).
    for (const [w, h] of [[1000, 700], [360, 800]]) {
      await game.page.setViewportSize({ width: w, height: h });
      const frame = [w * 2, h * 2];
      s = await game.waitFor(`the view of a ${w}x${h} window`, (t) => t.view.frame[0] === frame[0] && t.view.frame[1] === frame[1]);
      const rect = await game.page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      const tall = w * 4 < h * 3;
      const want = tall ? [0, 0, frame[0], frame[1]] : letterbox(frame);
      const height = tall ? 768 * h / w : 1024;
      const [vx, vy, vw, vh] = s.view.viewport;
      check(`a ${w}x${h} window gets a canvas of ${frame[0]}x${frame[1]} pixels, the game ${want[2]}x${want[3]}${tall ? ' (tall)' : ' centred'}`,
            rect[0] === 0 && rect[1] === 0 && rect[2] === w && rect[3] === h &&
            [vx, vy, vw, vh].every((v, i) => Math.abs(v - want[i]) <= 1) &&
            s.view.visible[0] === 768 && Math.abs(s.view.visible[1] - height) < 0.5,
            `canvas ${rect.join(',')}, viewport ${s.view.viewport}, visible ${s.view.visible}`);
    }
    await game.shot('10-narrow-window.png');
    // The level played above logged its answer into the dump; none of the game's lines is on
    // the console.
    const gameLines = game.console.filter((t) => /Fetch Values|Char is|engine_start_hook/.test(t));
    check('without ?verbose the console does not spell the answer', gameLines.length === 0,
          gameLines.slice(0, 3).join(' | '));
    check('no page errors', game.errors.length === 0, game.errors.join(' | '));
  } catch (e) {
    if (!(e instanceof StepFailed)) check('journey ran to its end', false, e.stack || String(e));
    else check('journey ran to its end', false, e.message);
    await game.shot('failure.png').catch(() => {});
  } finally {
    await context.close();
  }
}

// The frame in windows of every shape, one CSS pixel a device pixel: the play screen at 768x1024,
// resized live to 1920x1080 and 1080x1920 (filled by the tall layout) and back, always whole, never stretched, the bars in
// the art's colour, a click on a bar doing nothing.
async function framing(browser) {
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1 });
  const game = new Game(await context.newPage(), pageOptions);
  try {
    await game.open();
    let s = await game.settle('HelloWorld', 'Play_Btn');
    await game.tap(s, 'Play_Btn');
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[0]');
    await game.tap(s, 'Pack_Play_Btn[0]');
    s = await game.settle('Play_Scene_1', 'Letter_Home[0]');
    await game.page.waitForTimeout(300);
    for (const [w, h, name] of [[768, 1024, 'frame-768x1024'], [1920, 1080, 'frame-1920x1080'],
                                [1080, 1920, 'frame-1080x1920'], [1000, 700, 'frame-after-live-resize']]) {
      await game.page.setViewportSize({ width: w, height: h });
      const f = await game.waitFor(`the view of ${w}x${h}`, (t) => t.view.frame[0] === w && t.view.frame[1] === h);
      await game.waitFor('two more frames', (t) => t.frame >= f.frame + 2);
      s = await game.state();
      const png = await game.shot(name + '.png');
      const [vx, vy, vw, vh] = s.view.viewport;
      // Narrower than 3:4 the tall layout fills the window; else the frame is whole, centred.
      const tall = w * 4 < h * 3;
      const want = tall ? [0, 0, w, h] : letterbox([w, h]);
      // Every node the screen shows is inside the frame, and on the canvas where its box says.
      const shown = Object.entries(s.nodes).filter(([k, n]) => n && n.visible && n.opacity > 0 &&
                                                   /^(Letter_Tile|Letter_Home|Coin_Frame|Back_Btn|Name_Box)/.test(k));
      const inside = shown.every(([, n]) => onScreen(n.box, s));
      const tp = await game.pagePoint(s, s.nodes['Letter_Tile[0]'].box);
      const onTile = pixelAt(png, tp.x, tp.y);
      const bars = w * 3 > h * 4 ? [pixelAt(png, vx / 2, h / 2), pixelAt(png, w - 1 - vx / 2, h / 2)]
                                 : [pixelAt(png, w / 2, vy / 2), pixelAt(png, w / 2, h - 1 - vy / 2)];
      const barred = vx > 0 || vy > 0;
      check(`${w}x${h}: the running play screen is whole in a ${want[2]}x${want[3]} ${tall ? 'tall layout' : 'frame, centred'}`,
            [vx, vy, vw, vh].every((v, i) => Math.abs(v - want[i]) <= 1) &&
            s.view.visible[0] === 768 && (tall ? s.view.visible[1] > 1024 : s.view.visible[1] === 1024) &&
            inside && shown.length >= 10 &&
            !isBar(onTile) && (!barred || bars.every(isBar)),
            `viewport ${s.view.viewport}, ${shown.length} nodes inside: ${inside}, tile pixel ${onTile}, bars ${JSON.stringify(bars)}`);
    }
    // A click on a bar (left of the frame, level with the first tile) reaches nothing.
    const [vx] = s.view.viewport;
    const tp = await game.pagePoint(s, s.nodes['Letter_Tile[0]'].box);
    const before = s.members.Filled_Count;
    game.events = [];
    await game.page.mouse.click(vx / 2, tp.y);
    await game.page.waitForTimeout(300);
    s = await game.state();
    check('a click on a bar does nothing', s.members.Filled_Count === before &&
          game.eventsOf('sound').length === 0, `filled ${before} -> ${s.members.Filled_Count}`);
    await game.tap(s, 'Letter_Tile[0]');
    s = await game.waitFor('a tile placed', (t) => t.members.Filled_Count === before + 1, 3000);
    check('a click on a tile after the resizes places it', s.members.Filled_Count === before + 1);

    // Keyboard play: Backspace takes the tile back; the answer typed letter by letter completes
    // the level; Enter is NEXT.
    await game.page.keyboard.press('Backspace');
    s = await game.waitFor('the tile taken back', (t) => t.members.Filled_Count === before, 3000);
    const answer = String.fromCharCode(...s.members.Name_Chars.slice(0, s.members.Name_Length));
    const coins = s.globals.COIN_STORE;
    for (const c of answer.toLowerCase()) await game.page.keyboard.press(c);
    s = await game.waitFor('the typed answer checked', (t) => t.members.Correct_Count === t.members.Name_Length, 5000);
    s = await game.settle('Play_Scene_1', 'Next_Btn', 5000);
    await game.page.waitForTimeout(600);
    s = await game.state();
    await game.shot('keyboard-complete.png');
    check(`typing ${answer} on the keyboard completes the level`, s.globals.COIN_STORE === coins + 10 &&
          onScreen(s.nodes.Next_Btn.box, s), `coins ${coins} -> ${s.globals.COIN_STORE}`);
    game.events = [];
    await game.page.keyboard.press('Enter');
    s = await game.waitFor('the next level', (t) => t.scene === 'Play_Scene_1' && !t.transition &&
                           game.eventsOf('scene', (e) => e.to === 'Play_Scene_1' && e.fade === 0.5).length === 1, 5000);
    check('Enter on the completion panel is NEXT', s.members.Input_Open && s.members.Filled_Count === 0);
  } catch (e) {
    check('framing run ended', false, e.message);
    await game.shot('framing-failure.png').catch(() => {});
  } finally {
    await context.close();
  }
}

// Records every text the live region shows, in order (the region is rewritten as the game
// announces, so a poll could miss one).
const RECORD_LIVE = `(() => {
  window.picnameSaid = [];
  document.addEventListener('DOMContentLoaded', () => {
    const live = document.getElementById('live');
    new MutationObserver(() => window.picnameSaid.push(live.textContent.trim())).observe(live, { childList: true, characterData: true, subtree: true });
  });
})();`;
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// axe-core's findings on the page as it is: the critical and serious ones, and the rest.
async function axeFindings(page) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) await page.addScriptTag({ path: AXE });
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length })));
  return { bad: found.filter((v) => v.impact === 'critical' || v.impact === 'serious'), other: found };
}

// A player who does not see the screen: the page's menu from the keyboard (roles, focus, keys
// that stay out of the game), axe-core with the menu shut and open, and a level and a hint
// purchase played by keys alone, reading only what the live region says.
async function byKeysAndReader(browser) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  await context.addInitScript(RECORD_LIVE);
  const game = new Game(await context.newPage(), pageOptions);
  const page = game.page;
  const said = () => page.evaluate(() => window.picnameSaid.slice());
  // Waits for the live region to say something matching re after `from` texts; returns it.
  const hear = async (re, from, what) => {
    const end = Date.now() + 8000;
    for (;;) {
      const texts = (await said()).slice(from);
      const t = texts.find((x) => re.test(x));
      if (t) return t;
      if (Date.now() > end) throw new StepFailed(`the live region never said ${what}: ${JSON.stringify(texts.slice(-4))}`);
      await page.waitForTimeout(50);
    }
  };
  try {
    await game.open();
    const meta = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
    const landmarks = await page.evaluate(() => ({
      main: !!document.querySelector('main #canvas'), h1: (document.querySelector('main h1') || {}).textContent || '',
      label: document.getElementById('canvas').getAttribute('aria-label') || '',
      live: (document.getElementById('live') || { getAttribute: () => '' }).getAttribute('aria-live'),
      touch: getComputedStyle(document.body).touchAction,
    }));
    check('the page lets players zoom, has a main landmark with a heading, a named canvas and a polite live region',
          !/user-scalable|maximum-scale/.test(meta) && landmarks.main && landmarks.h1 !== '' && landmarks.label !== '' &&
          landmarks.live === 'polite' && landmarks.touch === 'pinch-zoom', `${meta}; ${JSON.stringify(landmarks)}`);
    await hear(/^picname: Name the Picture! PLAY: Enter\.$/, 0, 'the title');
    await page.waitForFunction(() => document.getElementById('progress-button'), null, { timeout: 10000 });

    // The menu from the keyboard: Tab reaches the button, Enter opens it on its first item and
    // does not start the game; the arrows move, Escape closes and gives the button its focus back.
    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    const shown = () => page.evaluate(() => document.getElementById('progress-menu').style.display === 'block');
    await page.keyboard.press('Tab');
    const onButton = await focused();
    await page.keyboard.press('Enter');
    await page.waitForTimeout(100);
    const first = await focused();
    const expanded = await page.evaluate(() => document.getElementById('progress-button').getAttribute('aria-expanded'));
    const open = await axeFindings(page);
    await page.keyboard.press('ArrowDown');
    const second = await focused();
    await page.keyboard.press('End');
    const last = await focused();
    await page.keyboard.press('ArrowDown');
    const wrapped = await focused();
    await page.keyboard.press('Escape');
    await page.waitForTimeout(100);
    const back = await focused();
    const closed = !(await shown());
    await page.keyboard.press(' ');
    await page.waitForTimeout(100);
    const reopened = await shown();
    await page.keyboard.press('Escape');
    await page.waitForTimeout(1700);  // long enough for a held Enter to have pressed PLAY
    let s = await game.state();
    check('the menu works from the keyboard: Tab, Enter, arrows, End and the wrap to the first item, Escape back to the button, Space; the game never sees them',
          onButton === 'progress-button' && first === 'progress-save' && expanded === 'true' &&
          second === 'progress-load' && last === 'say-words' && wrapped === 'progress-save' &&
          back === 'progress-button' && closed && reopened && s.scene === 'HelloWorld' &&
          game.eventsOf('scene', (e) => e.to !== 'HelloWorld').length === 0 &&
          game.eventsOf('sound', (e) => e.op === 'effect').length === 0,
          `focus ${onButton}, ${first}, ${second}, ${last}, ${wrapped}, ${back}; closed ${closed}, reopened ${reopened}; scene ${s.scene}`);
    const shut = await axeFindings(page);
    check('axe-core finds nothing critical or serious, the menu shut or open',
          shut.bad.length === 0 && open.bad.length === 0,
          `shut: ${JSON.stringify(shut.bad)}; open: ${JSON.stringify(open.bad)}`);
    const moderate = [...new Set([...shut.other, ...open.other].filter((v) => !shut.bad.includes(v) && !open.bad.includes(v)).map((v) => `${v.id} (${v.impact})`))];
    notes.push(`axe-core, other findings: ${moderate.length ? moderate.join(', ') : 'none'}`);

    // Keys only from here, and only what the live region says. Focus goes back to the page.
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    let from = (await said()).length;
    await page.keyboard.press('Enter');
    const packs = await hear(/^PACKS, \d+ coins\./, from, 'the packs');
    const animal = /Animal, (\d+) of (\d+), key 1\./.exec(packs);
    require_('Enter is PLAY; the packs are announced with what each card shows', animal !== null, packs);
    from = (await said()).length;
    await page.keyboard.press('1');
    const level = await hear(/^Animal, level \d+ of \d+, \d+ letters\. Tiles: /, from, 'the level');
    const [, letters, tiles, coinText] = /, (\d+) letters\. Tiles: ([A-Z](?:, [A-Z])*)\. (\d+) coins\./.exec(level) || [];
    require_('1 opens the Animal pack; the level, its length and its tiles are announced', tiles !== undefined, level);
    const length = Number(letters);
    let coins = Number(coinText);
    // A guess from the first tiles: each placed letter is told, then the verdict.
    const guess = tiles.split(', ').slice(0, length);
    from = (await said()).length;
    for (const c of guess) await page.keyboard.press(c.toLowerCase());
    const verdict = await hear(/Not right yet|Right: /, from, 'the verdict');
    const placedTold = (await said()).slice(from).join(' ');
    check('each letter placed is told, then whether the answer is right',
          guess.every((c) => placedTold.includes(`${c} placed`)), `${guess.join('')}: ${verdict}`);
    if (/Not right yet/.test(verdict)) {
      from = (await said()).length;
      for (let i = 0; i < length; i++) await page.keyboard.press('Backspace');
      await hear(new RegExp(`${guess[0]} taken back`), from, 'the letters taken back');
      // The name hint, by its key: paid and told, and the level solved by it.
      from = (await said()).length;
      await page.keyboard.press('2');
      const paid = await hear(/^The name is shown\. Minus 30 coins, \d+ coins/, from, 'the hint paid');
      const right = await hear(/^Right: [A-Z]+\. Plus 10 coins, \d+ coins\. NEXT: Enter\.$/, from, 'the solved level');
      s = await game.state();
      check('2 buys the name hint: its price and the balance told, then the answer and the award',
            paid.includes(`${coins - 30} coins`) && right.includes(`${coins - 20} coins`) &&
            s.globals.COIN_STORE === coins - 20, `${paid} | ${right} | coins ${s.globals.COIN_STORE}`);
      coins -= 20;
    } else {
      coins += 10;
    }
    // Enter is NEXT; the next level is told; 3 offers more coins, Enter pressed at once is YES
    // as the pop-up opens, and the coins granted are told.
    from = (await said()).length;
    await page.keyboard.press('Enter');
    await hear(/^Animal, level \d+ of \d+, /, from, 'the next level');
    from = (await said()).length;
    await page.keyboard.press('3');
    const offer = await hear(/^Need more coins\? Watch a video for 100 coins\? YES: Enter\. NO: N\.$/, from, 'the offer');
    await page.keyboard.press('Enter');
    const granted = await hear(/^Plus 100 coins, \d+ coins/, from, 'the granted coins');
    check('3 offers a video, Enter is YES, and the coins it grants are told', granted.includes(`${coins + 100} coins`),
          `${offer} | ${granted}`);
    check('no page errors (keys and reader)', game.errors.length === 0, game.errors.join(' | '));
  } catch (e) {
    check('keys-and-reader run ended', false, e.message);
    await game.shot('reader-failure.png').catch(() => {});
  } finally {
    await context.close();
  }
}

// Pretends the tab went to the background (or came back): what the browser reports and the
// event it sends when a player switches away.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The title comes from picname.data alone and the other files after the first frame; a player
// faster than the network waits on the title (one log line, the page says how far the files
// are), and the tap goes on once they are in: the game never finds a file missing. Here the
// server holds every later file back until the title has run and been tapped.
async function laterFiles(browser) {
  const context = await browser.newContext({ viewport: VIEWPORT, serviceWorkers: 'block' });
  await context.addInitScript(SUSPENDED_AUDIO);
  let release;
  const released = new Promise((r) => { release = r; });
  const asked = [];
  await context.route('**/assets/**', async (route) => {
    asked.push(Date.now());
    await released;
    await route.continue();
  });
  const game = new Game(await context.newPage(), pageOptions);
  const missing = () => game.eventsOf('log', (e) => /cannot read|not found/.test(e.text)).map((e) => e.text);
  try {
    await game.open();
    let s = await game.settle('HelloWorld', 'Play_Btn');
    const shown = await game.page.evaluate(() => performance.timeOrigin + performance.getEntriesByName('first-frame-presented')[0].startTime);
    const titlePng = await game.shot('09-title-without-later-files.png');
    const colours = colourCount(titlePng);
    require_('the title screen is whole before any later file is in, none asked for before its first frame',
             colours > 100 && asked.length > 0 && asked.every((t) => t >= shown) && missing().length === 0,
             `${colours} colours, ${asked.length} files asked for, first ${asked.length ? asked[0] - shown : '-'} ms after the first frame; ${missing().join('; ')}`);

    await game.tap(s, 'Play_Btn', 'mouse');
    await game.page.waitForTimeout(800);
    s = await game.state();
    const note = await game.page.evaluate(() => { const n = document.getElementById('note'); return n.style.display === 'none' ? '' : n.textContent; });
    await game.shot('10-tap-waits-for-files.png');
    check('a tap on PLAY waits for the files on the title: one log line, the page shows how far they are',
          s.scene === 'HelloWorld' && game.eventsOf('scene', (e) => e.to !== 'HelloWorld').length === 0 &&
          game.eventsOf('log', (e) => e.text === "web: input waits until the game's files are in").length === 1 &&
          /^Loading… \d+ %$/.test(note), `scene ${s.scene}, note "${note}"`);

    release();
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[0]');
    await game.page.waitForTimeout(300);
    s = await game.state();
    const audio = await game.audio();
    const packsPng = await game.shot('11-packs-after-files.png');
    check('once the files are in the tap goes on: the packs screen, whole, and the music plays (the tap woke Web Audio)',
          game.eventsOf('log', (e) => /^web: the game's files are in; \d+ held input events go on$/.test(e.text)).length === 1 &&
          colourCount(packsPng) > 100 && s.nodes['Progress_Labels[0]'] && s.nodes['Progress_Labels[0]'].text !== '' &&
          audio.state === 'running' && audio.music && audio.music.file === 'BG.mp3' && audio.music.playing &&
          audio.musicStarts === 1,
          `${audio.state}, ${JSON.stringify(audio.music)}, label "${s.nodes['Progress_Labels[0]'] && s.nodes['Progress_Labels[0]'].text}"`);
    check('the game never found a file missing', missing().length === 0, missing().join('; '));
  } catch (e) {
    check('later-files run ended', false, e.message);
    await game.shot('later-files-failure.png').catch(() => {});
  } finally {
    release();
    await context.close();
  }
}

// A damaged settings item is set aside under another key, logged, and the game starts afresh.
async function damagedStore(browser) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  const game = new Game(await context.newPage(), pageOptions);
  try {
    await game.open(url + '?verbose');
    // NULs, a lone surrogate and other bytes that are no UTF-8 text: the copy keeps them all.
    const damaged = 'picname-settings 1\nCOIN_STORE_KEY 999999\u0000\ud800\u00ff\u0001 ends\nend 1 00000000\n';
    await game.page.evaluate(([k, v]) => localStorage.setItem(k, v), [STORE_KEY, damaged]);
    await game.reload();
    const s = await game.settle('HelloWorld', 'Play_Btn');
    await game.shot('08-damaged-store.png');
    const items = await game.page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
    const aside = Object.keys(items).filter((k) => k.startsWith(STORE_KEY + '.damaged-'));
    check('a damaged store is kept aside under another key', aside.length === 1 && items[aside[0]] === damaged,
          `keys: ${Object.keys(items).join(', ')}`);
    check('and logged, on the console too with ?verbose',
          game.eventsOf('log', (e) => /is damaged \(/.test(e.text)).length === 1 &&
          game.console.some((t) => /is damaged \(/.test(t)) &&
          game.console.some((t) => /engine_start_hook/.test(t)));
    check('the game starts with the first-run defaults', s.globals.COIN_STORE === 1000 &&
          s.store && s.store.COIN_STORE_KEY === 1000, `coins ${s.globals.COIN_STORE}`);
  } catch (e) {
    check('damaged-store run ended', false, e.message);
  } finally {
    await context.close();
  }
}

// The page compiles the game's code while it loads; a server that sends picname.wasm with
// another type than application/wasm (which streaming compilation refuses) still gets the game.
async function wasmServedAsBytes(browser) {
  const context = await browser.newContext({ viewport: VIEWPORT, serviceWorkers: 'block' });
  let served = 0;
  await context.route('**/picname.wasm', async (route) => {
    const response = await route.fetch();
    served++;
    await route.fulfill({ response, headers: { ...response.headers(), 'content-type': 'application/octet-stream' } });
  });
  const game = new Game(await context.newPage(), pageOptions);
  try {
    await game.open();
    const s = await game.settle('HelloWorld', 'Play_Btn');
    check('picname.wasm sent as application/octet-stream: the title still comes up, no page error',
          s.scene === 'HelloWorld' && served >= 2 && game.errors.length === 0,
          `scene ${s.scene}, served ${served}, errors ${game.errors.join(' | ')}`);
  } catch (e) {
    check('wasm-as-bytes run ended', false, e.message);
  } finally {
    await context.close();
  }
}

// One game per browser profile: a second tab says the game is open in another and starts nothing
// while the first lives; once the first tab is closed, the waiting one starts by itself; and a
// reload, whose old page still holds the lock for a moment, starts without another reload.
async function secondTab(browser) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  const first = new Game(await context.newPage(), pageOptions);
  try {
    await first.open(url);
    const second = await context.newPage();
    await second.goto(url);
    await second.waitForFunction(() => window.picnameOtherTab || window.picnameFirstFrameMs, null,
                                 { timeout: 30000 });
    // Long enough for picname.js to load and compile: the runtime must still wait.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const seen = await second.evaluate(() => ({
      other: window.picnameOtherTab === true, started: typeof Module.picnameState === 'function' ||
        !!window.picnameFirstFrameMs, note: document.getElementById('note').textContent }));
    check('a second tab says the game is open in another tab and starts nothing',
          seen.other && !seen.started && /open in another tab/.test(seen.note), JSON.stringify(seen));
    await first.page.close();
    let started = true;
    try {
      await second.waitForFunction(() => window.picnameFirstFrameMs || window.picnameFailure, null,
                                   { timeout: 60000 });
    } catch (e) {
      started = false;
    }
    const after = await second.evaluate(() => ({
      frame: !!window.picnameFirstFrameMs, other: window.picnameOtherTab, failure: window.picnameFailure,
      note: getComputedStyle(document.getElementById('note')).display }));
    check('once the first tab is closed, the waiting tab starts by itself (its note gone)',
          started && after.frame && after.other === false && !after.failure && after.note === 'none',
          JSON.stringify(after));
    await second.reload();
    await second.waitForFunction(() => window.picnameFirstFrameMs || window.picnameFailure, null,
                                 { timeout: 60000 });
    check('a reload of the tab holding the game starts it again without another reload',
          await second.evaluate(() => !!window.picnameFirstFrameMs && !window.picnameFailure));
  } catch (e) {
    check('second-tab run ended', false, e.message);
  } finally {
    await context.close();
  }
}

const executablePath = findOnPath(['chromium', 'chromium-browser']);
if (!executablePath) {
  check('chromium found on PATH', false);
} else {
  const browser = await chromium.launch({ executablePath, headless: true, args: CHROMIUM_ARGS });
  try {
    await journey(browser);
    await byKeysAndReader(browser);
    await framing(browser);
    await phoneJourney(browser, pageOptions);
    await laterFiles(browser);
    await damagedStore(browser);
    await wasmServedAsBytes(browser);
    await secondTab(browser);
    // The offline journey swaps the folder the server serves (a link) for its update check.
    if (process.env.PICNAME_WEB_SERVED) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'picname-profile-'));
      const launch = (options) => chromium.launchPersistentContext(profile, { executablePath, headless: true, args: CHROMIUM_ARGS, ...options });
      await offlineJourney(launch, browser, {
        url, shotsDir, served: process.env.PICNAME_WEB_SERVED, site: process.env.PICNAME_WEB_SITE,
        worker: process.env.PICNAME_WEB_WORKER, desktop: process.env.PICNAME_DESKTOP || null,
        requestLog: process.env.PICNAME_WEB_REQUEST_LOG || null,
      }).finally(() => fs.rmSync(profile, { recursive: true, force: true }));
    }
  } finally {
    await browser.close();
  }
}
for (const n of notes) console.log('note: ' + n);
console.log(`web: ${results.passed} passed, ${results.failed} failed`);
process.exit(results.failed === 0 ? 0 : 1);
