// A field the user is typing into keeps what the user typed while late renders of earlier edits
// reach the page, and its commit sends that text; a value the program set meanwhile shows once the
// user leaves the field without committing. Real key events in chromium against the real window;
// the program's messages are held back at the connection as a loaded machine delays them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';
import { newWindowPage, acceptAgreement } from '../testing/window.mjs';
import { gateProgramMessages, until } from '../testing/gate.mjs';

const valueOf = (page, sel) => page.$eval(sel, (el) => el.value);
const batches = (page) => page.evaluate(() => window.kelmora.stats.batches);
const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

async function typeInto(page, sel, text) {
  await page.click(sel, { clickCount: 3 });
  await page.keyboard.type(text);
}

// Lets the held messages through and waits until the page has applied a render of them.
async function releaseAndApply(page, gate) {
  const before = await batches(page);
  gate.release();
  await page.waitForFunction((b) => window.kelmora.stats.batches > b, before);
}

test('late renders leave a field being typed into alone; leaving it shows what the program set', async () => {
  const browser = await launchBrowser();
  const app = await startKelmora();
  const { context, page, errors } = await newWindowPage(browser, app, { size: { width: 1280, height: 900 } });
  const close = async () => {
    await context.close();
    assert.equal(await app.stop(), 0);
    await browser.close();
  };
  try {
    const gate = await gateProgramMessages(page);
    await page.goto(app.url);
    await acceptAgreement(page);
    await page.waitForSelector('#shape-name');
    const oldName = await valueOf(page, '#shape-name');
    assert.notEqual(oldName, 'Tall jug');

    // The floor edit is committed; its renders (which show the old name) are late.
    gate.hold();
    await typeInto(page, '#wall-bottom', '4');
    await page.keyboard.press('Tab');
    await until(() => gate.held() > 0, 'the floor edit\'s render');
    // Meanwhile the user types a new name; the late renders arrive while the field has the focus.
    await typeInto(page, '#shape-name', 'Tall');
    await releaseAndApply(page, gate);
    assert.equal(await focusedId(page), 'shape-name');
    assert.equal(await valueOf(page, '#shape-name'), 'Tall');
    // Typing on and committing sends the whole text; the floor edit stands.
    await page.keyboard.type(' jug');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.querySelector('#status-document')?.textContent.includes('Tall jug'));
    assert.equal(await valueOf(page, '#shape-name'), 'Tall jug');
    assert.equal(Number(await valueOf(page, '#wall-bottom')), 4);

    // A height past the plate is committed; the program shrinks it, but that render is late and
    // reaches the field after the user came back into it and typed (ending on the same text).
    gate.hold();
    await typeInto(page, '#shape-height', '5000');
    await page.keyboard.press('Tab');
    await until(() => gate.held() > 0, 'the height edit\'s render');
    await page.click('#shape-height');
    await page.keyboard.press('End');
    await page.keyboard.type('1');
    await page.keyboard.press('Backspace');
    await releaseAndApply(page, gate);
    // Later renders wait again, so what the field shows next comes from the page alone.
    gate.hold();
    assert.equal(await valueOf(page, '#shape-height'), '5000');
    // Leaving without a change shows the program's height.
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => {
      const v = Number(document.querySelector('#shape-height').value);
      return v > 0 && v < 5000;
    });
    const shrunk = await valueOf(page, '#shape-height');
    gate.release();

    // A field without the focus takes the program's value as soon as the render arrives.
    gate.hold();
    await typeInto(page, '#shape-height', '6000');
    await page.keyboard.press('Tab');
    await until(() => gate.held() > 0, 'the second height edit\'s render');
    assert.notEqual(await focusedId(page), 'shape-height');
    await releaseAndApply(page, gate);
    await page.waitForFunction((v) => document.querySelector('#shape-height').value === v, shrunk);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
