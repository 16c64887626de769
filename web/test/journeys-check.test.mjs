// Whole-program journey in chromium against the real program: a design's check, a badge on a floor
// too thin, the analysis and its findings, and the print path previewed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startJourney, endJourney, changedFrom, commit, docShot, errors, experimental, openWindow, page, settle, shot } from '../testing/journey.mjs';
import { refreshed } from '../testing/window.mjs';

before(async () => {
  await startJourney();
  await openWindow();
});
after(endJourney);

const floorBadge = 'label[for="wall-bottom"] span[title]';

test('check: the analysis lists its findings and a badge marks a thin floor; the print path is previewed', async () => {
  // A floor too thin to print: its badge, then the analysis finds it and gives a score.
  await page.click('#side-tab-shape');
  const floor = await page.inputValue('#wall-bottom');
  await refreshed(page, () => commit('#wall-bottom', '0.5'), { draft: true });
  await page.waitForSelector(floorBadge);
  assert.match(await page.getAttribute(floorBadge, 'title'), /^Floor too thin: A floor of 0\.5 mm/);
  await page.click('#side-tab-analysis');
  await page.click('#analysis-run');
  await page.waitForSelector('#analysis-score');
  const score = Number(await page.textContent('#analysis-score'));
  assert.ok(score >= 0 && score <= 100, `score ${score}`);
  assert.match(await page.textContent('#analysis-section'), /Floor too thin/);
  await page.click('#side-tab-shape');
  await refreshed(page, () => commit('#wall-bottom', floor), { draft: true });
  await page.waitForFunction((sel) => !/0\.5 mm/.test(document.querySelector(sel)?.title ?? ''), floorBadge);

  // The print tab comes with its experimental switch.
  await experimental('settings-exp-printer-sim');
  await page.click('#side-tab-print-simulation');
  await page.waitForSelector('#print-tab');
  await settle();
  const before = await shot();
  await page.click('#path-preview-toggle');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length > 0, null, { timeout: 60000 });
  assert.match(await page.textContent('#last-path'), /Revolutions/);
  await changedFrom(before, 'the path preview');
  await docShot('path');
  await page.click('#path-preview-toggle');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length === 0);
  assert.deepEqual(errors, []);
});
