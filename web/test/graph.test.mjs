// The texture graph editor in the real window: nodes added, dragged and wired with the mouse, a
// parameter changed, each change showing on the vessel. (The divider: graph-divider.test.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openGraphEditor, surfaceChanges as changes } from '../testing/graph.mjs';

let win;
let page;

before(async () => {
  win = await openGraphEditor();
  ({ page } = win);
});

after(async () => {
  if (win) await win.close();
});

const surfaceChanges = (action, what) => changes(page, action, what);

const nodeIds = () => page.$$eval('[data-testid="graph-node"]', (els) => els.map((e) => e.getAttribute('data-node-id')));
const node = (id) => page.locator(`[data-testid="graph-node"][data-node-id="${id}"]`);
const nodeCount = (n) => page.waitForFunction((k) => document.getElementById('graph-node-count')?.textContent === String(k), n);

test('the editor opens beside the vessel on the preset graph; clearing and adding a node change the vessel', async () => {
  // A preset graph from the texture tab, then its edit button opened the editor beside the vessel.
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
