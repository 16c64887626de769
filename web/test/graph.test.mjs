// The texture graph editor in the real window: nodes added, dragged and wired with the mouse, a
// parameter changed, each change showing on the vessel; and the divider between window and editor.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow } from '../testing/window.mjs';

let win;
let page;

before(async () => {
  win = await openWindow({ width: 1600, height: 1000 });
  ({ page } = win);
  page.setDefaultTimeout(60000);
});

after(async () => {
  if (win) await win.close();
});

const lastMesh = () => page.evaluate(() => window.kelmoraMeshStats.receivedAt);

// Runs the action, waits for the mesh it causes and for the view to settle; the view then differs.
async function surfaceChanges(action, what) {
  const before = await lastMesh();
  const shot = await page.locator('#viewport').screenshot();
  await action();
  await page.waitForFunction((t) => window.kelmoraMeshStats.receivedAt !== t, before);
  await page.waitForTimeout(700);
  const after = await page.locator('#viewport').screenshot();
  assert.ok(!shot.equals(after), `the 3D view changed: ${what}`);
}

const nodeIds = () => page.$$eval('[data-testid="graph-node"]', (els) => els.map((e) => e.getAttribute('data-node-id')));
const node = (id) => page.locator(`[data-testid="graph-node"][data-node-id="${id}"]`);
const nodeCount = (n) => page.waitForFunction((k) => document.getElementById('graph-node-count')?.textContent === String(k), n);

test('the editor opens beside the vessel on the preset graph; clearing and adding a node change the vessel', async () => {
  // A preset graph from the texture tab, then its edit button opens the editor beside the vessel.
  await page.click('#side-tab-texture');
  await page.click('#texture-dimension');
  await page.getByRole('option', { name: 'Two-dimensional', exact: true }).click();
  await page.waitForSelector('#tex2d-30');
  await page.click('#tex2d-30');
  await page.waitForSelector('#texture-graph-open:not([disabled])');
  await page.click('#texture-graph-open');
  await page.waitForSelector('#graph-editor.graph-split');
  await page.waitForSelector('#window-root.graph-docked');
  const seeded = await nodeIds();
  assert.ok(seeded.length > 0, 'it opens on the preset graph');

  await surfaceChanges(() => page.click('#graph-clear'), 'clear all');
  await nodeCount(0);
  await surfaceChanges(() => page.click('#graph-add-Sine'), 'a sine as the first (output) node');
  await nodeCount(1);
});

test('a second node dragged off the first, made the output and wired to the first', async () => {
  const [sine] = await nodeIds();
  await page.click('#graph-add-TwistWarp');
  await nodeCount(2);
  const twist = (await nodeIds()).find((id) => id !== sine);
  // Drag the new card off the first one by its header.
  const header = await node(twist).locator('[data-testid="graph-node-header"]').boundingBox();
  await page.mouse.move(header.x + 60, header.y + 12);
  await page.mouse.down();
  await page.mouse.move(header.x + 80, header.y + 100, { steps: 4 });
  await page.mouse.move(header.x + 80, header.y + 170, { steps: 4 });
  await page.mouse.up();
  await page.waitForFunction(([id, y0]) => {
    const g = document.querySelector(`[data-testid="graph-node"][data-node-id="${id}"] [data-testid="graph-node-header"]`);
    return g && g.getBoundingClientRect().y > y0 + 120;
  }, [twist, header.y]);

  // The twist becomes the output: with nothing wired into it the vessel goes plain.
  await surfaceChanges(() => page.click('#graph-set-root'), 'the twist as the output');
  await page.waitForSelector(`[data-testid="graph-node"][data-node-id="${twist}"] rect.graph-node-body.root`);

  // Wire the sine's output into the twist's input with two clicks; the wire is drawn.
  await node(sine).locator('[data-testid="graph-out"]').click();
  await page.waitForSelector('[data-testid="graph-wire-pending"]');
  await surfaceChanges(() => node(twist).locator('[data-testid="graph-in"]').click(), 'the sine wired into the output');
  await page.waitForSelector('[data-testid="graph-wire"]');
  await page.waitForSelector(`[data-testid="graph-node"][data-node-id="${twist}"] circle.graph-in.connected`);

});

test('a parameter of the selected node changes the vessel', async () => {
  // A parameter of the selected twist, by keyboard on its slider.
  await page.waitForSelector('#graph-param-degrees');
  await surfaceChanges(async () => {
    await page.focus('#graph-param-degrees');
    await page.keyboard.press('End');
  }, 'the twist\'s degrees');
  await page.waitForFunction(() => document.getElementById('graph-param-degrees-value')?.textContent === '1080');
});

test('the divider changes the share of the editor and of the window', async () => {
  const editor = page.locator('#graph-editor');
  const before = await editor.boundingBox();
  const viewportBefore = await page.locator('#viewport').boundingBox();
  const handle = await page.locator('#graph-divider').boundingBox();
  const y = handle.y + handle.height / 2;
  await page.mouse.move(handle.x + handle.width / 2, y);
  await page.mouse.down();
  await page.waitForSelector('body[data-interaction="drag"]');
  // Few moves: each new share lays out the window again, and the software-drawn vessel with it.
  await page.mouse.move(handle.x - 100, y, { steps: 2 });
  await page.mouse.move(handle.x - 240, y, { steps: 2 });
  await page.mouse.up();
  // The editor reaches 70 % of the 1600 pixels: the divider sits at 480.
  await page.waitForFunction(() => {
    const s = document.getElementById('graph-editor')?.getAttribute('style') || '';
    return /width:\s*6[89](\.\d)?%|width:\s*70(\.\d)?%/.test(s);
  });
  await page.waitForFunction(() => /--graph-width:\s*(6[89]|70)/.test(document.getElementById('window-root').getAttribute('style')));
  const after = await editor.boundingBox();
  assert.ok(after.width > before.width + 200, `editor ${before.width} -> ${after.width}`);
  const viewportAfter = await page.locator('#viewport').boundingBox();
  assert.ok(viewportAfter.width < viewportBefore.width - 200, `viewport ${viewportBefore.width} -> ${viewportAfter.width}`);

  // Apply keeps the graph and closes the editor; the window takes its whole width again.
  await page.click('#graph-apply');
  await page.waitForSelector('#graph-editor', { state: 'detached' });
  await page.waitForFunction(() => !document.getElementById('window-root').classList.contains('graph-docked'));
});
