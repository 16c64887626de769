// The choosing dialogs in chromium against the real program: the pick-shapes dialog changes the
// starter shapes the side panel offers, and the pattern library imports an SVG file the user
// picks, refuses a file without an outline, and deletes a pattern only after asking.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { openWindow } from '../testing/window.mjs';

const LEAF = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">'
  + '<path d="M10 1 L16 6 L16 14 L10 19 L4 14 L4 6 Z"/></svg>';
const ROUND = '<svg xmlns="http://www.w3.org/2000/svg"><circle cx="5" cy="5" r="4"/></svg>';

let win;
let page;
let home;
before(async () => {
  // The pottery switch on (the pattern library sits in the Tools menu beside pottery mode), and
  // two starter shapes offered.
  win = await openWindow({ size: { width: 1200, height: 800 },
    settings: { ExperimentalPotteryWheel: true, EnabledProfileTemplates: 'Cylinder,Stepped' } });
  ({ page } = win);
  home = win.app.home;
});
after(async () => {
  if (win) await win.close();
});

// The element a user would hit in the middle of the given one.
const onTop = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return el.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
});

async function pickFile(page, buttonSelector, name, text) {
  const chooser = page.waitForEvent('filechooser');
  await page.click(buttonSelector);
  await (await chooser).setFiles({ name, mimeType: 'image/svg+xml', buffer: Buffer.from(text) });
}

test('pick shapes changes the starter shapes the side panel offers', async () => {
  // Pick shapes: untick the first starter shape by clicking its row, accept; the panel drops it.
  await page.click('#starter-picker');
  await page.waitForSelector('#pick-shapes');
  const rows = page.locator('#pick-shapes-list label');
  assert.ok(await rows.count() > 2);
  const firstRow = rows.first();
  assert.equal((await firstRow.locator('span').last().textContent()).trim(), 'Cylinder');
  const starter = page.locator('#starter-Cylinder');
  assert.equal(await starter.count(), 1);
  assert.equal(await page.locator('.starter-grid button').count(), 2);
  assert.equal(await page.isChecked('#pick-shape-1'), false);
  assert.equal(await page.isChecked('#pick-shape-0'), true);
  await firstRow.locator('span').last().click();
  assert.equal(await page.isChecked('#pick-shape-0'), false);
  assert.equal(await starter.count(), 1, 'nothing changes before the dialog is accepted');
  await page.click('#pick-shapes-accept');
  await page.waitForSelector('#pick-shapes', { state: 'detached' });
  await starter.waitFor({ state: 'detached' });
  // Opened again it shows the stored choice; Escape cancels a new tick.
  await page.click('#starter-picker');
  await page.waitForSelector('#pick-shapes');
  assert.equal(await page.isChecked('#pick-shape-0'), false);
  await page.click('#pick-shape-0');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#pick-shapes', { state: 'detached' });
  assert.equal(await starter.count(), 0);
  assert.deepEqual(win.errors, []);
});

test('the pattern library imports a picked SVG, refuses one without an outline and deletes after asking', async () => {
  // The pattern library from the Tools menu: empty at first, with the folder shown.
  await page.click('#menu-tools');
  await page.click('#menu-pattern-library');
  await page.waitForSelector('#pattern-library');
  await page.waitForSelector('#pattern-library-empty');
  const folder = (await page.textContent('#pattern-library-folder')).trim();
  assert.equal(folder, join(home, 'Documents', 'Kelmora', 'Library', 'Patterns'));

  // Import an SVG through the file chooser: its row shows a drawn preview and the file is stored.
  await pickFile(page, '#pattern-library-import', 'Leaf.svg', LEAF);
  await page.waitForSelector('#pattern-row-leaf');
  assert.match(await page.textContent('#pattern-library-message'), /Imported “Leaf”/);
  assert.equal(await page.locator('#pattern-row-leaf svg polygon').count(), 1);
  assert.ok(existsSync(join(folder, 'leaf.svg')));

  // A file without an outline is refused with the reason, and nothing is added.
  await pickFile(page, '#pattern-library-import', 'Round.svg', ROUND);
  await page.waitForFunction(() => /Import failed: .*no usable outline/
    .test(document.querySelector('#pattern-library-message')?.textContent || ''));
  assert.equal(await page.locator('#pattern-library-list > div').count(), 1);
  assert.ok(!existsSync(join(folder, 'round.svg')));

  // Delete asks first, in a question above the dialog; declining keeps the pattern.
  await page.click('#pattern-delete-leaf');
  await page.waitForSelector('#confirm-dialog');
  assert.match(await page.textContent('#confirm-dialog'), /“Leaf”/);
  assert.ok(await onTop(page, '#confirm-cancel'), 'the question stands above the library');
  await page.click('#confirm-cancel');
  await page.waitForSelector('#confirm-dialog', { state: 'detached' });
  assert.equal(await page.locator('#pattern-row-leaf').count(), 1);
  assert.ok(existsSync(join(folder, 'leaf.svg')));

  await page.click('#pattern-delete-leaf');
  await page.click('#confirm-ok');
  await page.waitForSelector('#pattern-row-leaf', { state: 'detached' });
  await page.waitForSelector('#pattern-library-empty');
  assert.match(await page.textContent('#pattern-library-message'), /Deleted “Leaf”/);
  assert.ok(!existsSync(join(folder, 'leaf.svg')));

  // Closing clears the line; opened again the dialog starts without it.
  await page.click('#pattern-library-done');
  await page.waitForSelector('#pattern-library', { state: 'detached' });
  await page.click('#menu-tools');
  await page.click('#menu-pattern-library');
  await page.waitForSelector('#pattern-library');
  assert.equal(await page.locator('#pattern-library-message').count(), 0);
  await page.click('[data-testid="pattern-library-backdrop"]', { position: { x: 5, y: 5 } });
  await page.waitForSelector('#pattern-library', { state: 'detached' });
  assert.deepEqual(win.errors, []);
});
