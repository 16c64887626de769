// The mesh refresh in chromium: a size change in the page reaches the program, which rebuilds the
// mesh and redraws the vessel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openRefresh, drawnHeight, changeHeight } from '../testing/refresh.mjs';

let session;

before(async () => {
  session = await openRefresh();
});

after(async () => {
  if (session) await session.close();
});

test('a height change in the page redraws the vessel with the new height', async () => {
  const { page, errors } = session;
  const start = Number(await page.inputValue('#height'));
  assert.ok(Math.abs((await drawnHeight(page)) - start) < 1, `the default vessel is drawn first at ${start} mm`);
  const shotBefore = await page.locator('#viewport').screenshot();
  await changeHeight(page, 120);
  assert.ok(Math.abs((await drawnHeight(page)) - 120) < 1);
  const shotAfter = await page.locator('#viewport').screenshot();
  assert.notEqual(Buffer.compare(shotBefore, shotAfter), 0, 'the picture changed');
  // A value that is not a number changes nothing.
  const runs = Number(await page.$eval('#refresh-status', (el) => el.dataset.runs));
  await page.fill('#height', '');
  await page.$eval('#height', (el) => el.dispatchEvent(new Event('change', { bubbles: true })));
  await page.waitForTimeout(200);
  assert.equal(Number(await page.$eval('#refresh-status', (el) => el.dataset.runs)), runs);
  assert.ok(Math.abs((await drawnHeight(page)) - 120) < 1);
  assert.deepEqual(errors, []);
});
