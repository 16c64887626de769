// The shape tab in chromium against the real window: the loft mode with its layers, and back to
// the revolution mode, each seen in the page and in the viewport's pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow, settledView } from '../testing/window.mjs';
import { changedFrom, pick, setValue } from '../testing/shape.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('loft layers and the design modes change the vessel', async () => {
  const { page, errors, close } = await openWindow({ browser, size: { width: 1400, height: 900 } });
  try {
    let prev = await settledView(page);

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
