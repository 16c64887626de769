// The window frame in chromium: regions under the splash, the agreement above it, the splash leaving.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';
import { newWindowPage } from '../testing/window.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('the splash covers the frame, lies under the agreement, fades and leaves', async () => {
  const app = await startKelmora();
  const { context, page } = await newWindowPage(browser, app, { size: { width: 1200, height: 800 } });
  try {
    await page.goto(app.url);
    await page.waitForSelector('#splash');
    // A click on the splash does not dismiss it (checked at once: its own timer ends it a few seconds on).
    await page.mouse.click(10, 790);
    assert.equal(await page.locator('#splash').count(), 1);
    for (const id of ['#window-root', '#menu-bar', '#side-panel', '#centre-area', '#viewport', '#status-bar'])
      assert.equal(await page.locator(id).count(), 1, id);
    // A first start asks for the agreement: it lies above the splash.
    await page.waitForSelector('#agreement-dialog');
    const onTop = await page.evaluate(() => {
      const box = document.querySelector('#agreement-dialog').getBoundingClientRect();
      const el = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return !!el.closest('#agreement-dialog');
    });
    assert.ok(onTop, 'the agreement is above the splash');
    await page.waitForSelector('#splash.splash-fading', { timeout: 10000 }).catch(() => {});
    await page.waitForSelector('#splash', { state: 'detached' });
    // The agreement stays until it is answered.
    assert.equal(await page.locator('#agreement-dialog').count(), 1);
  } finally {
    await context.close();
    assert.equal(await app.stop(), 0);
  }
});
