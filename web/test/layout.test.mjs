// The window's layout at 1280 × 820, read from the element boxes: the profile editor's sizes are
// whole and uncovered, the panels over the view do not cover each other, the menu bar keeps one
// row beside the graph editor and the side panel's tabs keep one row.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow, refreshed } from '../testing/window.mjs';
import { enterPottery } from '../testing/pottery.mjs';
import { setValue } from '../testing/shape.mjs';
import { pick2DTexture } from '../testing/texture.mjs';

const SIZE = { width: 1280, height: 820 };
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

const boxOf = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});
const inside = (a, b) => a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;
const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const show = (r) => `${Math.round(r.left)},${Math.round(r.top)} to ${Math.round(r.right)},${Math.round(r.bottom)}`;

test('the profile editor shows its sizes whole, inside the canvas and clear of every other text', async () => {
  const win = await openWindow({ browser, size: SIZE });
  const { page } = win;
  try {
    await refreshed(page, () => setValue(page, '#shape-height', '135'));
    const label = '[data-testid=profile-height]';
    await page.waitForFunction((sel) => document.querySelector(sel)?.textContent.includes('135 mm'), label);
    await page.locator('[data-testid=profile-canvas]').scrollIntoViewIfNeeded();
    const canvas = await boxOf(page, '[data-testid=profile-canvas]');
    const height = await boxOf(page, label);
    assert.ok(inside(height, canvas), `the height ${show(height)} lies inside the canvas ${show(canvas)}`);
    // The diameter read-out fits its box, and no text lies over another.
    const texts = await page.$$eval('[data-testid=profile-canvas] text, [data-testid=profile-canvas] .dim-label', (els) => els.map((el) => {
      const r = el.getBoundingClientRect();
      return { text: el.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
        fits: !el.classList.contains('dim-label') || el.scrollWidth <= el.clientWidth };
    }));
    const diameter = texts.find((t) => t.text.startsWith('\u2300'));
    assert.ok(diameter && diameter.fits && inside(diameter, canvas), `the diameter ${diameter?.text} fits inside the canvas`);
    for (const [i, a] of texts.entries()) {
      for (const b of texts.slice(i + 1)) assert.ok(!meet(a, b), `"${a.text}" (${show(a)}) and "${b.text}" (${show(b)}) overlap`);
    }
  } finally {
    await win.close();
  }
});

test('the dimensions panel and the pottery panel at its tallest do not cover each other', async () => {
  const win = await openWindow({ browser, size: SIZE, settings: { ExperimentalPotteryWheel: true } });
  const { page } = win;
  try {
    await enterPottery(page);
    // Alone, the pottery panel stands in the view's lower right corner.
    const view = await boxOf(page, '#centre-area');
    const alone = await boxOf(page, '#pottery-panel');
    assert.ok(Math.abs(view.bottom - 8 - alone.bottom) < 1 && Math.abs(view.right - 8 - alone.right) < 1, `the pottery panel ${show(alone)} in the corner of ${show(view)}`);
    await page.click('#vp-dimensions');
    await page.check('#dimensions-anatomy');
    await page.click('#pottery-expand');
    await page.waitForSelector('.pottery-expanded');
    await page.click('#pottery-tool-9');  // the stamp, with its pattern rows
    await page.waitForFunction(() => document.getElementById('pottery-tool-9')?.getAttribute('aria-pressed') === 'true');
    const dims = await boxOf(page, '#dimensions-panel');
    const pottery = await boxOf(page, '#pottery-panel');
    assert.ok(!meet(dims, pottery), `dimensions ${show(dims)}, pottery ${show(pottery)}`);
    assert.ok(inside(dims, view) && inside(pottery, view), 'both panels lie inside the view');
    // What does not fit scrolls inside the pottery panel: its last control can still be reached.
    await page.locator('#pottery-clear').scrollIntoViewIfNeeded();
    assert.ok(inside(await boxOf(page, '#pottery-clear'), pottery), 'the panel scrolls to its last control');
  } finally {
    await win.close();
  }
});

test('beside the graph editor the menu bar keeps one row with every entry shown', async () => {
  const win = await openWindow({ browser, size: SIZE });
  const { page } = win;
  try {
    const oneRow = () => page.evaluate(() => {
      const bar = document.getElementById('menu-bar').getBoundingClientRect();
      const items = [...document.querySelectorAll('#menu-bar .menu-button, #menu-bar .display-mode, #menu-bar .appearance > *')]
        .map((el) => el.getBoundingClientRect());
      const row = Math.max(...items.map((r) => r.height));
      return { height: bar.height, row: Math.max(row, 34), right: bar.right, last: Math.max(...items.map((r) => r.right)),
        tops: new Set(items.map((r) => Math.round(r.top + r.height / 2))).size };
    });
    const wide = await oneRow();
    assert.ok(wide.height <= wide.row + 1, `the menu bar is one row high (${wide.height} px, a row ${wide.row})`);
    await pick2DTexture(page, 30);
    await page.click('#texture-graph-open:not([disabled])');
    await page.waitForSelector('#window-root.graph-docked');
    await page.waitForFunction(() => document.documentElement.dataset.menuBar !== undefined);
    const narrow = await oneRow();
    assert.ok(narrow.height <= narrow.row + 1, `the menu bar is one row high beside the editor (${narrow.height} px, a row ${narrow.row})`);
    assert.ok(narrow.tops <= 2, 'the entries stand in one row');
    assert.ok(narrow.last <= narrow.right + 0.5, `every entry is in view (${narrow.last} of ${narrow.right} px)`);
    // The display modes show their icons and keep their names.
    assert.ok(await page.getByRole('button', { name: 'Wireframe' }).isVisible());
    // Closing the editor brings the whole bar back.
    await page.click('#graph-close');
    await page.waitForSelector('#window-root:not(.graph-docked)');
    await page.waitForFunction(() => document.documentElement.dataset.menuBar === undefined);
  } finally {
    await win.close();
  }
});

test('the side panel shows all its tabs in one row at its default width, each label whole', async () => {
  const win = await openWindow({ browser, size: SIZE, settings: { ExperimentalPrinterSimulation: true } });
  const { page } = win;
  try {
    await page.waitForSelector('#side-tab-print-simulation');
    const tabs = await page.$$eval('#side-tabs [role=tab]', (els) => els.map((el) => ({
      id: el.id, top: Math.round(el.getBoundingClientRect().top), scroll: el.scrollWidth, client: el.clientWidth })));
    assert.equal(tabs.length, 6, 'the six tabs are shown');
    assert.equal(new Set(tabs.map((t) => t.top)).size, 1, `the tabs share one row: ${tabs.map((t) => `${t.id} at ${t.top}`).join(', ')}`);
    for (const t of tabs) assert.ok(t.scroll <= t.client, `${t.id} shows its text whole (${t.scroll} of ${t.client} px)`);
    assert.ok(await page.getByRole('tab', { name: 'Library' }).isVisible(), 'a tab keeps its name');
  } finally {
    await win.close();
  }
});
