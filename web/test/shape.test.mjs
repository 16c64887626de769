// The shape tab in chromium against the real window: starter shapes, height and diameter, each seen
// in the page and in the viewport's pixels. (Loft layers and the design mode: shape-loft.test.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow, settledView } from '../testing/window.mjs';
import { changedFrom, setValue } from '../testing/shape.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('starter shapes, the height and the diameter change the vessel', async () => {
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
    await changedFrom(page, prev, 'the diameter');
    assert.equal(await page.$eval('#shape-diameter', (el) => Number(el.value)) <= 400, true);

    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('a typed size outside its range is kept at the limit and the status bar says why', async () => {
  const { page, errors, close } = await openWindow({ browser, size: { width: 1400, height: 900 } });
  try {
    const status = () => page.textContent('#status-bar');
    for (const [typed, kept, why] of [['-5', 10, /Height kept at 10 mm: the smallest size is 10 mm/],
      ['9999', Number(await page.$eval('#shape-height', (el) => el.max)), /Height kept at \d+ mm: the build plate allows at most/]]) {
      await page.fill('#shape-height', typed);
      await page.press('#shape-height', 'Tab');
      await page.waitForFunction((re) => new RegExp(re).test(document.querySelector('#status-bar').textContent), why.source);
      assert.equal(await page.$eval('#shape-height', (el) => Number(el.value)), kept, await status());
    }
    // A value in range is taken as typed.
    await page.fill('#shape-height', '120');
    await page.press('#shape-height', 'Tab');
    await page.waitForFunction(() => /120/.test(document.querySelector('#status-height').textContent));
    assert.equal(await page.$eval('#shape-height', (el) => Number(el.value)), 120);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
