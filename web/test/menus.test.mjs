// Menus, the view picker, display modes and the sidebar drag in chromium against the real program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';
import { newWindowPage, acceptAgreement, refreshed, openWindow as openRealWindow } from '../testing/window.mjs';
import { missingGlyphs, pageSymbols, symbolsNotFromPageFonts } from '../testing/glyphs.mjs';
import { pick } from '../testing/shape.mjs';
import { middleHandleOnScreen } from '../testing/viewer.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

// The window with the agreement accepted and the splash gone; viewer calls are recorded.
async function openWindow() {
  const app = await startKelmora();
  const { context, page } = await newWindowPage(browser, app, { size: { width: 1280, height: 800 } });
  await page.goto(app.url);
  await page.waitForSelector('#menu-file');
  // Record what reaches the viewer, in place of the viewer's own view and display functions.
  await page.evaluate(() => {
    window.viewerCalls = [];
    for (const name of ['viewer.setView', 'viewer.setDisplayMode'])
      window.kelmora.register(name, (arg) => { window.viewerCalls.push([name, arg]); });
  });
  await acceptAgreement(page);
  return { page, close: async () => { await context.close(); assert.equal(await app.stop(), 0); } };
}

const openMenus = (page) => page.$$eval('.menu-dropdown', (els) => els.map((e) => e.id));

test('menus open and close by click, by a click outside and by Escape', async () => {
  const { page, close } = await openWindow();
  try {
    await page.click('#menu-file');
    await page.waitForSelector('#menu-file-dropdown');
    assert.equal(await page.getAttribute('#menu-file', 'aria-expanded'), 'true');
    // Entries show their shortcut.
    assert.match(await page.textContent('#menu-new'), /Ctrl\+N/);
    assert.match(await page.textContent('#menu-save'), /Ctrl\+S/);
    // A click inside the drop-down keeps it open; another menu button replaces it.
    await page.click('#menu-file-dropdown .menu-heading');
    assert.deepEqual(await openMenus(page), ['menu-file-dropdown']);
    await page.click('#menu-tools');
    await page.waitForSelector('#menu-file-dropdown', { state: 'detached' });
    assert.deepEqual(await openMenus(page), ['menu-tools-dropdown']);
    await page.click('#menu-tools');
    await page.waitForSelector('#menu-tools-dropdown', { state: 'detached' });

    // A click in the side panel or in the viewport closes an open menu.
    for (const outside of ['#side-panel', '#viewport']) {
      await page.click('#menu-view');
      await page.waitForSelector('#menu-view-dropdown');
      await page.click(outside, { force: true });
      await page.waitForSelector('#menu-view-dropdown', { state: 'detached' });
    }

    await page.click('#menu-help');
    await page.waitForSelector('#menu-help-dropdown');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#menu-help-dropdown', { state: 'detached' });

    // An entry closes its menu and runs: the keyboard shortcuts open in the information notice.
    await page.click('#menu-help');
    await page.click('#menu-shortcuts');
    await page.waitForSelector('#menu-help-dropdown', { state: 'detached' });
    await page.waitForSelector('text=Ctrl+Shift+S');
  } finally {
    await close();
  }
});

test('the view picker and the View menu change the view, display modes reach the viewer', async () => {
  const { page, close } = await openWindow();
  try {
    await page.click('#view-picker-button');
    await page.waitForSelector('#view-picker-panel');
    assert.equal(await page.locator('#view-picker-panel button').count(), 10);
    await page.click('#view-picker-top');
    await page.waitForSelector('#view-picker-panel', { state: 'detached' });
    await page.waitForFunction(() => window.viewerCalls.some(([n, a]) => n === 'viewer.setView' && a === 'top'));

    await page.click('#menu-view');
    await page.click('#menu-view-back-right');
    await page.waitForSelector('#menu-view-dropdown', { state: 'detached' });
    await page.waitForFunction(() => window.viewerCalls.some(([n, a]) => n === 'viewer.setView' && a === 'back-right'));

    await page.click('#display-xray');
    await page.waitForFunction(() => window.viewerCalls.some(([n, a]) => n === 'viewer.setDisplayMode' && a === 'xray'));
    await page.waitForSelector('#display-xray.active');
    assert.equal(await page.$eval('#display-solid', (b) => b.classList.contains('active')), false);
    assert.equal((await page.textContent('#status-display')).trim(), 'Xray');

    // The dimensions button shows the read-out, its close button hides it.
    await page.click('#vp-dimensions');
    await page.waitForSelector('#dimensions-panel');
    await page.click('#dimensions-close');
    await page.waitForSelector('#dimensions-panel', { state: 'detached' });
  } finally {
    await close();
  }
});

