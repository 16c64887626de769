// The window by keyboard and for screen readers: a library entry reached with Tab, Escape closing
// a drop-down opened with the mouse, sliders named by their labels, and text that grows with the
// text size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow } from '../testing/window.mjs';

let browser, win, page;
before(async () => {
  browser = await launchBrowser();
  win = await openWindow({ browser });
  page = win.page;
});
after(async () => {
  if (win) await win.close();
  if (browser) await browser.close();
});

const focused = () => page.evaluate(() => {
  const el = document.activeElement;
  return { id: el?.id ?? '', cls: el?.className ?? '', card: el?.closest('.library-card')?.id ?? '' };
});

test('Tab reaches a library entry before its delete button, and Enter opens it', async () => {
  await page.click('#side-tab-library');
  await page.waitForSelector('#library-empty');
  await page.click('#library-save');
  await page.waitForSelector('#library-card-0.current');
  await page.focus('#library-save');
  const seen = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    const f = await focused();
    seen.push(f.id || f.cls);
    if (f.card === 'library-card-0' && /library-card-open/.test(f.cls)) break;
  }
  const at = await focused();
  assert.ok(/library-card-open/.test(at.cls), `Tab went ${seen.join(' > ')}`);
  await page.keyboard.press('Tab');
  assert.equal((await focused()).id, 'library-delete-0');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  // Opening an entry over the design asks first.
  await page.locator('#tri-second, #confirm-ok').click();
  await page.waitForSelector('#library-card-0.current');
});

test('Escape closes a drop-down opened with the mouse', async () => {
  await page.click('#side-tab-shape');
  await page.click('#shape-profile-shape');
  await page.waitForSelector('#shape-profile-shape-list');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#shape-profile-shape-list', { state: 'detached' });
  assert.equal(await page.getAttribute('#shape-profile-shape', 'aria-expanded'), 'false');
});

test('the texture sliders are named by their labels', async () => {
  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-tab');
  await page.click('#tex1d-3');
  await page.waitForSelector('#texture-card-1d');
  await page.getByRole('slider', { name: 'Amplitude', exact: true }).waitFor();
  await page.getByRole('slider', { name: 'Pattern spacing', exact: true }).waitFor();
  assert.equal(await page.getByRole('slider', { name: 'Relief depth' }).count(), 0);
});

test('at 130 % text size the tabs and the status bar grow', async () => {
  const size = () => page.evaluate(() => ({
    tab: parseFloat(getComputedStyle(document.querySelector('#side-tab-shape')).fontSize),
    status: parseFloat(getComputedStyle(document.querySelector('#status-bar')).fontSize),
    bar: document.querySelector('#status-bar').getBoundingClientRect().height,
  }));
  const before = await size();
  if (await page.$('#settings-open')) await page.click('#settings-open');
  else {
    await page.click('#menu-edit');
    await page.click('#menu-settings');
  }
  await page.waitForSelector('#settings-panel');
  await page.click('#settings-text-scale-130');
  await page.waitForFunction(() => document.querySelector('#settings-text-scale-value').textContent === '130 %');
  await page.waitForFunction((b) => parseFloat(getComputedStyle(document.querySelector('#side-tab-shape')).fontSize) > b.tab * 1.25 &&
    parseFloat(getComputedStyle(document.querySelector('#status-bar')).fontSize) > b.status * 1.25, before);
  const after = await size();
  assert.ok(after.bar > before.bar, `status bar ${before.bar} -> ${after.bar}`);
  await page.click('#settings-text-scale-100');
  await page.waitForFunction((b) => Math.abs(parseFloat(getComputedStyle(document.querySelector('#status-bar')).fontSize) - b) < 0.5, before.status);
});
