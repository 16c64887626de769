// Whole-program journey in chromium against the real program: the first start, a design with a
// texture and an effect, and its exports, checked by admesh and by small parsers of our own. (The
// check of a design, badge, analysis and print path: journeys-check.test.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { admeshReport, parseObj } from '../testing/checks.mjs';
import { startJourney, endJourney, checkGCode, chooseFrom, commit, docShot, download, edit, errors, openWindow, page, settle, viewPixels } from '../testing/journey.mjs';

before(async () => {
  await startJourney();
});
after(endJourney);

test('start: the agreement and the splash, then the default vessel is drawn', async () => {
  await openWindow();
  assert.deepEqual(await page.evaluate(() => [...window.__seen].sort()), ['agreement-dialog', 'splash']);
  await settle();
  // The vessel stands in the middle of the view, in another colour than the background around it.
  const [middle, corner] = await viewPixels([[0.5, 0.5], [0.03, 0.05]]);
  const diff = middle.slice(0, 3).reduce((a, c, i) => a + Math.abs(c - corner[i]), 0);
  assert.ok(diff > 40, `vessel ${middle} against background ${corner}`);
  assert.match(await page.textContent('#status-height'), /\d/);
  await docShot('default');
});

test('design: a starter shape, 180 mm by 120 mm, a 2D texture and a surface effect change the vessel', async () => {
  const starters = await page.$$eval('.starter-grid button:not(.active)', (bs) => bs.map((b) => b.id));
  assert.ok(starters.length > 0);
  await edit('a starter shape', () => page.click(`[id="${starters[1] ?? starters[0]}"]`));
  await edit('the height', () => commit('#shape-height', '180'));
  await page.waitForFunction(() => /180/.test(document.querySelector('#status-height').textContent));
  await edit('the diameter', () => commit('#shape-diameter', '120'));

  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-tab');
  await chooseFrom('texture-dimension', 'Two-dimensional');
  await page.waitForSelector('#tex2d-1');
  await edit('a 2D texture', () => page.click('#tex2d-1'));
  await page.waitForSelector('#tex2d-1.active');

  await page.click('#side-tab-effect');
  await page.waitForSelector('#effect-tab');
  await edit('a surface effect', () => chooseFrom('effect-type', 'Strips'), { draft: true });
  await docShot('textured');
  assert.deepEqual(errors, []);
});

test('export: G-code, STL and OBJ download and pass their checks', async () => {
  // The rings follow the side profile only: the export names what they leave out and asks first.
  const asked = page.waitForSelector('#confirm-dialog').then(async () => {
    assert.match(await page.textContent('#confirm-dialog .modal-body'), /the texture and the surface effect are not in it/);
    await page.click('#confirm-ok');
  });
  const [gcode] = await Promise.all([download('menu-export-gcode', 'vessel.gcode'), asked]);
  checkGCode(gcode, 180);

  const stl = await download('menu-export-stl', 'vessel.stl');
  await page.waitForSelector('#busy-overlay', { state: 'detached' });
  const bytes = readFileSync(stl);
  const triangles = bytes.readUInt32LE(80);
  assert.equal(bytes.length, 84 + 50 * triangles);
  const r = admeshReport(stl);
  assert.equal(r.facets, triangles);
  assert.equal(r.disconnected, 0, r.text);
  assert.equal(r.backwards, 0, r.text);
  assert.equal(r.reversed, 0, r.text);
  assert.equal(r.parts, 1, r.text);
  assert.ok(r.volume > 0, r.text);

  const obj = parseObj(readFileSync(await download('menu-export-obj', 'vessel.obj'), 'utf8'));
  await page.waitForSelector('#busy-overlay', { state: 'detached' });
  assert.ok(obj.vertices > 100 && obj.faces > 100, JSON.stringify(obj));
  // 180 mm tall, and no wider than 120 mm and its texture.
  const size = obj.max.map((v, i) => v - obj.min[i]).sort((a, b) => a - b);
  assert.ok(Math.abs(size[2] - 180) < 2, `size ${size}`);
  assert.ok(size[0] > 40 && size[1] < 140, `size ${size}`);
});
