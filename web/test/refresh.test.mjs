// The mesh refresh in chromium against the real window: a height typed into the shape tab reaches
// the program, which rebuilds the mesh and redraws the vessel; text that is no number changes nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, drawnHeight, lastMesh, meshAfter, refreshed, settledView } from '../testing/window.mjs';

let session;

before(async () => {
  session = await openWindow();
});

after(async () => {
  if (session) await session.close();
});

async function typeHeight(page, text) {
  await page.$eval('#shape-height', (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, text);
}

test('a height change in the shape tab redraws the vessel with the new height', async () => {
  const { page, errors } = session;
  const start = Number(await page.inputValue('#shape-height'));
  assert.ok(Math.abs((await drawnHeight(page)) - start) < 1, `the default vessel is drawn first at ${start} mm`);
  const shotBefore = await settledView(page);
  await refreshed(page, () => typeHeight(page, '120'));
  await page.waitForFunction(() => Math.abs(window.kelmoraViewer.geometry.boundingBox.max.y - 120) < 1);
  const shotAfter = await settledView(page);
  assert.notEqual(Buffer.compare(shotBefore, shotAfter), 0, 'the picture changed');
  // A value that is not a number changes nothing.
  const meshes = await lastMesh(page);
  await typeHeight(page, 'tall');
  // The program has taken the text once the field shows the stored height again; a refresh it
  // started would come within the debounce (400 ms) and a build.
  await page.waitForFunction(() => document.querySelector('#shape-height').value === '120');
  await page.waitForTimeout(1500);
  assert.equal(await lastMesh(page), meshes, 'no refresh');
  assert.ok(Math.abs((await drawnHeight(page)) - 120) < 1);
  assert.equal(Number(await page.inputValue('#shape-height')), 120, 'the field shows the stored height again');
  // meshAfter is what the other window tests wait on; a real edit still refreshes.
  await typeHeight(page, '150');
  await meshAfter(page, meshes);
  assert.deepEqual(errors, []);
});
