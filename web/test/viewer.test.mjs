// The 3D viewer in chromium (WebGL through SwiftShader), driven through the program's own calls.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startViewer, openViewer, command, pixels, screenshot, settle, middleHandleOnScreen, drawnDigest } from '../testing/viewer.mjs';

let app;
let browser;
let session;

before(async () => {
  ({ app, browser } = await startViewer());
  session = await openViewer(app, browser, { width: 400, height: 300 });
});

after(async () => {
  if (session) await session.close();
  if (browser) await browser.close();
  if (app) await app.stop();
});

const near = (a, b, tol) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= tol);
const same = (a, b) => Buffer.compare(a, b) === 0;

test('the page registers exactly the viewer functions of the program table', async () => {
  const { page } = session;
  const table = (await command(page, 'functions')).split(',').filter(Boolean);
  const registered = await page.evaluate(() => window.kelmora.functions());
  const viewerTable = table.filter((n) => n.startsWith('viewer.')).sort();
  const viewerPage = registered.filter((n) => n.startsWith('viewer.')).sort();
  assert.deepEqual(viewerPage, viewerTable);
  for (const name of registered.filter((n) => n.startsWith('page.'))) assert.ok(table.includes(name), `${name} is not in the program table`);
  assert.equal(table.length, 69);
});

test('the default vessel is drawn in its surface colour over the background', async () => {
  const { page, errors } = session;
  assert.match(await command(page, 'colour #30c050'), /colour/);
  const [mid, topLeft, bottomRight] = await pixels(page, [[0.5, 0.55], [0.01, 0.01], [0.99, 0.99]]);
  assert.ok(mid[1] > mid[0] + 30 && mid[1] > mid[2] + 20, `the middle shows the green surface: ${mid}`);
  assert.ok(near(topLeft, [0xdf, 0xe7, 0xef], 12), `top-left is the sky of the gradient: ${topLeft}`);
  assert.ok(near(bottomRight, [0x3a, 0x35, 0x30], 20), `bottom-right is the ground of the gradient: ${bottomRight}`);
  assert.match(await command(page, 'colour red'), /not a colour/);
  assert.deepEqual(errors, []);
});

test('every view and display mode changes the picture, and the camera reset goes back', async () => {
  const { page } = session;
  await command(page, 'camera');
  const start = await screenshot(page);
  let previous = start;
  for (const view of ['front', 'back', 'left', 'right', 'top', 'bottom', 'front-left', 'three-quarter', 'back-right', 'below']) {
    assert.equal(await command(page, `view ${view}`), `view ${view}`);
    const now = await screenshot(page);
    assert.ok(!same(now, previous), `view ${view} changed nothing`);
    previous = now;
  }
  await command(page, 'camera');
  previous = await screenshot(page);
  assert.ok(same(previous, start), 'the reset camera is the start camera');
  for (const mode of ['wireframe', 'xray', 'solid']) {
    assert.equal(await command(page, `mode ${mode}`), `mode ${mode}`);
    const now = await screenshot(page);
    assert.ok(!same(now, previous), `mode ${mode} changed nothing`);
    previous = now;
  }
  assert.ok(same(previous, start), 'back in the solid mode the picture is the first one');
});

test('orbit, pan and zoom with the mouse', async () => {
  const { page } = session;
  await command(page, 'camera');
  const box = await page.locator('#viewport canvas').boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  let before = await screenshot(page);
  const gestures = [
    ['orbit', async () => { await page.mouse.move(cx, cy); await page.mouse.down(); await page.mouse.move(cx + 120, cy + 30, { steps: 6 }); await page.mouse.up(); }],
    ['pan', async () => { await page.mouse.move(cx, cy); await page.mouse.down({ button: 'right' }); await page.mouse.move(cx + 60, cy - 40, { steps: 6 }); await page.mouse.up({ button: 'right' }); }],
    ['zoom', async () => { await page.mouse.move(cx, cy); await page.mouse.wheel(0, -400); }],
  ];
  for (const [name, gesture] of gestures) {
    await gesture();
    await settle(page);
    const now = await screenshot(page);
    assert.ok(!same(now, before), `${name} changed nothing`);
    before = now;
  }
  await command(page, 'camera');
});

