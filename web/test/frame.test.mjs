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
  // When the splash came, began to fade and went, on the page's clock.
  const { context, page } = await newWindowPage(browser, app, {
    size: { width: 1200, height: 800 },
    init: () => {
      const seen = window.__splash = { shown: null, fading: null, gone: null };
      // From the records, so that a fade and a removal applied in one go are both seen.
      const splashIn = (n) => (n.nodeType !== 1 ? null : n.id === 'splash' ? n : n.querySelector('#splash'));
      new MutationObserver((records) => {
        const now = performance.now();
        for (const r of records) {
          for (const n of [r.target, ...r.addedNodes]) {
            const el = splashIn(n);
            if (el && seen.shown === null) seen.shown = now;
            if (el && el.classList.contains('splash-fading') && seen.fading === null) seen.fading = now;
          }
        }
        if (!document.getElementById('splash') && seen.shown !== null && seen.gone === null) seen.gone = now;
      }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['class'] });
    },
  });
  try {
    await page.goto(app.url);
    await page.waitForSelector('#splash');
    // A click on the splash does not dismiss it: it goes by its own timer, fading first, however
    // late the page showed it.
    await page.mouse.click(10, 790);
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
    await page.waitForSelector('#splash', { state: 'detached' });
    const seen = await page.evaluate(() => window.__splash);
    assert.ok(seen.fading !== null && seen.fading <= seen.gone, `the splash faded before it went: ${JSON.stringify(seen)}`);
    // The agreement stays until it is answered.
    assert.equal(await page.locator('#agreement-dialog').count(), 1);
  } finally {
    await context.close();
    assert.equal(await app.stop(), 0);
  }
});
