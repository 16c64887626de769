// The shape editors in the real page, with real pointer and key events, mounted on their own by
// the editor test host; the host's report shows what the editors changed in the design.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorHost, launchBrowser } from '../testing/harness.mjs';

let app;
let browser;

before(async () => {
  app = await startEditorHost();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (app) await app.stop();
});

async function openPage() {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('[data-testid=profile-canvas]');
  // Registration with the page follows the first render.
  await page.waitForFunction(() => document.querySelectorAll('[data-testid=cross-canvas]').length === 1);
  return { page, close: () => context.close() };
}

const report = (page) => page.textContent('#report');
const line = async (page, prefix) => (await report(page)).split('\n').find((l) => l.startsWith(prefix));
// Waits until the report's line of that prefix satisfies predicate(line).
async function waitLine(page, prefix, predicate, timeout = 60000) {
  const end = Date.now() + timeout;
  let l;
  for (;;) {
    l = await line(page, prefix);
    if (l && predicate(l)) return l;
    if (Date.now() > end) throw new Error(`report line ${prefix} stayed ${l}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
// The editors' change counts in the report: { profile, cross, primitive }.
async function counts(page) {
  const l = await line(page, 'changes:');
  const m = l.match(/profile (\d+) cross (\d+) primitive (\d+)/);
  return { profile: Number(m[1]), cross: Number(m[2]), primitive: Number(m[3]) };
}
async function waitCount(page, editor, value) {
  await waitLine(page, 'changes:', (l) => Number(l.match(new RegExp(`${editor} (\\d+)`))[1]) >= value);
  assert.equal((await counts(page))[editor], value, `${editor} told its parent once per edit`);
}
const drawnCount = (l) => (l.split('|')[0].match(/ -?[0-9.]+,-?[0-9.]+/g) || []).length;

// The element's box once the layout has settled (two reads a frame apart agree): a box read while
// the page is still laying out gives drags in the wrong units.
async function settledBox(page, selector) {
  let last = await page.locator(selector).boundingBox();
  for (let i = 0; i < 50; i++) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const box = await page.locator(selector).boundingBox();
    if (box && last && box.x === last.x && box.y === last.y && box.width === last.width && box.height === last.height) return box;
    last = box;
  }
  return last;
}

async function centre(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function drag(page, selector, dx, dy) {
  const from = await centre(page, selector);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 6 });
  await page.mouse.up();
}

test('dragging a profile point changes the profile, and the undo keys take it back and forth', async () => {
  const { page, close } = await openPage();
  try {
    const start = await line(page, 'profile:');
    const before = (await counts(page)).profile;
    await drag(page, '[data-testid=profile-handle-2]', 30, -40);
    await waitCount(page, 'profile', before + 1);
    const moved = await line(page, 'profile:');
    assert.notEqual(moved, start);
    const [, , third] = moved.replace('profile: ', '').split(' ');
    const [x, y] = third.split(',').map(Number);
    assert.ok(x > 0.8 && y > 0.6, `point 3 moved right and up: ${third}`);
    // The keys go to the editor holding the focus; in a text field they stay the field's.
    await page.focus('[data-testid=profile-handle-0]');
    await page.keyboard.press('Control+z');
    await waitLine(page, 'profile:', (l) => l === start);
    await page.keyboard.press('Control+Shift+z');
    await waitLine(page, 'profile:', (l) => l === moved);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+y');
    await waitCount(page, 'profile', before + 5);
    assert.equal(await line(page, 'profile:'), moved);
    // A drop-down takes no typing: the keys are the editor's there too.
    await page.focus('[data-testid=profile-interp]');
    await page.keyboard.press('Control+z');
    await waitLine(page, 'profile:', (l) => l === start);
    await page.keyboard.press('Control+y');
    await waitLine(page, 'profile:', (l) => l === moved);
    // A typed value that does not parse is put back, not taken as 0.
    await page.fill('[data-testid=profile-y]', '');
    await page.press('[data-testid=profile-y]', 'Tab');
    await page.waitForFunction(() => document.querySelector('[data-testid=profile-y]').value !== '');
    assert.equal(await line(page, 'profile:'), moved);
  } finally {
    await close();
  }
});

test('a press on the cross-section canvas draws a point in each symmetry mode', async () => {
  const { page, close } = await openPage();
  try {
    const canvas = await settledBox(page, '[data-testid=cross-canvas]');
    const expected = { 0: 2, 1: 4, 2: 4, 3: 1 };  // outline points per drawn point
    const at = { 0: [0.5, 0.5], 1: [0.3, 0.7], 2: [0.6, 0.2], 3: [-0.4, -0.3] };
    let drawn = drawnCount(await line(page, 'layer1:'));
    assert.equal(drawn, 0);
    for (const mode of [0, 1, 2, 3]) {
      await page.click(`[data-testid=cross-mode-${mode}]`);
      await waitLine(page, 'layer1:', (l) => l.startsWith(`layer1: mode ${mode} `));
      const [px, pz] = at[mode];
      await page.mouse.click(canvas.x + canvas.width * (px + 1) / 2, canvas.y + canvas.height * (1 - pz) / 2);
      drawn++;
      await waitLine(page, 'layer1:', (l) => drawnCount(l) === drawn);
      const points = (await line(page, 'layer1:')).split('|')[0].match(/ -?[0-9.]+,-?[0-9.]+/g);
      const [x, z] = points[drawn - 1].trim().split(',').map(Number);
      assert.ok(Math.abs(x - px) < 0.02 && Math.abs(z - pz) < 0.02, `drawn at ${x}, ${z}`);
      const previews = await page.locator('[data-testid=cross-preview]').count();
      assert.equal(previews, drawn * (expected[mode] - 1), `mode ${mode} shows its copies`);
    }
    // Undo by keyboard in the cross-section editor.
    await page.focus('[data-testid=cross-handle-0]');
    await page.keyboard.press('Control+z');
    await waitLine(page, 'layer1:', (l) => drawnCount(l) === 3);
    await page.keyboard.press('Control+Shift+z');
    await waitLine(page, 'layer1:', (l) => drawnCount(l) === 4);
  } finally {
    await close();
  }
});

test('a primitive moves by its body and resizes by a corner', async () => {
  const { page, close } = await openPage();
  try {
    const canvas = await settledBox(page, '[data-testid=primitive-canvas]');
    const unit = canvas.width / 2;  // pixels per layer unit
    const before = (await counts(page)).primitive;
    await drag(page, '[data-testid=primitive-item-0]', unit * 0.4, -unit * 0.2);
    await waitCount(page, 'primitive', before + 1);
    let prim = (await line(page, 'layer1:')).split('primitives ')[1].split(',').map(Number);
    assert.ok(Math.abs(prim[0] - 0.4) < 0.03 && Math.abs(prim[1] - 0.2) < 0.03, `moved to ${prim}`);
    await page.waitForSelector('[data-testid=primitive-corner-0]');
    await drag(page, '[data-testid=primitive-corner-0]', unit * 0.2, -unit * 0.1);
    await waitCount(page, 'primitive', before + 2);
    prim = (await line(page, 'layer1:')).split('primitives ')[1].split(',').map(Number);
    assert.ok(Math.abs(prim[2] - 0.5) < 0.03 && Math.abs(prim[3] - 0.3) < 0.03, `resized to ${prim}`);
    assert.equal(await page.evaluate(() => document.body.dataset.interaction), 'idle');
  } finally {
    await close();
  }
});
