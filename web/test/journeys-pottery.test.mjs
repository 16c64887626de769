// Whole-program journey in chromium against the real program: pottery mode on a fresh vessel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startJourney, endJourney, changedFrom, count, docShot, errors, experimental, menu, openWindow, page, shot, stroke } from '../testing/journey.mjs';

before(async () => {
  await startJourney();
  await openWindow();
});
after(endJourney);

test('pottery mode: push the profile, press a mark, undo, leave', async () => {
  // The pottery wheel is an experimental switch of the settings.
  await experimental('settings-exp-pottery');
  await menu('menu-tools', 'menu-pottery');
  await page.waitForSelector('#pottery-mark-count');
  assert.equal(await count('#pottery-undo-count'), 0);

  // Push, the default tool: one stroke is one undo step, and the vessel changes.
  const before = await shot();
  await stroke(14);
  await page.waitForFunction(() => Number(document.querySelector('#pottery-undo-count').textContent) === 1);
  await changedFrom(before, 'a push');

  // Press: marks, drawn by the viewer.
  await page.click('#pottery-tool-6');
  const cleared = await page.evaluate(() => window.kelmoraViewer.pottery.clears);
  await stroke(30);
  await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) > 0
    && Number(document.querySelector('#pottery-undo-count').textContent) === 2);
  // Built into the mesh at the stroke's end, in place of their drawings.
  await page.waitForFunction((k) => window.kelmoraViewer.pottery.clears > k
    && window.kelmoraViewer.pottery.marks.every((m) => m.count === 0), cleared);
  await docShot('pottery');
  await docShot('pottery', '#pottery-panel');

  // Undo takes the marks back; leaving keeps the pushed profile.
  await page.click('#pottery-undo');
  await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) === 0);
  assert.equal(await count('#pottery-undo-count'), 1);
  await page.click('#pottery-close');
  await page.waitForSelector('#pottery-mark-count', { state: 'detached' });
  await page.waitForFunction(() => !document.querySelector('.kel-pottery'));
  assert.deepEqual(errors, []);
});
