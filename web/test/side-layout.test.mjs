// The side panel's layout in the real page: every tab is cards of label/field rows. In each tab no
// label's box overlaps its field's, each hint sits under its own field, and the fields of a card
// share one width. With KELMORA_DOCS set, a picture of each tab goes to docs/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openWindow } from '../testing/window.mjs';

const docs = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs');

// What the rows of the open tab look like: per row its label, field and hint boxes, per card the
// widths of its fields (the wide rows, a stepper or slider across the card, apart).
const rows = (page) => page.evaluate(() => {
  const box = (el) => { const r = el.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width }; };
  const body = document.querySelector('[role=tabpanel]');
  const out = [];
  for (const row of body.querySelectorAll('.panel-field')) {
    if (row.offsetParent === null) continue;
    const label = row.querySelector(':scope > .panel-label');
    const field = row.querySelector(':scope > input, :scope > .panel-control, .custom-dropdown, .range-stepper, :scope > kel-c > .custom-dropdown, :scope > input[type=range]');
    const hint = row.querySelector(':scope > .panel-note');
    out.push({
      text: label?.textContent.trim(), card: row.closest('.panel-card')?.id, wide: row.classList.contains('panel-wide'),
      label: label && box(label), field: field && box(field), hint: hint && box(hint), hintId: hint?.id,
    });
  }
  return { out, cards: body.querySelectorAll('.panel-card').length, stray: body.querySelectorAll(':scope > :not(.panel-card):not(kel-c) input').length };
});

const overlaps = (a, b) => a.l < b.r - 0.5 && b.l < a.r - 0.5 && a.t < b.b - 0.5 && b.t < a.b - 0.5;

function checkTab(name, { out, cards }) {
  assert.ok(cards > 0, `${name}: the tab is made of cards`);
  assert.ok(out.length > 0, `${name}: the cards hold rows`);
  const widths = new Map();
  for (const row of out) {
    const what = `${name} / ${row.card} / ${row.text}`;
    assert.ok(row.label && row.field, `${what}: a label and a field`);
    assert.ok(!overlaps(row.label, row.field), `${what}: the label ${JSON.stringify(row.label)} runs into its field ${JSON.stringify(row.field)}`);
    if (!row.wide) {
      assert.ok(row.label.r <= row.field.l + 0.5, `${what}: the label stands before its field`);
      if (!widths.has(row.card)) widths.set(row.card, []);
      widths.get(row.card).push([row.text, Math.round(row.field.w)]);
    }
    if (row.hint) {
      // Under its own field, in the field's column, before anything else.
      assert.ok(row.hint.t >= row.field.b - 0.5 && row.hint.t - row.field.b < 12, `${what}: the hint sits under its field`);
      assert.ok(Math.abs(row.hint.l - row.field.l) < 1, `${what}: the hint starts where its field starts`);
    }
  }
  for (const [card, list] of widths) {
    const first = list[0][1];
    for (const [text, w] of list) assert.ok(Math.abs(w - first) <= 1, `${name} / ${card}: ${text} is ${w} px wide, ${list[0][0]} ${first} px`);
  }
}

test('every side tab lays out its fields in cards of label/field rows', async () => {
  const { page, errors, close } = await openWindow({
    size: { width: 1400, height: 1000 }, settings: { ExperimentalPrinterSimulation: true },
  });
  try {
    const shots = process.env.KELMORA_DOCS ? (mkdirSync(docs, { recursive: true }), true) : false;
    const look = async (name, prepare) => {
      if (prepare) await prepare();
      const layout = await rows(page);
      checkTab(name, layout);
      if (shots) {
        // The whole tab: the window as tall as the panel's content, for the picture only.
        const tall = await page.evaluate(() => document.querySelector('.side-panel').scrollHeight);
        await page.setViewportSize({ width: 1400, height: Math.max(1000, tall + 120) });
        await page.locator('.side-panel').screenshot({ path: join(docs, `panel-${name}.png`) });
        await page.setViewportSize({ width: 1400, height: 1000 });
      }
      return layout;
    };

    const shape = await look('shape');
    // The height's hint "max … mm" is the height's, above the diameter's row.
    const height = shape.out.find((r) => r.text === 'Height (mm)');
    const diameter = shape.out.find((r) => r.text === 'Diameter (mm)');
    assert.equal(height.hintId, 'shape-height-limit');
    assert.ok(height.hint.b <= diameter.field.t, 'the height hint ends before the diameter row');

    await look('texture-2d', async () => {
      await page.click('#side-tab-texture');
      await page.click('#texture-dimension');
      await page.getByRole('option', { name: 'Two-dimensional', exact: true }).click();
      await page.click('#tex2d-4');
      await page.waitForSelector('#texture-card-2d');
    });
    await look('texture-1d', async () => {
      await page.click('#texture-dimension');
      await page.getByRole('option', { name: 'One-dimensional', exact: true }).click();
      await page.click('#tex1d-1');
      await page.waitForSelector('#texture-card-1d');
    });
    for (const effect of ['Cell relief', 'Strips', 'Facets']) {
      await look(`effect-${effect.toLowerCase().replace(' ', '-')}`, async () => {
        await page.click('#side-tab-effect');
        await page.click('#effect-type');
        await page.getByRole('option', { name: effect, exact: true }).click();
        await page.waitForFunction((e) => document.querySelector('#effect-type').textContent.includes(e), effect);
      });
    }
    await look('print', async () => {
      await page.click('#side-tab-print-simulation');
      await page.waitForSelector('#print-tab');
    });
    await look('shape-loft', async () => {
      await page.click('#side-tab-shape');
      await page.click('#shape-mode');
      await page.getByRole('option', { name: 'Loft', exact: true }).click();
      await page.waitForSelector('#layer-list');
    });
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('a typed number past its limit is kept at it and the status bar says to what and why', async () => {
  const { page, errors, close } = await openWindow({
    size: { width: 1400, height: 1000 }, settings: { ExperimentalPrinterSimulation: true },
  });
  try {
    const typed = async (selector, text, said, kept) => {
      await page.fill(selector, text);
      await page.press(selector, 'Tab');
      await page.waitForFunction((s) => document.querySelector('#status-bar').textContent.includes(s), said);
      await page.waitForFunction(([sel, v]) => Number(document.querySelector(sel).value) === v, [selector, kept]);
    };
    await typed('#wall-thickness', '25', 'Wall thickness kept at 20 mm: the largest is 20 mm', 20);
    await typed('#shape-height', '-5', 'Height kept at 10 mm: the smallest size is 10 mm', 10);

    await page.click('#side-tab-texture');
    await page.click('#texture-dimension');
    await page.getByRole('option', { name: 'Two-dimensional', exact: true }).click();
    await page.click('#tex2d-4');
    await typed('#tex2d-row-size', '99', 'Row size kept at 10: the largest is 10', 10);
    await typed('#tex2d-amplitude-number', '0', 'Amplitude kept at 0.1 mm: the smallest is 0.1 mm', 0.1);

    await page.click('#side-tab-effect');
    await page.click('#effect-type');
    await page.getByRole('option', { name: 'Strips', exact: true }).click();
    await typed('#effect-strip-width', '0.01', 'Strip width kept at 0.5 mm: the smallest is 0.5 mm', 0.5);
    await typed('#effect-strip-depth-number', '40', 'Depth kept at 10 mm: the largest is 10 mm', 10);

    await page.click('#side-tab-print-simulation');
    await typed('#sim-layer-height', '50', 'Layer height kept at 10 mm: the largest is 10 mm', 10);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
