// The shape tab in chromium against the real window: starter shapes, height and diameter, loft
// layers and the design mode, each seen in the page and in the viewport's pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow, settledView, viewChangedFrom } from '../testing/window.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

// Waits until the viewport shows something other than `prev` (a new mesh has been drawn).
const changedFrom = viewChangedFrom;

async function setValue(page, selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

async function pick(page, dropdownId, row) {
  await page.dispatchEvent(`#${dropdownId}`, 'mousedown', { button: 0 });
  await page.dispatchEvent(`[data-testid="${dropdownId}-opt-${row}"]`, 'mousedown', { button: 0 });
}

test('starter shapes, sizes, loft layers and modes change the vessel', async () => {
  const { page, errors, close } = await openWindow({ browser, size: { width: 1400, height: 900 } });
  try {
    let prev = await settledView(page);

    const starters = await page.$$eval('.starter-grid button', (bs) => bs.map((b) => b.id));
    assert.ok(starters.length >= 5, `starter buttons: ${starters.length}`);
    for (const id of starters) {
      await page.click(`[id="${id}"]`);
      await page.waitForSelector(`[id="${id}"].active`);
      prev = await changedFrom(page, prev, id);
    }

    await setValue(page, '#shape-height', '90');
    prev = await changedFrom(page, prev, 'the height');
    assert.match(await page.textContent('#status-height'), /90/);
    await setValue(page, '#shape-diameter', '220');
    prev = await changedFrom(page, prev, 'the diameter');
    assert.equal(await page.$eval('#shape-diameter', (el) => Number(el.value)) <= 400, true);

    await pick(page, 'shape-mode', 1);
    await page.waitForSelector('#layer-section');
    assert.equal(await page.locator('#starter-section').count(), 0);
    assert.equal(await page.locator('.layer-row').count(), 2);
    prev = await changedFrom(page, prev, 'the loft mode');

    await page.click('#layer-add');
    await page.waitForFunction(() => document.querySelectorAll('.layer-row').length === 3);
    await setValue(page, '#layer-height-2', '30');
    await page.waitForFunction(() => document.querySelector('#layer-row-2 .layer-percent')?.textContent.startsWith('30'));
    // Rows go highest first: the moved layer now sits between the bottom and the top one.
    const order = await page.$$eval('.layer-row', (rows) => rows.map((r) => r.id));
    assert.deepEqual(order, ['layer-row-1', 'layer-row-2', 'layer-row-0']);
    await page.click('#layer-delete-2');
    await page.waitForFunction(() => document.querySelectorAll('.layer-row').length === 2);

    await pick(page, 'shape-mode', 0);
    await page.waitForSelector('#starter-section');
    assert.equal(await page.locator('#layer-section').count(), 0);
    await changedFrom(page, prev, 'the revolution mode');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