// Every state of the window a user reaches from its bars: each symbol shown on the way is drawn by
// a font the page ships, never by one the machine happens to have, and no icon is left blank.
test('every symbol and icon of the tabs, bars, menus, dialogs and modes draws from the page\'s own fonts', async () => {
  const win = await openRealWindow({ browser, size: { width: 1400, height: 900 }, settings: { ExperimentalPotteryWheel: true,
    ExperimentalPrinterSimulation: true, ExperimentalMultiObjectLoft: true, ExperimentalVantrelImport: true } });
  const { page } = win;
  const symbols = [];
  const blank = [];
  const take = async () => {
    const now = await pageSymbols(page);
    symbols.push(...now.symbols);
    blank.push(...now.blank);
  };
  const clickAndTake = async (selector, shown) => {
    await page.click(selector);
    await page.waitForSelector(shown);
    await take();
  };
  const fromMenu = async (menu, entry, shown) => {
    await page.click(`#menu-${menu}`);
    await clickAndTake(`#${entry}`, shown);
  };
  const closeWith = async (selector, gone) => {
    await page.click(selector);
    await page.waitForSelector(gone, { state: 'detached' });
  };
  try {
    await take();
    for (const id of await page.$$eval('.side-tab', (els) => els.map((e) => e.id))) await clickAndTake(`#${id}`, `#${id}.active`);
    await page.click('#side-tab-shape');
    for (const id of await page.$$eval('.menu-button', (els) => els.map((e) => e.id))) {
      await clickAndTake(`#${id}`, `#${id}-dropdown`);
      await page.keyboard.press('Escape');
      await page.waitForSelector(`#${id}-dropdown`, { state: 'detached' });
    }
    await clickAndTake('#view-picker-button', '#view-picker-panel');
    await page.click('#view-picker-backdrop', { position: { x: 5, y: 5 } });
    await page.waitForSelector('#view-picker-panel', { state: 'detached' });
    await clickAndTake('#vp-dimensions', '#dimensions-panel');

    await fromMenu('edit', 'menu-settings', '#settings-panel');
    for (const id of await page.$$eval('[id^="settings-tab-"]', (els) => els.map((e) => e.id)))
      await clickAndTake(`#${id}`, `#${id}[aria-selected="true"]`);
    await closeWith('#settings-close', '#settings-panel');
    await clickAndTake('#starter-picker', '#pick-shapes');
    await closeWith('#pick-shapes-close', '#pick-shapes');
    // Every entry of the Help menu opens a dialog or the help viewer.
    await page.click('#menu-help');
    await page.waitForSelector('#menu-help-dropdown');
    const helpEntries = await page.$$eval('#menu-help-dropdown button[id]:not([id^="language-"])', (els) => els.map((e) => e.id));
    await page.keyboard.press('Escape');
    await page.waitForSelector('#menu-help-dropdown', { state: 'detached' });
    assert.ok(helpEntries.length >= 3, helpEntries.join());
    for (const entry of helpEntries) {
      await fromMenu('help', entry, '.modal-backdrop, .help-viewer');
      await page.click('.modal-box [id$="-close"], .help-close');
      await page.waitForFunction(() => !document.querySelector('.modal-backdrop, .help-viewer'));
    }

    await fromMenu('tools', 'menu-ring-editor', '#vp-ring-editor.active');
    await closeWith('#vp-ring-editor', '#vp-ring-editor.active');
    await fromMenu('tools', 'menu-graph-editor', '#graph-node-count');
    await fromMenu('tools', 'menu-pattern-library', '#pattern-library');
    await closeWith('#pattern-library [id$="-close"]', '#pattern-library');
    await fromMenu('tools', 'menu-pottery', '#pottery-mark-count');
    for (const id of await page.$$eval('[id^="pottery-tool-"]', (els) => els.map((e) => e.id)))
      await clickAndTake(`#${id}`, `#${id}[aria-pressed="true"]`);
    await closeWith('#pottery-close', '#pottery-mark-count');

    // The loft mode with a layer's cross-section editor and its shape picker, then the image mode.
    await page.click('#side-tab-shape');
    await pick(page, 'shape-mode', 1);
    await page.waitForSelector('#layer-row-0');
    await clickAndTake('#layer-row-0', '[data-testid^="cross-template-"]');
    await clickAndTake('[data-testid="cross-pick-shapes"]', '#pick-shapes');
    await closeWith('#pick-shapes-close', '#pick-shapes');
    await pick(page, 'shape-mode', 2);
    await page.waitForSelector('#image-pick');
    await take();

    // The sweep saw the symbols it should: the image button's picture, the print tab's printer,
    // the starter and cross-section shapes' glyphs and the pottery tools'.
    const seen = new Set(symbols.map((s) => s.ch));
    for (const ch of ['\u{1F5BC}', '\u{1F5A8}', '\u231B', '\u2B2C', '\u2702', '\u23FB']) assert.ok(seen.has(ch), `${ch} seen`);
    assert.ok(seen.size >= 60, `${seen.size} symbols seen`);
    assert.deepEqual(blank, []);
    assert.deepEqual(await symbolsNotFromPageFonts(page, symbols), []);
    assert.deepEqual(win.errors, []);
  } finally {
    await win.close();
  }
});

