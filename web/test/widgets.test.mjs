// The range stepper, the typed drop-down and the dialogs in chromium, with real keys and clicks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startWidgetHost, launchBrowser } from '../testing/harness.mjs';

let app;
let browser;

before(async () => {
  app = await startWidgetHost();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (app) assert.equal(await app.stop(), 0);
});

async function openPage() {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('#gallery');
  return { page, close: () => context.close() };
}

const text = (page, sel) => page.locator(sel).textContent();
async function waitText(page, sel, want) {
  await page.waitForFunction(([s, w]) => document.querySelector(s)?.textContent === w, [sel, want]);
}

test('the stepper edits by buttons, typing, arrow keys and the wheel, and puts back a bad number', async () => {
  const { page, close } = await openPage();
  try {
    await page.getByRole('button', { name: 'Wall thickness: increase by 0.5' }).click();
    await waitText(page, '#g-value', '2.5');
    await page.getByRole('button', { name: 'Wall thickness: decrease by 0.5' }).click();
    await waitText(page, '#g-value', '2');

    const field = page.getByRole('textbox', { name: 'Wall thickness: value' });
    await field.fill('7.25');
    await field.press('Enter');
    await waitText(page, '#g-value', '7.25');
    // Past the limit: kept inside it.
    await field.fill('99');
    await field.press('Tab');
    await waitText(page, '#g-value', '10');
    await page.waitForFunction(() => document.querySelector('#g-stepper-number').value === '10');
    // Not a number: ignored, and the field shows the stored value again.
    await field.fill('abc');
    await field.press('Tab');
    await page.waitForFunction(() => document.querySelector('#g-stepper-number').value === '10');
    assert.equal(await text(page, '#g-value'), '10');

    const slider = page.getByRole('slider', { name: 'Wall thickness' });
    await slider.focus();
    await page.keyboard.press('ArrowLeft');
    await waitText(page, '#g-value', '9.5');
    await page.keyboard.press('Home');
    await waitText(page, '#g-value', '0');

    await slider.hover();
    await page.mouse.wheel(0, -100);
    await waitText(page, '#g-value', '0.5');
    await page.mouse.wheel(0, 100);
    await waitText(page, '#g-value', '0');
    assert.ok(Number(await text(page, '#g-after')) >= 8, 'every change raised the after-change callback');
  } finally {
    await close();
  }
});

test('the drop-down opens, skips its heading and picks by mouse and keyboard', async () => {
  const { page, close } = await openPage();
  try {
    const trigger = page.getByRole('button', { name: 'Surface effect' });
    await trigger.click();
    await page.getByRole('listbox').waitFor();
    await page.getByRole('option', { name: 'Strips' }).click();
    await waitText(page, '#g-effect-value', 'Strip');
    assert.equal(await page.getByRole('listbox').count(), 0);
    // Arrow down steps over the heading row to the first tessellation.
    await trigger.focus();
    await page.keyboard.press('ArrowDown');
    await waitText(page, '#g-effect-value', 'Voronoi');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await waitText(page, '#g-effect-value', 'HexLattice');
    // A click outside the list closes it without choosing.
    await trigger.click();
    await page.getByRole('listbox').waitFor();
    await page.mouse.click(400, 500);
    await page.waitForFunction(() => !document.querySelector('[role=listbox]'));
    assert.equal(await text(page, '#g-effect-value'), 'HexLattice');
  } finally {
    await close();
  }
});

test('dialogs open with the focus inside and answer by keyboard and by button', async () => {
  const { page, close } = await openPage();
  try {
    // Prompt: the field has the focus; typing and Enter answer with the text.
    await page.click('#ask-prompt');
    const field = page.getByRole('textbox', { name: 'Name of the design' });
    await field.waitFor();
    await page.waitForFunction(() => document.activeElement?.id === 'prompt-input');
    await page.keyboard.press('End');
    await page.keyboard.type(' tall');
    await page.keyboard.press('Enter');
    await waitText(page, '#g-answer', 'text:Vase tall');
    assert.equal(await page.getByRole('dialog').count(), 0);

    // Escape cancels the prompt.
    await page.click('#ask-prompt');
    await field.waitFor();
    await page.keyboard.press('Escape');
    await waitText(page, '#g-answer', 'null');

    // Confirm: the primary button has the focus, so Enter accepts; Escape refuses.
    await page.click('#ask-confirm');
    await page.getByRole('dialog', { name: 'Remove entry' }).waitFor();
    await page.waitForFunction(() => document.activeElement?.id === 'confirm-ok');
    await page.keyboard.press('Enter');
    await waitText(page, '#g-answer', 'true');
    await page.click('#ask-confirm');
    await page.getByRole('dialog').waitFor();
    await page.keyboard.press('Escape');
    await waitText(page, '#g-answer', 'false');

    // Three-way: by its buttons; a click inside the box answers nothing, the backdrop cancels.
    await page.click('#ask-tri');
    const dialog = page.getByRole('dialog', { name: 'Unsaved changes' });
    await dialog.waitFor();
    await dialog.getByText('Save "Vase" before closing?').click();
    assert.equal(await dialog.count(), 1);
    await dialog.getByRole('button', { name: 'Discard' }).click();
    await waitText(page, '#g-answer', '2');
    await page.click('#ask-tri');
    await dialog.waitFor();
    await page.mouse.click(5, 5);
    await waitText(page, '#g-answer', '0');
    await page.click('#ask-tri');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await waitText(page, '#g-answer', '1');
  } finally {
    await close();
  }
});