test('a thumbnail is a 256 by 256 PNG in plain Base64', async () => {
  const { page } = session;
  assert.match(await command(page, 'thumbnail'), /^png 256x256 \d+ bytes$/);
});

test('the rendering settings apply, and a bad value is refused with the reported error', async () => {
  const { page } = session;
  assert.equal(await command(page, 'rendering-set BackgroundColor=#ff0000'), 'applied');
  assert.equal(await command(page, 'rendering-set BackgroundMode=solid'), 'applied');
  let [corner] = await pixels(page, [[0.01, 0.01]]);
  assert.ok(near(corner, [255, 0, 0], 4), `solid red background: ${corner}`);
  const refusals = [
    ['ToneMapping=Fancy', /toneMapping 'Fancy' is not one of None, Linear, Reinhard, Cineon, ACESFilmic/],
    ['MaterialSide=both', /materialSide 'both'/],
    ['ShadowType=VSM', /shadowType 'VSM'/],
    ['BackgroundColor=red', /backgroundColor: 'red' is not a colour/],
  ];
  for (const [setting, reason] of refusals) {
    const out = await command(page, `rendering-set ${setting}`);
    assert.match(out, /^Could not apply the rendering settings: /);
    assert.match(out, reason);
  }
  [corner] = await pixels(page, [[0.01, 0.01]]);
  assert.ok(near(corner, [255, 0, 0], 4), 'a refused payload changes nothing');
  assert.match(await command(page, 'rendering-default'), /reset to the defaults/);
  [corner] = await pixels(page, [[0.01, 0.01]]);
  assert.ok(near(corner, [0xdf, 0xe7, 0xef], 12), `the default gradient is back: ${corner}`);
});

test('the grid and the build plate toggle, rectangular and round', async () => {
  const { page } = session;
  let before = await screenshot(page);
  const steps = [['grid', 'grid off'], ['grid', 'grid on'], ['plate round', 'plate round'], ['plate hidden', 'plate hidden'], ['plate rect', 'plate rect']];
  for (const [cmd, out] of steps) {
    assert.equal(await command(page, cmd), out);
    const now = await screenshot(page);
    assert.ok(!same(now, before), `${cmd} changed nothing`);
    before = now;
  }
  assert.equal(await page.evaluate(() => window.kelmoraViewer.floor.plateShape), 'rect');
});

test('the dimension overlay shows the height, in either unit, with the anatomy markers', async () => {
  const { page } = session;
  assert.equal(await command(page, 'dims'), 'dims on');
  const text = (sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));
  assert.deepEqual(await text('.kel-dim-label[data-dim="height"]'), ['H 100 mm']);
  // The default vase is widest at 0.72 of its Diameter field: the label gives the vessel as meshed.
  assert.deepEqual(await text('.kel-dim-label[data-dim="width"]'), ['Ø 108.1 mm']);
  await command(page, 'unit in');
  assert.deepEqual(await text('.kel-dim-label[data-dim="height"]'), ['H 3.94 in']);
  await command(page, 'anatomy');
  assert.equal((await text('.kel-anatomy')).length, 5);
  await command(page, 'unit mm');
  await command(page, 'anatomy');
  assert.equal((await text('.kel-anatomy')).length, 0);
  assert.equal(await command(page, 'dims'), 'dims off');
  assert.equal((await text('.kel-dim-label')).length, 0);
});

test('a mesh with the same index count keeps the triangles held, and meshes of other sizes replace them', async () => {
  const { page } = session;
  for (const q of [1, 2, 2]) assert.match(await command(page, `mesh ${q}`), /^mesh \d+ vertices/);
  const [mid] = await pixels(page, [[0.5, 0.55]]);
  assert.ok(mid[1] > mid[0] + 30, `the vessel is still drawn: ${mid}`);
  const counts = await page.evaluate(() => [window.kelmoraViewer.geometry.index.count, window.kelmoraViewer.geometry.attributes.position.count]);
  assert.equal(counts[0], 467712 * 3);
  assert.equal(counts[1], 235237);
  await command(page, 'mesh 1');
});