test('every starter shape and the reference-mesh toggle draw a symbol whatever fonts the machine has', async () => {
  const { page, close } = await openWindow();
  try {
    // The starter shapes draw their own outline: an SVG path that covers an area, no font glyph.
    await page.waitForSelector('.starter-btn');
    const starters = await page.$$eval('.starter-btn', (els) => els.map((el) => {
      const path = el.querySelector('svg.shape-icon path');
      const box = path?.getBBox();
      return { id: el.id, drawn: !!box && box.width > 2 && box.height > 2 };
    }));
    assert.ok(starters.length >= 5);
    assert.deepEqual(starters.filter((s) => !s.drawn), []);
    // The reference-mesh toggle's icon, styled like the other icons of the bar.
    const style = await page.evaluate(() => {
      const el = document.createElement('span');
      el.className = 'menu-icon icon-template';
      el.id = 'probe-template';
      document.body.append(el);
      return getComputedStyle(el, '::before').content;
    });
    assert.notEqual(style, 'none');
    assert.deepEqual(await missingGlyphs(page, '#probe-template'), []);
  } finally {
    await close();
  }
});

test('dragging the sidebar handle resizes the side panel', async () => {
  const { page, close } = await openWindow();
  try {
    const before = await page.$eval('#side-panel', (el) => el.getBoundingClientRect().width);
    const handle = await page.$eval('#sidebar-resizer', (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    // The page takes the drag once the program has asked it to.
    await page.waitForFunction(() => document.body.getAttribute('data-interaction') === 'drag');
    await page.mouse.move(handle.x + 120, handle.y, { steps: 6 });
    await page.mouse.up();
    const after = await page.$eval('#side-panel', (el) => el.getBoundingClientRect().width);
    assert.ok(Math.abs(after - before - 120) <= 4, `width ${before} -> ${after}`);
    assert.equal(await page.evaluate(() => document.body.hasAttribute('data-interaction')), false);
  } finally {
    await close();
  }
});

test('the Edit menu holds Settings alone', async () => {
  const { page, close } = await openWindow();
  try {
    await page.click('#menu-edit');
    await page.waitForSelector('#menu-edit-dropdown');
    assert.deepEqual(await page.$$eval('#menu-edit-dropdown > *', (els) => els.map((e) => e.id)), ['menu-settings']);
    await page.click('#menu-settings');
    await page.waitForSelector('#settings-panel');
  } finally {
    await close();
  }
});

test('the ring editor from Tools and the viewport bar: a dragged handle reshapes the vessel', async () => {
  const { page, errors, close } = await openRealWindow({ browser, size: { width: 1280, height: 800 } });
  try {
    // Seen from the front, a drag to the right moves a handle away from the axis.
    await page.click('#menu-view');
    await page.click('#menu-view-front');
    await page.click('#menu-tools');
    assert.equal(await page.isEnabled('#menu-ring-editor'), true);
    await page.click('#menu-ring-editor');
    await page.waitForSelector('#menu-tools-dropdown', { state: 'detached' });
    await page.waitForSelector('#vp-ring-editor.active');
    await page.waitForFunction(() => window.kelmoraViewer.ringEditor.handles.length > 2);
    assert.match(await page.textContent('#status-bar'), /Ring editor on/);

    // The handle halfway up, where the page draws it, pulled outwards.
    const at = await middleHandleOnScreen(page);
    const widest = () => page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.x);
    const before = await widest();
    await refreshed(page, async () => {
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await page.mouse.move(at.x + 60, at.y, { steps: 6 });
      await page.mouse.up();
    });
    await page.waitForFunction((w) => window.kelmoraViewer.geometry.boundingBox.max.x > w + 1, before);

    await page.click('#vp-ring-editor');
    await page.waitForSelector('#vp-ring-editor:not(.active)');
    await page.waitForFunction(() => window.kelmoraViewer.ringEditor.handles.length === 0);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
