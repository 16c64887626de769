// The texture tab in the real window: textures, a preset graph, amplitude, scope and a band,
// and the thumbnails the page paints.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, refreshed } from '../testing/window.mjs';

let win;
let page;

before(async () => {
  win = await openWindow({ width: 1280, height: 900 });
  ({ page } = win);
  page.setDefaultTimeout(60000);
});

after(async () => {
  if (win) await win.close();
});

const lastMesh = () => page.evaluate(() => window.kelmoraMeshStats.receivedAt);

// Runs the action and waits until its full mesh has reached the viewer; the view then differs.
// (A stepper and the scope field are debounced: a draft comes first.)
async function surfaceChanges(action, options) {
  const shot = await page.locator('#viewport').screenshot();
  await refreshed(page, action, options);
  const after = await page.locator('#viewport').screenshot();
  assert.ok(!shot.equals(after), 'the 3D view changed');
}

// Runs the action and waits for its mesh only (cheaper: no screenshots).
const meshArrives = (action) => refreshed(page, action);

async function chooseFrom(triggerId, label) {
  await page.click(`#${triggerId}`);
  await page.getByRole('option', { name: label, exact: true }).click();
}

async function commit(selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

test('a 1D texture, a 2D texture and a preset graph change the surface; the thumbnails draw', async () => {
  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-tab');
  await page.waitForFunction(() => document.querySelectorAll('#texture-picker-1d canvas[data-drawn="waveform"]').length >= 20);
  await surfaceChanges(() => page.click('#tex1d-3'));
  await page.waitForSelector('#tex1d-3.active');
  await page.waitForSelector('#texture-card-1d');

  await chooseFrom('texture-dimension', 'Two-dimensional');
  await page.waitForSelector('#texture-picker-2d');
  await page.waitForFunction(() => document.querySelectorAll('#texture-picker-2d canvas[data-drawn="heightmap"]').length >= 30);
  // A painted thumbnail is not one flat grey.
  const varied = await page.$eval('#tex2d-1 canvas', (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lo = 255, hi = 0;
    for (let i = 0; i < d.length; i += 4) { lo = Math.min(lo, d[i]); hi = Math.max(hi, d[i]); }
    return hi - lo;
  });
  assert.ok(varied > 20, `thumbnail contrast ${varied}`);
  await surfaceChanges(() => page.click('#tex2d-1'));
  await surfaceChanges(() => page.click('#tex2d-30'));
  await page.waitForSelector('#texture-graph-card');
  await page.click('#texture-graph-toggle');
  await page.waitForSelector('#texture-graph-tree');
});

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
