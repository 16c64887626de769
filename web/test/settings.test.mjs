// The settings dialog in the real window: text scale and language change the window, a light
// changes the 3D view, and rendering settings go out as JSON and come back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';

let browser;
let app;
let context;
let page;

before(async () => {
  browser = await launchBrowser();
  app = await startKelmora();
  context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: `http://127.0.0.1:${app.port}` });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForSelector('#agreement-dialog', { state: 'detached' });
});

after(async () => {
  if (context) await context.close();
  if (app) assert.equal(await app.stop(), 0);
  if (browser) await browser.close();
});

// The Edit menu's entry when the menu bar has it, else the shell's own button.
async function openSettings() {
  if (await page.$('#settings-open')) await page.click('#settings-open');
  else {
    await page.click('#menu-edit');
    await page.click('#menu-settings');
  }
  await page.waitForSelector('#settings-panel');
}

async function chooseLanguage(code) {
  if (!(await page.isVisible(`#language-${code}`))) await page.click('#menu-help');
  await page.click(`#language-${code}`);
}

// Commits a value as the user does: the element's change event after the value is set.
async function commit(selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

/** RGBA of the 3D view at fractions of its size. */
async function viewPixels(points) {
  const shot = await page.locator('#viewport').screenshot();
  return page.evaluate(async ({ b64, points }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return points.map(([fx, fy]) => Array.from(ctx.getImageData(Math.floor(fx * (c.width - 1)), Math.floor(fy * (c.height - 1)), 1, 1).data));
  }, { b64: shot.toString('base64'), points });
}

const brightness = (p) => p[0] + p[1] + p[2];

test('the text scale and the language change the window at once', async () => {
  await openSettings();
  const before = await page.$eval('#settings-title', (el) => parseFloat(getComputedStyle(el).fontSize));
  await page.click('#settings-text-scale-130');
  await page.waitForFunction(() => document.querySelector('#settings-text-scale-value').textContent === '130 %');
  await page.waitForFunction((b) => parseFloat(getComputedStyle(document.querySelector('#settings-title')).fontSize) > b * 1.2, before);
  await commit('#settings-text-scale', '1');
  await page.waitForFunction((b) => Math.abs(parseFloat(getComputedStyle(document.querySelector('#settings-title')).fontSize) - b) < 0.5, before);

  await chooseLanguage('de');
  await page.waitForFunction(() => document.querySelector('#settings-title').textContent.includes('Einstellungen'));
  assert.equal((await page.textContent('#settings-tab-general')).trim(), 'Allgemein');
  await chooseLanguage('en');
  await page.waitForFunction(() => document.querySelector('#settings-title').textContent.includes('Settings'));

  // A default typed into a field is stored clamped and shown so.
  await commit('#settings-default-height', '5000');
  await page.waitForFunction(() => document.querySelector('#settings-default-height').value === '3000');
  const file = JSON.parse(readFileSync(join(app.home, 'Documents', 'Kelmora', 'settings.json'), 'utf8'));
  assert.equal(file.DefaultHeightMm, 3000);
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });
});

test('a light changes the view, and rendering settings are copied and pasted', async () => {
  await openSettings();
  await page.click('#settings-tab-rendering');
  await page.waitForSelector('#render-key-intensity');
  const points = [[0.5, 0.5], [0.47, 0.62], [0.53, 0.4]];  // on the vessel, right of the panel
  const lit = await viewPixels(points);

  // Every light down to nothing: the vessel goes dark.
  for (const light of ['key', 'side', 'fill', 'rim', 'bounce']) await commit(`#render-${light}-intensity`, '0');
  await commit('#render-ambient-intensity', '0');
  await commit('#render-hemi-intensity', '0');
  await commit('#render-env-map-intensity', '0');
  await page.waitForTimeout(300);
  const dark = await viewPixels(points);
  const sum = (ps) => ps.reduce((a, p) => a + brightness(p), 0);
  assert.ok(sum(dark) < sum(lit) - 60, `the view darkened: ${JSON.stringify(lit)} -> ${JSON.stringify(dark)}`);

  // Copy: the clipboard holds the settings as they are now.
  await page.click('#render-copy');
  await page.waitForSelector('#render-status');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(JSON.parse(copied).Key.Intensity, 0);

  // Reset brings the light back.
  await page.click('#render-reset');
  await page.waitForFunction(() => document.querySelector('#render-key-intensity').value !== '0');
  await page.waitForTimeout(300);
  const reset = await viewPixels(points);
  assert.ok(sum(reset) > sum(dark) + 60, 'reset lit the vessel again');

  // A text that cannot be drawn changes nothing and says so.
  await commit('#render-paste', '{"Key": {"Color": "not a colour"}}');
  await page.click('#render-apply');
  await page.waitForFunction(() => document.querySelector('#render-status').textContent.includes('unchanged'));
  assert.notEqual(await page.inputValue('#render-key-intensity'), '0');

  // Pasting the copied text puts the dark settings back.
  await commit('#render-paste', copied);
  await page.click('#render-apply');
  await page.waitForFunction(() => document.querySelector('#render-key-intensity').value === '0');
  await page.waitForTimeout(300);
  const pasted = await viewPixels(points);
  assert.ok(sum(pasted) < sum(reset) - 60, 'the pasted settings darkened the view again');
  await page.screenshot({ path: join(app.home, 'settings-rendering.png') });
});
