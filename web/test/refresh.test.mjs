// The mesh refresh in chromium against the real window: a height typed into the shape tab reaches
// the program, which rebuilds the mesh and redraws the vessel; text that is no number changes nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, drawnHeight, lastMesh, meshAfter, refreshed, settledView, atRest } from '../testing/window.mjs';

let session;

before(async () => {
  // Full frames never count as slow until a test says so: a picture drawn without any cheap frame
  // before it is the one a cheap frame's rest must match.
  const init = () => {
    let viewer;
    Object.defineProperty(window, 'kelmoraViewer', {
      configurable: true,
      get: () => viewer,
      set: (v) => { v.budgetMs = Infinity; viewer = v; },
    });
  };
  session = await openWindow({ init });
});

after(async () => {
  if (session) await session.close();
});

// Draws the current view afresh at full settings, shadow maps included; resolves with its pixels.
async function fullDraw(page) {
  const drawn = await framesDrawn(page);
  await page.evaluate(() => window.kelmoraViewer.requestRender());
  await page.waitForFunction((n) => window.kelmoraViewer.frame > n && !window.kelmoraViewer.pending, drawn);
  return page.locator('#viewport').screenshot();
}

// Sets the shadows of every light that casts one to the given strength.
const shadowsAt = (page, intensity) => page.evaluate((x) => window.kelmoraViewer.scene.traverse((o) => {
  if (o.isLight && o.castShadow) o.shadow.intensity = x;
}), intensity);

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
  // The new vessel still casts and takes its shadows (its mesh came without normals).
  await shadowsAt(page, 0);
  assert.ok(!(await fullDraw(page)).equals(shotAfter), 'the shadows show on the new vessel');
  await shadowsAt(page, 1);
  assert.ok((await fullDraw(page)).equals(shotAfter));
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

const framesDrawn = (page) => page.evaluate(() => window.kelmoraViewer.frame);
// Lets `count` animation frames go by (a page doing nothing still gets them).
const animationFrames = (page, count) => page.evaluate((n) => new Promise((done) => {
  const step = () => (--n > 0 ? requestAnimationFrame(step) : done());
  requestAnimationFrame(step);
}), count);

test('with nothing changing nothing is drawn; a height change is drawn once, or cheaply first when frames are slow', async () => {
  const { page, errors } = session;
  await settledView(page);
  let drawn = await framesDrawn(page);
  await animationFrames(page, 60);
  assert.equal(await framesDrawn(page), drawn, 'no frame while nothing happens');
  // Full frames within the budget: the new vessel is one full frame.
  await refreshed(page, () => typeHeight(page, '170'));
  const tall = await settledView(page);
  assert.equal(await page.evaluate(() => window.kelmoraViewer.cheapFrames), 0, 'no cheap frame drawn so far');
  assert.equal(await framesDrawn(page) - drawn, 1, 'one frame for the new vessel');
  drawn = await framesDrawn(page);
  await animationFrames(page, 60);
  assert.equal(await framesDrawn(page), drawn, 'none after it');
  // Every full frame slow: the new vessel is shown by a cheap frame, then the full picture follows
  // (nothing is being dragged) and nothing after it.
  await page.evaluate(() => { window.kelmoraViewer.budgetMs = -1; });
  const full = await page.evaluate(() => window.kelmoraViewer.canvas.width);
  for (const height of ['160', '170']) {
    const cheap = await page.evaluate(() => window.kelmoraViewer.cheapFrames);
    await refreshed(page, () => typeHeight(page, height));
    await page.waitForFunction((n) => window.kelmoraViewer.cheapFrames > n, cheap);
    const during = await page.evaluate(() => ({ canvas: window.kelmoraViewer.canvas.width, target: window.kelmoraViewer.cheap.target.width }));
    assert.ok(during.target < full, `the cheap frame has fewer pixels: ${during.target} of ${full}`);
    assert.equal(during.canvas, full, 'the canvas keeps its resolution');
    await settledView(page);
    assert.equal(await framesDrawn(page) - drawn, 2, `a cheap and a full frame for the vessel ${height} mm tall`);
    assert.equal(await page.evaluate(() => window.kelmoraViewer.cheapFrames) - cheap, 1);
    drawn = await framesDrawn(page);
    await animationFrames(page, 60);
    assert.equal(await framesDrawn(page), drawn, 'none after them');
  }
  // The same vessel at rest as when it was drawn in full at once, and as drawn afresh.
  const rest = await page.locator('#viewport').screenshot();
  assert.ok(rest.equals(tall), 'the picture at rest after a cheap frame equals the one drawn without it');
  await page.evaluate(() => { window.kelmoraViewer.budgetMs = 50; });
  assert.ok((await fullDraw(page)).equals(rest), 'the picture at rest equals a full frame');
  assert.deepEqual(errors, []);
});

test('while the view is dragged slow frames are drawn cheaply, and the picture at rest is the full one', async () => {
  const { page, errors } = session;
  await settledView(page);
  const full = await page.evaluate(() => window.kelmoraViewer.canvas.width);
  // Every frame counts as slow, whatever this machine's speed.
  await page.evaluate(() => { window.kelmoraViewer.budgetMs = -1; });
  const box = await page.locator('#viewport canvas').boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  const cheap = await page.evaluate(() => window.kelmoraViewer.cheapFrames);
  const meshes = await lastMesh(page);
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await page.mouse.move(cx + 40, cy + 10, { steps: 4 });
  await page.waitForFunction((n) => window.kelmoraViewer.cheapFrames > n, cheap);
  // A new vessel arrives mid-drag: its shadows may wait for the rest.
  await typeHeight(page, '190');
  for (let x = 40; await lastMesh(page) === meshes; x = x >= 200 ? 40 : x + 8) await page.mouse.move(cx + x, cy + 10);
  await page.mouse.move(cx + 60, cy + 20, { steps: 2 });
  const during = await page.evaluate(() => ({ cheap: window.kelmoraViewer.cheapFrame, width: window.kelmoraViewer.cheap.target.width }));
  await page.mouse.up();
  await atRest(page);
  const rest = await page.locator('#viewport').screenshot();
  assert.equal(await page.evaluate(() => window.kelmoraViewer.canvas.width), full, 'the picture at rest has the full resolution');
  if (during.cheap) assert.ok(during.width < full, `a cheap frame has fewer pixels: ${during.width} of ${full}`);
  await page.evaluate(() => { window.kelmoraViewer.budgetMs = 50; });
  assert.ok((await fullDraw(page)).equals(rest), 'the picture at rest equals a full frame');
  assert.deepEqual(errors, []);
});
