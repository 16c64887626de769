import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';
import { newWindowPage } from '../testing/window.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

// A home whose preferences already hold a language choice.
function homeWithLanguage(code) {
  const home = mkdtempSync(join(tmpdir(), 'kelmora-shell-test-'));
  mkdirSync(join(home, 'config', 'Kelmora'), { recursive: true });
  writeFileSync(join(home, 'config', 'Kelmora', 'preferences.json'), JSON.stringify({ 'app.language': code }));
  return home;
}

async function openKelmora(env) {
  const app = await startKelmora(env);
  const { context, page } = await newWindowPage(browser, app);
  await page.goto(app.url);
  await page.waitForSelector('#menu-help');
  return { app, page, close: async () => { await context.close(); assert.equal(await app.stop(), 0); } };
}

test('the window starts in each of the four languages', async () => {
  const expected = { en: 'Help', de: 'Hilfe', fr: 'Aide', es: 'Ayuda' };
  for (const [code, help] of Object.entries(expected)) {
    const { page, close } = await openKelmora({ KELMORA_HOME: homeWithLanguage(code) });
    try {
      // The agreement covers the window: open the Help menu from under it.
      await page.$eval('#menu-help', (b) => b.click());
      await page.waitForSelector('#help-open');
      assert.equal((await page.textContent('#help-open')).trim(), help, code);
      const current = await page.$eval('.language-item-current', (el) => el.id);
      assert.equal(current, `language-${code}`);
      // The agreement is shown in the language too, with its accept button off until the box is ticked.
      await page.waitForSelector('#agreement-dialog');
      assert.equal(await page.$eval('#agreement-accept', (b) => b.disabled), true);
    } finally {
      await close();
    }
  }
});

test('accepting the agreement, then a help chapter opens and links to another', async () => {
  const { app, page, close } = await openKelmora();
  try {
    await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
    await page.locator('#agreement-check').check();
    await page.getByRole('button', { name: 'Accept' }).click();
    await page.waitForSelector('#agreement-dialog', { state: 'detached' });
    const prefs = JSON.parse(readFileSync(join(app.home, 'config', 'Kelmora', 'preferences.json'), 'utf8'));
    assert.equal(prefs['settings.acceptedEulaVersion'], '2026.1');

    // Switch the language from the Help menu: the texts follow at once.
    await page.click('#menu-help');
    await page.click('#language-fr');
    await page.waitForFunction(() => document.querySelector('#menu-help').textContent.trim() === 'Aide');
    await page.click('#menu-help');
    await page.click('#language-en');
    await page.waitForFunction(() => document.querySelector('#menu-help').textContent.trim() === 'Help');

    await page.click('#menu-help');
    await page.click('#help-open');
    const dialog = page.getByRole('dialog', { name: 'Help' });
    await dialog.waitFor();
    await page.waitForSelector('#help-document h1');
    assert.equal((await page.textContent('#help-document h1')).trim(), 'Getting started');
    assert.equal(await page.$eval('#help-close', (b) => document.activeElement === b), true);
    assert.equal(await page.getAttribute('#help-chapter-getting-started', 'aria-current'), 'page');

    // A link inside the chapter opens the chapter it names.
    await page.click('#help-document a[data-help-chapter="walls-and-base"]');
    await page.waitForFunction(() => document.querySelector('#help-document h1')?.textContent.includes('Walls'));
    assert.equal(await page.getAttribute('#help-chapter-walls-and-base', 'aria-current'), 'page');

    // The chapter list works by keyboard, and the close button closes help.
    await page.focus('#help-chapter-printing');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#help-document h1')?.textContent.includes('G-code'));
    await page.getByRole('button', { name: 'Close help' }).click();
    await page.waitForSelector('#help-dialog', { state: 'detached' });
  } finally {
    await close();
  }
});
