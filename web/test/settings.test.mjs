// The settings dialog in the real window: text scale and language change the window, a light
// changes the 3D view, and rendering settings go out as JSON and come back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openWindow } from '../testing/window.mjs';
import { pixels } from '../testing/viewer.mjs';

let win;
let app;
let page;

before(async () => {
  win = await openWindow({ size: { width: 1280, height: 800 }, permissions: ['clipboard-read', 'clipboard-write'] });
  ({ app, page } = win);
});

after(async () => {
  if (win) await win.close();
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
const viewPixels = (points) => pixels(page, points);

const brightness = (p) => p[0] + p[1] + p[2];
const sum = (ps) => ps.reduce((a, p) => a + brightness(p), 0);

// The view's pixels once they pass `ok`: the viewer draws new lights when their call arrives.
async function viewUntil(points, ok, what) {
  const until = Date.now() + 60000;
  for (;;) {
    const px = await viewPixels(points);
    if (ok(px)) return px;
    if (Date.now() > until) assert.fail(`${what}: ${JSON.stringify(px)}`);
    await page.waitForTimeout(150);
  }
}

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
  const dark = await viewUntil(points, (px) => sum(px) < sum(lit) - 60, `the view darkened from ${JSON.stringify(lit)}`);

  // Copy: the clipboard holds the settings as they are now.
  await page.click('#render-copy');
  await page.waitForSelector('#render-status');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(JSON.parse(copied).Key.Intensity, 0);

  // Reset brings the light back.
  await page.click('#render-reset');
  await page.waitForFunction(() => document.querySelector('#render-key-intensity').value !== '0');
  const reset = await viewUntil(points, (px) => sum(px) > sum(dark) + 60, 'reset lit the vessel again');

  // A text that cannot be drawn changes nothing and says so.
  await commit('#render-paste', '{"Key": {"Color": "not a colour"}}');
  await page.click('#render-apply');
  await page.waitForFunction(() => document.querySelector('#render-status').textContent.includes('unchanged'));
  assert.notEqual(await page.inputValue('#render-key-intensity'), '0');

  // Pasting the copied text puts the dark settings back.
  await commit('#render-paste', copied);
  await page.click('#render-apply');
  await page.waitForFunction(() => document.querySelector('#render-key-intensity').value === '0');
  await viewUntil(points, (px) => sum(px) < sum(reset) - 60, 'the pasted settings darkened the view again');
  await page.screenshot({ path: join(app.home, 'settings-rendering.png') });
});

test('Browse in the browser says why the path is typed, and the typed path is taken', async () => {
  const why = /cannot tell Kelmora a folder’s path/;
  await openSettings();
  const folder = await page.inputValue('#settings-library-folder');
  assert.equal(await page.isEnabled('#settings-library-browse'), true);
  assert.match(await page.getAttribute('#settings-library-browse', 'title'), why);
  await page.click('#settings-library-browse');
  await page.waitForFunction(() => /cannot tell Kelmora/.test(document.querySelector('#settings-message')?.textContent || ''));
  assert.equal(await page.inputValue('#settings-library-folder'), folder);

  const typed = join(app.home, 'Typed pots');
  mkdirSync(typed, { recursive: true });
  await page.fill('#settings-library-folder', typed);
  await page.press('#settings-library-folder', 'Tab');
  await page.waitForFunction((t) => document.querySelector('#status-text')?.textContent.includes(t), typed);
  const file = JSON.parse(readFileSync(join(app.home, 'Documents', 'Kelmora', 'settings.json'), 'utf8'));
  assert.equal(file.LibraryFolderPath, typed);
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });

  // The library tab's button says the same.
  await page.click('#side-tab-library');
  await page.waitForSelector('#library-browse');
  assert.equal(await page.inputValue('#library-folder'), typed);
  await page.click('#library-browse');
  await page.waitForFunction(() => /cannot tell Kelmora/.test(document.querySelector('#status-text')?.textContent || ''));
  assert.equal(await page.inputValue('#library-folder'), typed);
  await page.screenshot({ path: join(app.home, 'library-browse.png') });
  assert.deepEqual(win.errors, []);
});

test('the library tab\'s folder field takes an existing folder, refuses others and resets to the default', async () => {
  const settingsFile = join(app.home, 'Documents', 'Kelmora', 'settings.json');
  const stored = () => JSON.parse(readFileSync(settingsFile, 'utf8')).LibraryFolderPath;
  const status = (re) => page.waitForFunction((src) => new RegExp(src).test(document.querySelector('#status-text')?.textContent || ''), re.source);
  await page.click('#side-tab-library');
  await page.waitForSelector('#library-folder');
  const before = await page.inputValue('#library-folder');
  // The field takes the card's width beside its two buttons, so a long path can be read.
  const [field, card] = await page.$eval('#library-folder', (el) => [el, el.closest('.panel-card')].map((e) => e.getBoundingClientRect().width));
  assert.ok(field > card / 2, `the field is ${field} px wide in a card of ${card} px`);

  const missing = join(app.home, 'No such folder');
  await page.fill('#library-folder', missing);
  await page.press('#library-folder', 'Tab');
  await status(/cannot be used/);
  assert.ok((await page.textContent('#status-text')).includes(missing));
  assert.equal(stored(), before, 'a missing folder is not stored');

  const other = join(app.home, 'Shelf pots');
  mkdirSync(other, { recursive: true });
  await page.fill('#library-folder', other);
  await page.press('#library-folder', 'Enter');
  await status(/Library folder: .*Shelf pots/);
  await page.waitForFunction((t) => document.querySelector('#library-folder').value === t, other);
  assert.equal(stored(), other);

  assert.equal(await page.getAttribute('#library-reset', 'title'), 'Use the default folder');
  await page.click('#library-reset');
  await status(/Library folder reset to /);
  await page.waitForFunction((t) => document.querySelector('#library-folder').value !== t, other);
  assert.equal(stored(), await page.inputValue('#library-folder'));
  assert.notEqual(stored(), other);
  await page.screenshot({ path: join(app.home, 'library-folder.png') });
  assert.deepEqual(win.errors, []);
});
