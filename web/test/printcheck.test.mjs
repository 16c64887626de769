// The analysis and library tabs in the real window: a thin floor gets its badge and its finding,
// and a design saved to the library comes back from its card.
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

// Types a value into a number field and commits it the way the field does (change event).
async function typeInto(selector, value) {
  await page.fill(selector, String(value));
  await page.press(selector, 'Tab');
}

// A wall edit refreshes the mesh twice (a draft, then the full one); the next edit waits for both, so that
// no render of the earlier edit arrives while a field is being typed into.
const typeAndSettle = (selector, value) => refreshed(page, () => typeInto(selector, value), { draft: true });

const floorBadge = 'label[for="wall-bottom"] span[title]';

test('a thin floor shows its badge, and the analysis lists it with the score', async () => {
  await page.click('#side-tab-shape');
  await page.waitForSelector('#wall-bottom');
  // A 5 mm floor prints on every kind of printer; 0.5 mm on none.
  await typeAndSettle('#wall-bottom', '5');
  await page.waitForFunction((sel) => !document.querySelector(sel), floorBadge);
  await typeAndSettle('#wall-bottom', '0.5');
  await page.waitForSelector(floorBadge);
  assert.equal(await page.textContent(floorBadge), '⚠');
  const tooltip = await page.getAttribute(floorBadge, 'title');
  assert.match(tooltip, /^Floor too thin: A floor of 0\.5 mm/);
  assert.match(tooltip, /\n\nSuggestion: /);

  await page.click('#side-tab-analysis');
  await page.waitForSelector('#analysis-hint');
  await page.click('#analysis-run');
  await page.waitForSelector('#analysis-score');
  const score = Number(await page.textContent('#analysis-score'));
  assert.ok(score >= 0 && score <= 100, `score ${score}`);
  assert.ok((await page.textContent('#analysis-summary')).length > 0);
  // Every printer family finds the floor too thin: one row in each of the first three groups.
  for (const family of [0, 1, 2]) {
    const group = page.locator(`#analysis-family-${family}`);
    await group.waitFor();
    const row = group.locator('li.warning-warning', { hasText: 'Floor too thin' });
    assert.equal(await row.count(), 1, `family ${family}`);
    assert.equal(await row.locator('.warning-marker').textContent(), '⚠');
    assert.match(await group.locator('.analysis-count.count-warning').textContent(), /^\d+ warnings?$/);
  }

  // A thick floor again: the badge goes at once, the old result stays until the next run.
  await page.click('#side-tab-shape');
  await typeAndSettle('#wall-bottom', '5');
  await page.waitForFunction((sel) => !document.querySelector(sel), floorBadge);
  await page.click('#side-tab-analysis');
  assert.match(await page.textContent('#analysis-section'), /Floor too thin/);
  await page.click('#analysis-run');
  await page.waitForFunction(() => !(document.querySelector('#analysis-section')?.textContent ?? 'Floor too thin').includes('Floor too thin'));
});

test('a design saved to the library loads back from its card', async () => {
  await page.click('#side-tab-shape');
  await page.fill('#shape-name', 'Library jar');
  await page.press('#shape-name', 'Tab');
  await page.waitForFunction(() => document.querySelector('#status-bar').textContent.includes('Library jar'));
  await typeInto('#shape-height', '140');
  await page.waitForFunction(() => document.querySelector('#status-bar').textContent.includes('Height 140'));

  await page.click('#side-tab-library');
  await page.waitForSelector('#library-empty');
  await page.click('#library-save');
  const card = page.locator('#library-card-0');
  await card.waitFor();
  assert.match(await card.locator('.library-card-name').textContent(), /Library jar/);
  await page.waitForSelector('#library-card-0.current');
  // The viewer's snapshot became the card's picture.
  const src = await card.locator('img').getAttribute('src');
  assert.match(src, /^data:image\/png;base64,/);

  // Change the design, then take the saved one back (dropping the change).
  await page.click('#side-tab-shape');
  await typeInto('#shape-height', '95');
  // One edit at a time: the render that follows an edit rewrites the fields.
  await page.waitForFunction(() => document.querySelector('#status-bar').textContent.includes('Height 95'));
  await page.click('#side-tab-library');
  await page.click('#library-card-0 .library-card-name');
  // Unsaved: Save / Discard / Cancel (discard); otherwise the plain load question.
  await page.locator('#tri-second, #confirm-ok').click();
  await page.waitForSelector('#library-card-0.current');
  await page.click('#side-tab-shape');
  await page.waitForFunction(() => document.querySelector('#shape-height')?.value === '140');
  assert.equal(await page.inputValue('#shape-name'), 'Library jar');
});
