// The page on a phone, in Chromium's phone emulation (390 x 844 CSS px, three device pixels to
// one, touch): the game fills the screen in its tall layout, with no bar of the page's colour
// above or below it; a level is played by touch, the hint pop-up opened and closed, the menu
// button opened from its own place in the row across the top, the speaker toggled there; turned
// to landscape and back the running screen keeps its state.
import { Game, SUSPENDED_AUDIO, check, decodePng, isBar, onScreen, require_, spellAnswer, StepFailed } from './game_page.mjs';

const PHONE = { width: 390, height: 844 };
const DPR = 3;
// The tall layout's row for the hosts' controls (design units) and the speaker's square in it.
const HOST_ROW = 110;
const SPEAKER = 80;

// Rows of the screenshot (top and bottom first) that are the page's background colour from edge
// to edge: a bar above or below the game.
function barRows(png) {
  const { width, height, channels, pixels } = decodePng(png);
  const rows = [];
  for (let y = 0; y < height; y++) {
    let bar = true;
    for (let x = 0; x < width && bar; x++) {
      const i = (y * width + x) * channels;
      bar = isBar([pixels[i], pixels[i + 1], pixels[i + 2]]);
    }
    if (bar) rows.push(y);
  }
  return rows;
}

async function noBars(game, name, what) {
  const png = await game.shot(name);
  const rows = barRows(png);
  check(`${what}: the game fills the phone's screen, no row of the page's colour above or below`,
        rows.length === 0, `${rows.length} rows, first ${rows.slice(0, 5).join(',')}`);
}

