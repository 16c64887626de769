// Whole-program journey in chromium against the real program: save, a new design past the
// unsaved-changes question, open again; another language with invariant G-code numbers; closing with
// unsaved changes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startJourney, endJourney, app, checkGCode, commit, download, edit, errors, menu, meshShape, openWindow, page, settle } from '../testing/journey.mjs';

before(async () => {
  await startJourney();
  await openWindow();
});
after(endJourney);

test('save, start a new design past the unsaved-changes question, open the saved one: the same vessel', async () => {
  await edit('the height', () => commit('#shape-height', '180'));
  await edit('the diameter', () => commit('#shape-diameter', '120'));
  await settle();
  const shape = await meshShape();
  const saved = await download('menu-save', 'journey.kel');
  const design = JSON.parse(readFileSync(saved, 'utf8'));
  assert.equal(design.height, 180);
  assert.equal(design.diameter, 120);
  await page.waitForFunction(() => document.querySelector('#status-text').textContent.includes('downloaded'));

  // An edit after the save: a new design asks first. Discard.
  await page.click('#side-tab-shape');
  await edit('the height', () => commit('#shape-height', '150'));
  await menu('menu-file', 'menu-new');
  await page.waitForSelector('#tri-dialog');
  await page.click('#tri-second');
  await page.waitForSelector('#tri-dialog', { state: 'detached' });
  await page.waitForFunction((v) => window.kelmoraMeshStats.vertices !== v, shape.vertices);
  await settle();
  assert.notDeepEqual(await meshShape(), shape);

  // Open the saved project: the same mesh as when it was saved.
  const chooser = page.waitForEvent('filechooser');
  await menu('menu-file', 'menu-open');
  await (await chooser).setFiles(saved);
  await page.waitForFunction(() => /journey\.kel/.test(document.querySelector('#status-text').textContent));
  let now;
  for (const until = Date.now() + 60000; Date.now() < until; await page.waitForTimeout(200)) {
    now = await meshShape();
    if (JSON.stringify(now) === JSON.stringify(shape)) break;
  }
  assert.deepEqual(now, shape);
});

test('another language: the window speaks it, the G-code numbers stay invariant', async () => {
  await page.click('#side-tab-shape');
  await settle();
  const height = Number(await page.inputValue('#shape-height'));
  const english = checkGCode(await download('menu-export-gcode', 'english.gcode'), height);

  await page.click('#menu-help');
  await page.click('#language-de');
  await page.waitForFunction(() => document.querySelector('#menu-file').textContent.includes('Datei'));
  await menu('menu-edit', 'menu-settings');
  await page.waitForFunction(() => document.querySelector('#settings-title')?.textContent.includes('Einstellungen'));
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });

  const german = checkGCode(await download('menu-export-gcode', 'german.gcode'), height);
  assert.deepEqual(german, english);

  await page.click('#menu-help');
  await page.click('#language-en');
  await page.waitForFunction(() => document.querySelector('#menu-file').textContent.includes('File'));
});

test('closing with unsaved changes asks; Cancel keeps the window and the design', async () => {
  await edit('the height', () => commit('#shape-height', '170'));
  await menu('menu-file', 'menu-exit');
  await page.waitForSelector('#tri-dialog');
  assert.match(await page.textContent('#tri-dialog'), /Unsaved changes/);
  await page.click('#tri-cancel');
  await page.waitForSelector('#tri-dialog', { state: 'detached' });
  // Still there and still answering: the program runs, the design is the edited one.
  assert.equal(await page.inputValue('#shape-height'), '170');
  await page.click('#menu-file');
  await page.waitForSelector('#menu-file-dropdown');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#menu-file-dropdown', { state: 'detached' });
  assert.equal(app.proc.exitCode, null);
  assert.deepEqual(errors, []);
});
