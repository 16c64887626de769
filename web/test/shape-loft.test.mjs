// The shape tab in chromium against the real window: the loft mode with its layers, and back to
// the revolution mode, each seen in the page and in the viewport's pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startKelmora } from '../testing/harness.mjs';
import { openWindow, settledView, newWindowPage } from '../testing/window.mjs';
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

// The cross-section editor of the selected layer offers the starter shapes the settings name.
async function offeredCrossSections(page) {
  if (!(await page.$('#layer-section'))) await pick(page, 'shape-mode', 1);
  await page.waitForSelector('#layer-section');
  if (!(await page.$('[data-testid^="cross-template-"]'))) await page.click('#layer-row-0');
  await page.waitForSelector('[data-testid^="cross-template-"]');
  return page.$$eval('[data-testid^="cross-template-"]', (els) => els.map((e) => e.dataset.testid.slice('cross-template-'.length)));
}

test('the cross-section shapes chosen in the picker are the ones offered, also after a restart', async () => {
  const win = await openWindow({ browser, size: { width: 1400, height: 900 } });
  const { page, errors } = win;
  let all;
  try {
    assert.equal((await offeredCrossSections(page)).length, 9);
    await page.click('[data-testid="cross-pick-shapes"]');
    await page.waitForSelector('#pick-shapes');
    const boxes = page.locator('#pick-shapes-list input[type="checkbox"]');
    const n = await boxes.count();
    for (let i = 0; i < n; ++i) await boxes.nth(i).check();
    await page.click('#pick-shapes-accept');
    await page.waitForSelector('#pick-shapes', { state: 'detached' });
    await page.waitForFunction((k) => document.querySelectorAll('[data-testid^="cross-template-"]').length === k, n);
    all = await offeredCrossSections(page);
    assert.equal(all.length, n);
    assert.ok(n > 9, `the picker lists ${n}`);
    assert.deepEqual(errors, []);
  } finally {
    await win.close();
  }

  // The same home again: the agreement was accepted before, so the window comes straight up.
  const app = await startKelmora({ KELMORA_HOME: win.app.home });
  const { context, page: again } = await newWindowPage(browser, app, { size: { width: 1400, height: 900 } });
  try {
    await again.goto(app.url);
    await again.waitForSelector('#splash', { state: 'detached' });
    await again.waitForSelector('#shape-mode');
    assert.deepEqual(await offeredCrossSections(again), all);
  } finally {
    await context.close();
    assert.equal(await app.stop(), 0);
  }
});