// The CSS px box of a design box ([x, y, w, h], origin bottom left) on the page.
async function pageBox(game, s, box) {
  const a = await game.pagePoint(s, [box[0], box[1], 0, 0]);
  const b = await game.pagePoint(s, [box[0] + box[2], box[1] + box[3], 0, 0]);
  return { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
}
const apart = (a, b) => a.left + a.width <= b.left || b.left + b.width <= a.left ||
                        a.top + a.height <= b.top || b.top + b.height <= a.top;

export async function phoneJourney(browser, pageOptions) {
  const context = await browser.newContext({ viewport: PHONE, deviceScaleFactor: DPR, hasTouch: true, isMobile: true });
  await context.addInitScript(SUSPENDED_AUDIO);
  const game = new Game(await context.newPage(), pageOptions);
  try {
    await game.open();
    let s = await game.settle('HelloWorld', 'Play_Btn');
    const [fw, fh] = s.view.frame;
    const [vx, vy, vw, vh] = s.view.viewport;
    require_('a 390x844 phone at 3 device pixels: the tall layout, the whole screen, nothing stretched',
             fw === PHONE.width * DPR && fh === PHONE.height * DPR && vx === 0 && vy === 0 && vw === fw &&
             vh === fh && s.view.visible[0] === 768 && Math.abs(s.view.visible[1] - 768 * fh / fw) < 0.5,
             `frame ${s.view.frame}, viewport ${s.view.viewport}, visible ${s.view.visible}`);
    const theme = await game.page.evaluate(() => document.querySelector('meta[name=theme-color]').content);
    const cover = await game.page.evaluate(() => document.querySelector('meta[name=viewport]').content);
    check('the page covers the screen and the browser takes the top bar\'s colour',
          /viewport-fit=cover/.test(cover) && theme === '#3e30a1', `${cover}; theme ${theme}`);
    await noBars(game, 'phone-01-title.png', 'title');
    // The swinging ribbon redraws its own rectangle, not the whole canvas, over a kept buffer.
    const redraws = [];
    for (let i = 0; i < 10; ++i) {
      const t = await game.state();
      redraws.push(t.view.partial ? t.view.redrawn : -1);
      await game.page.waitForTimeout(50);
    }
    const preserved = await game.page.evaluate(
      () => document.querySelector('canvas').getContext('webgl').getContextAttributes().preserveDrawingBuffer);
    const partial = redraws.filter((n) => n >= 0);
    check('the title redraws only what moved, over a preserved drawing buffer',
          preserved && partial.length >= 5 && partial.every((n) => n > 0 && n < 0.3 * fw * fh),
          `preserved ${preserved}; redrawn pixels (-1: whole) ${redraws.join(' ')} of ${fw * fh}`);
    // The files the title does not need are in (holding a tap for them is the main journey's).
    await game.page.waitForFunction(() => window.picnameLaterFiles && window.picnameLaterFiles.done, null, { timeout: 20000 });

    await game.tap(s, 'Play_Btn', 'touch');
    s = await game.settle('Level_Screen', 'Pack_Play_Btn[0]');
    await game.page.waitForTimeout(300);
    s = await game.state();
    const list = s.nodes.Pack_Scroll.box;
    const whole = [0, 1, 2, 3, 4].filter((i) => {
      const b = s.nodes[`Pack_Play_Btn[${i}]`].box;
      return b[1] >= list[1] && b[1] + b[3] <= list[1] + list[3];
    });
    check('the pack list uses the height: four packs or more show whole', whole.length >= 4, `${whole.length}`);
    await noBars(game, 'phone-02-packs.png', 'packs');

    await game.tap(s, 'Pack_Play_Btn[0]', 'touch');
    s = await game.settle('Play_Scene_1', 'Letter_Home[0]');
    await game.page.waitForTimeout(300);
    s = await game.state();
    await noBars(game, 'phone-03-play.png', 'play screen');
    // Everything a finger taps is on screen, 44 CSS px each way, apart from the rest; the menu
    // button and the speaker have the row across the top to themselves.
    const tappable = ['Back_Btn', 'Name_Hint_Btn', 'Remove_Char_Btn', 'Coin_Frame',
                      ...[...Array(14).keys()].map((i) => `Letter_Tile[${i}]`)];
    const boxes = [];
    for (const name of tappable) boxes.push([name, await pageBox(game, s, s.nodes[name].box)]);
    const H = s.view.visible[1];
    boxes.push(['speaker', await pageBox(game, s, [768 - 10 - SPEAKER - 8, H - (HOST_ROW + SPEAKER) / 2 - 8, SPEAKER + 16, SPEAKER + 16])]);
    const menuButton = await game.page.evaluate(() => {
      const r = document.getElementById('progress-button').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    boxes.push(['menu button', menuButton]);
    const small = boxes.filter(([, b]) => b.width < 44 - 0.01 || b.height < 44 - 0.01).map(([n]) => n);
    const off = boxes.filter(([, b]) => b.left < 0 || b.top < 0 || b.left + b.width > PHONE.width + 0.5 ||
                                          b.top + b.height > PHONE.height + 0.5).map(([n]) => n);
    const overlapping = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        if (!apart(boxes[i][1], boxes[j][1])) overlapping.push(`${boxes[i][0]}/${boxes[j][0]}`);
      }
    }
    check('on the play screen every tap target is 44 CSS px or more, on screen, apart from the others',
          small.length === 0 && off.length === 0 && overlapping.length === 0 && onScreen(s.nodes['Letter_Tile[13]'].box, s),
          `small: ${small.join(',')}; off: ${off.join(',')}; overlapping: ${overlapping.join(',')}`);

    // The hint pop-up, opened and closed by touch.
    await game.tap(s, 'Coin_Frame', 'touch');
    s = await game.waitFor('the hint pop-up open', (t) => !t.members.Input_Open, 5000);
    s = await game.settle('Play_Scene_1', 'Popup_No_Btn');
    await noBars(game, 'phone-04-hint-popup.png', 'hint pop-up');
    check('the hint pop-up\'s buttons are on screen, a finger\'s size',
          ['Popup_Yes_Btn', 'Popup_No_Btn'].every((n) => onScreen(s.nodes[n].box, s) && s.nodes[n].box[3] * PHONE.width / 768 >= 44));
    await game.tap(s, 'Popup_No_Btn', 'touch');
    s = await game.waitFor('the hint pop-up closed', (t) => t.members.Input_Open, 5000);

    // The menu from its button, by touch; it opens over the game and closes again.
    await game.page.touchscreen.tap(menuButton.left + menuButton.width / 2, menuButton.top + menuButton.height / 2);
    await game.page.waitForTimeout(200);
    const menuShown = await game.page.evaluate(() => getComputedStyle(document.getElementById('progress-menu')).display !== 'none');
    await game.shot('phone-05-menu.png');
    s = await game.state();
    check('a touch on the menu button opens the menu and reaches nothing of the game',
          menuShown && s.members.Filled_Count === 0 && s.scene === 'Play_Scene_1', `menu shown ${menuShown}`);
    await game.page.touchscreen.tap(menuButton.left + menuButton.width / 2, menuButton.top + menuButton.height / 2);
    await game.page.waitForTimeout(200);

    // The speaker at the other end of the row.
    game.events = [];
    const speaker = boxes.find(([n]) => n === 'speaker')[1];
    await game.page.touchscreen.tap(speaker.left + speaker.width / 2, speaker.top + speaker.height / 2);
    s = await game.waitFor('the sound off', () => game.eventsOf('log', (e) => e.text === 'host: sound off').length === 1, 3000);
    await game.page.touchscreen.tap(speaker.left + speaker.width / 2, speaker.top + speaker.height / 2);
    s = await game.waitFor('the sound on', () => game.eventsOf('log', (e) => e.text === 'host: sound on').length === 1, 3000);
    check('a touch on the speaker in the top row toggles the sound, nothing else', s.members.Filled_Count === 0);

    // The level, by touch.
    const coins = s.globals.COIN_STORE;
    s = await spellAnswer(game, s);
    s = await game.settle('Play_Scene_1', 'Next_Btn', 5000);
    await game.page.waitForTimeout(500);
    s = await game.state();
    await noBars(game, 'phone-06-complete.png', 'completion panel');
    check('the level played by touch completes: 10 coins, NEXT on screen',
          s.globals.COIN_STORE === coins + 10 && onScreen(s.nodes.Next_Btn.box, s), `coins ${coins} -> ${s.globals.COIN_STORE}`);

    // Turned to landscape: the 3:4 frame, the panel still up; turned back: tall again.
    await game.page.setViewportSize({ width: PHONE.height, height: PHONE.width });
    s = await game.waitFor('the landscape view', (t) => t.view.frame[0] === PHONE.height * DPR, 5000);
    await game.waitFor('a frame more', (t) => t.frame > s.frame + 1, 3000);
    s = await game.state();
    const wide = s.view.viewport[0] > 0 && s.view.visible[1] === 1024 && onScreen(s.nodes.Next_Btn.box, s) &&
                 s.globals.COIN_STORE === coins + 10;
    await game.shot('phone-07-landscape.png');
    await game.page.setViewportSize(PHONE);
    s = await game.waitFor('the portrait view', (t) => t.view.frame[0] === PHONE.width * DPR, 5000);
    await game.waitFor('a frame more', (t) => t.frame > s.frame + 1, 3000);
    s = await game.state();
    check('turned to landscape and back: the 3:4 frame, then the tall layout, the panel and the coins kept',
          wide && s.view.viewport[0] === 0 && s.view.visible[1] > 1024 && onScreen(s.nodes.Next_Btn.box, s) &&
          s.globals.COIN_STORE === coins + 10 && !s.members.Input_Open, `viewport ${s.view.viewport}`);
    await noBars(game, 'phone-08-turned-back.png', 'turned back');
    await game.tap(s, 'Next_Btn', 'touch');
    s = await game.waitFor('the next level', (t) => t.scene === 'Play_Scene_1' && !t.transition && t.members.Input_Open &&
                           t.members.Filled_Count === 0 && t.globals.CURRENT_STEP_1 === 2, 5000);
    check('NEXT by touch after the turns opens the next level', true);
    check('no page errors on the phone', game.errors.length === 0, game.errors.join(' | '));
  } catch (e) {
    const logs = game.eventsOf('log').slice(-8).map((x) => x.text).join(' | ');
    check('phone run ended', false, (e instanceof StepFailed ? e.message : (e.stack || String(e))) + '; last log lines: ' + logs);
    await game.shot('phone-failure.png').catch(() => {});
  } finally {
    await context.close();
  }
}
