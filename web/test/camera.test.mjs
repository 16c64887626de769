// The 3D view keeps the vessel in the picture: the camera frames it again when the vessel grows out
// of the view or the viewport changes shape (the graph editor docked beside it and closed by
// Apply), leaves it for small edits, and keeps a camera the user moved.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, refreshed } from '../testing/window.mjs';
import { projectedBox } from '../testing/viewer.mjs';
import { pick2DTexture } from '../testing/texture.mjs';

let session;

before(async () => {
  session = await openWindow({ size: { width: 1280, height: 820 } });
});

after(async () => {
  if (session) await session.close();
});

const camera = (page) => page.evaluate(() => window.kelmoraViewer.camera.position.toArray().map((x) => x.toFixed(3)).join(','));

// Types into a field of the shape tab and leaves it, as a user does; resolves once the new vessel has arrived.
async function type(page, selector, text, options) {
  await refreshed(page, async () => {
    await page.fill(selector, text);
    await page.press(selector, 'Tab');
  }, options);
}

function framed(box, what) {
  assert.ok(box.inside, `${what}: the whole vessel is in the picture ${JSON.stringify(box)}`);
  assert.ok(box.bottom - box.top > 0.6 || box.right - box.left > 0.6, `${what}: and fills it ${JSON.stringify(box)}`);
}

test('a vessel grown out of the view is framed again; a small edit leaves the camera', async () => {
  const { page, errors } = session;
  framed(await projectedBox(page), 'at the start');
  const start = await camera(page);
  await type(page, '#shape-height', '205');
  assert.equal(await camera(page), start, 'a small edit moves no camera');
  await type(page, '#shape-height', '400');
  framed(await projectedBox(page), 'at 400 mm');
  await type(page, '#shape-height', '200');
  framed(await projectedBox(page), 'shrunk back to 200 mm');
  const before = await camera(page);
  await type(page, '#shape-scale-uniform', '1.2', { draft: true });
  assert.notEqual(await camera(page), before);
  framed(await projectedBox(page), 'scaled by 1.2');
  await type(page, '#shape-scale-uniform', '1', { draft: true });
  assert.deepEqual(errors, []);
});

test('a camera the user zoomed stays where they put it until the camera is reset', async () => {
  const { page, errors } = session;
  const box = await page.locator('#viewport canvas').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -400);
  await page.waitForFunction(() => window.kelmoraViewer.userCamera);
  const zoomed = await camera(page);
  await type(page, '#shape-height', '400');
  assert.equal(await camera(page), zoomed, 'the user\'s camera is kept');
  assert.equal((await projectedBox(page)).inside, false, 'so the grown vessel is not all in view');
  await page.click('#vp-reset-camera');
  await page.waitForFunction(() => !window.kelmoraViewer.userCamera);
  framed(await projectedBox(page), 'after the camera reset');
  await type(page, '#shape-height', '200');
  assert.deepEqual(errors, []);
});

test('the vessel is framed in the narrow view beside the graph editor, and in the whole view after Apply', async () => {
  const { page, errors } = session;
  await pick2DTexture(page, 30);
  await page.click('#texture-graph-open');
  await page.waitForSelector('#window-root.graph-docked');
  await page.waitForFunction(() => window.kelmoraViewer.camera.aspect < 0.6);
  framed(await projectedBox(page), 'beside the editor');
  await page.click('#graph-apply');
  await page.waitForSelector('#graph-editor', { state: 'detached' });
  await page.waitForFunction(() => window.kelmoraViewer.camera.aspect > 1);
  const box = await projectedBox(page);
  framed(box, 'after Apply');
  assert.ok(box.bottom - box.top > 0.6, `as tall as the start camera frames it ${JSON.stringify(box)}`);
  assert.deepEqual(errors, []);
});