// Positions go bit for bit as a binary frame, the triangles as runs in the call's text, and normals
// only where the material shades with them (otherwise the viewer makes the ones shadows need).
test('a large mesh arrives as a binary frame and is drawn as the program built it', async () => {
  const { page, errors } = session;
  const before = await page.evaluate(() => window.kelmora.stats.framesReceived);
  assert.match(await command(page, 'mesh 2'), /^mesh 235237 vertices/);
  const after = await page.evaluate(() => ({
    frames: window.kelmora.stats.framesReceived,
    normals: window.kelmoraViewer.geometry.attributes.normal,
    bytes: window.kelmoraMeshStats.bytes,
  }));
  assert.equal(after.frames - before, 1, 'the positions in a frame');
  assert.ok(after.normals, 'normals made in the page for the shadows');
  assert.ok(after.bytes < 235237 * 12 + 40000, `the positions and little else: ${after.bytes} bytes`);
  const sent = (await command(page, 'digest')).split(' ');
  const drawn = (await drawnDigest(page)).split(' ');
  assert.deepEqual(drawn.slice(0, 5), sent.slice(0, 5), 'the same positions and triangles');
  const [mid] = await pixels(page, [[0.5, 0.55]]);
  assert.ok(mid[1] > mid[0] + 30, `the vessel is drawn: ${mid}`);
  // Smooth shading brings the program's normals.
  assert.equal(await command(page, 'rendering-json {"FlatShading": false}'), 'Rendering settings applied from the text box.');
  assert.deepEqual(await drawnDigest(page), await command(page, 'digest'));
  await command(page, 'rendering-default');
  await command(page, 'mesh 1');
  const flat = await page.evaluate(() => window.kelmoraViewer.geometry.attributes.normal);
  assert.ok(flat, 'flat shading again: normals made in the page');
  assert.deepEqual((await drawnDigest(page)).split(' ').slice(0, 5), (await command(page, 'digest')).split(' ').slice(0, 5));
  assert.deepEqual(errors, []);
});

test('rotation, visibility, gravity view, reference mesh and layer outline change what is drawn', async () => {
  const { page } = session;
  const steps = [
    ['rotate x 90', 'rotated'], ['rotation-reset', 'rotation reset'], ['model hidden', 'model hidden'], ['model shown', 'model shown'],
    ['gravity', 'gravity on'], ['restore', 'model view'], ['reference', 'reference'], ['reference-clear', 'reference cleared'],
    ['layer', 'layer'], ['layer-clear', 'layer cleared'],
  ];
  let before = await screenshot(page);
  for (const [cmd, out] of steps) {
    assert.equal(await command(page, cmd), out);
    const now = await screenshot(page);
    assert.ok(!same(now, before), `${cmd} changed nothing`);
    before = now;
    if (cmd === 'gravity') {
      assert.equal(await page.evaluate(() => window.kelmoraViewer.mesh.visible), false, 'the model is hidden in the gravity view');
      assert.ok(await page.evaluate(() => window.kelmoraViewer.path.group.children.length) > 0, 'the path is drawn');
    }
  }
  assert.equal(await page.evaluate(() => window.kelmoraViewer.path.group.children.length), 0);
});

test('dragging a profile handle reports through the callbacks and ends with a new mesh', async () => {
  const { page } = session;
  await command(page, 'view front');
  assert.match(await command(page, 'ring'), /^handles \d+/);
  const at = await middleHandleOnScreen(page);
  const seq = await page.$eval('#viewer-out', (el) => Number(el.dataset.seq));
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x + 40, at.y - 10, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction((s) => Number(document.querySelector('#viewer-out').dataset.seq) > s, seq);
  assert.match(await page.$eval('#viewer-out', (el) => el.textContent), /^drag [1-9]\d* mesh/);
  assert.equal(await command(page, 'ring-hide'), 'handles hidden');
  await command(page, 'camera');
});

test('the pottery batch call refuses a batch that is not made of whole marks', async () => {
  const { page } = session;
  assert.match(await command(page, 'pottery'), /^pottery error: viewer\.evaluatePotteryPoints: the batch must hold 9 numbers per mark/);
  assert.deepEqual(session.errors, []);
});
