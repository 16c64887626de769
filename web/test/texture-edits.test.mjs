// The texture tab in the real window: amplitude, scope and a band change the surface of a preset
// 2D texture, and the texture reset asks first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, lastMesh as lastMeshOf, refreshed } from '../testing/window.mjs';
import { commit as commitOn, pick2DTexture, viewChangesWith } from '../testing/texture.mjs';

let win;
let page;

before(async () => {
  win = await openWindow({ size: { width: 1280, height: 900 } });
  ({ page } = win);
  await pick2DTexture(page, 30);
});

after(async () => {
  if (win) await win.close();
});

const lastMesh = () => lastMeshOf(page);
const surfaceChanges = (action, options) => viewChangesWith(page, action, options);
// Runs the action and waits for its mesh only (cheaper: no screenshots).
const meshArrives = (action) => refreshed(page, action);
const commit = (selector, value) => commitOn(page, selector, value);

test('amplitude, scope and a band change the surface', async () => {
  await surfaceChanges(() => page.click('#tex2d-amplitude-inc'), { draft: true });
  await page.waitForFunction(() => document.querySelector('#tex2d-amplitude-label').textContent.includes('6.05'));
  await surfaceChanges(() => commit('#tex-scope-end-number', '0.5'), { draft: true });
  await meshArrives(() => page.click('#tex-band-add'));
  await page.waitForSelector('#tex-band-0-start');
  await surfaceChanges(() => commit('#tex-band-0-end', '0.9'));
  await page.waitForFunction(() => document.querySelector('#tex-band-0-values').textContent.includes('0.90'));
});

test('the texture reset asks first: declining keeps the texture, agreeing drops it and its bands', async () => {
  const questions = [];
  const answer = (accept) => page.once('dialog', async (d) => {
    questions.push(d.message());
    if (accept) await d.accept(); else await d.dismiss();
  });
  const before = await lastMesh();
  answer(false);
  await page.click('#texture-reset');
  await page.waitForFunction(() => document.querySelector('#tex-band-0-start') !== null);
  for (const until = Date.now() + 60000; questions.length === 0 && Date.now() < until;) await page.waitForTimeout(100);
  // A refresh after the answer would come within the debounce (400 ms) and a build.
  await page.waitForTimeout(1500);
  assert.equal(questions.length, 1);
  assert.match(questions[0], /texture/);
  assert.equal(await lastMesh(), before, 'no refresh after a "no"');
  await page.waitForSelector('#tex-band-0-start');

  answer(true);
  await surfaceChanges(() => page.click('#texture-reset'));
  assert.equal(questions.length, 2);
  assert.equal(await page.locator('#tex-band-0-start').count(), 0);
  await page.waitForFunction(() => document.querySelector('#status-text')?.textContent.includes('reset'));
});
