// Pottery mode in the real window: enter it, push the profile, press a mark, stamp a pattern,
// undo, and leave with the design kept. Real pointer events on the viewer's canvas.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';

let browser;
let app;
before(async () => {
  browser = await launchBrowser();
  // The pottery switch on, as a user who turned it on earlier would have it.
  const home = mkdtempSync(join(tmpdir(), 'kelmora-pottery-test-'));
  mkdirSync(join(home, 'Documents', 'Kelmora'), { recursive: true });
  writeFileSync(join(home, 'Documents', 'Kelmora', 'settings.json'),
    JSON.stringify({ ExperimentalPotteryWheel: true }));
  app = await startKelmora({ KELMORA_HOME: home });
});
after(async () => {
  if (browser) await browser.close();
  if (app) await app.stop();
});

const count = (page, id) => page.$eval(id, (el) => Number(el.textContent));
// The count once a stroke's last touches have come back.
async function settledCount(page, id) {
  let last = await count(page, id);
  for (;;) {
    await page.waitForTimeout(400);
    const now = await count(page, id);
    if (now === last) return now;
    last = now;
  }
}

// Pottery mode is entered from the Tools menu.
async function enterPottery(page) {
  await page.click('#menu-tools');
  await page.click('#menu-pottery');
  await page.waitForSelector('#pottery-mark-count');
}

// A short drag across the middle of the vessel in two pointer moves: each move redraws the view,
// which is what takes the time under software WebGL; the program fills in the touches between.
async function stroke(page, dx = 12) {
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.55;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + 2);
  await page.mouse.move(x + dx, y + 4);
  await page.mouse.up();
}

test('pottery mode: push, press, stamp, undo and leave with the design kept', { timeout: 300000 }, async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  try {
    await page.goto(app.url);
    await page.waitForSelector('#agreement-dialog');
    await page.check('#agreement-check');
    await page.click('#agreement-accept');
    await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
    await page.waitForFunction(() => window.kelmoraViewer && window.kelmoraViewer.mesh.visible);
    await enterPottery(page);
    await page.waitForFunction(() => document.querySelector('#viewport').classList.contains('kel-pottery')
      || document.querySelector('.kel-pottery') !== null);
    assert.equal(await count(page, '#pottery-mark-count'), 0);
    assert.equal(await count(page, '#pottery-undo-count'), 0);

    // Push: the default tool; one stroke is one undo step.
    assert.equal(await page.getAttribute('#pottery-tool-0', 'aria-pressed'), 'true');
    await stroke(page);
    await page.waitForFunction(() => Number(document.querySelector('#pottery-undo-count').textContent) === 1);
    assert.equal(await count(page, '#pottery-mark-count'), 0);

    // Press: marks, drawn at once by the viewer.
    await page.click('#pottery-tool-6');
    await stroke(page, 30);
    await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) > 0
      && Number(document.querySelector('#pottery-undo-count').textContent) === 2);
    const pressed = await settledCount(page, '#pottery-mark-count');
    // The viewer drew them from the batches, before any new mesh.
    await page.waitForFunction(() => window.kelmoraViewer.pottery.marks[0].count > 0);

    // Stamp one pattern with a click.
    await page.click('#pottery-tool-9');
    await page.click('#pottery-choice-stamp-1');
    const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
    await page.mouse.click(box.x + box.width / 2 - 20, box.y + box.height * 0.4);
    await page.waitForFunction((n) => Number(document.querySelector('#pottery-mark-count').textContent) > n, pressed);
    await page.waitForFunction(() => /Stamp Star/.test(document.querySelector('#status-bar').textContent));
    await page.waitForFunction(() => Number(document.querySelector('#pottery-undo-count').textContent) === 3);
    // A click is one touch: one stamp mark, which never merges into a pressed one.
    const stamped = await settledCount(page, '#pottery-mark-count');

    // Undo takes the stamp back.
    await page.click('#pottery-undo');
    await page.waitForFunction((n) => Number(document.querySelector('#pottery-mark-count').textContent) === n, stamped - 1);
    assert.equal(await count(page, '#pottery-undo-count'), 2);

    // Leave: the panel goes, the viewer lets go; coming back shows the same marks.
    await page.click('#pottery-close');
    await page.waitForSelector('#pottery-mark-count', { state: 'detached' });
    // The viewer lets go once its leaving calls arrive, which may be just after the panel went.
    await page.waitForFunction(() => document.querySelector('.kel-pottery') === null);
    await enterPottery(page);
    assert.equal(await count(page, '#pottery-mark-count'), stamped - 1);
    assert.equal(await count(page, '#pottery-undo-count'), 2);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
