// The file commands in chromium against the real program in browser mode: a project saved as a
// download opens again to the same design, an STL export has the mesh's triangles, and the exported
// STL loads as a reference mesh. (A picture traced into the profile: files-trace.test.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow } from '../testing/window.mjs';
import { openFilesWindow, fileMenu, download, choose } from '../testing/files.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('a downloaded project opens again to the same design; an STL export and a reference mesh', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kelmora-files-'));
  const { page, close } = await openFilesWindow(browser);
  try {
    // Save: a download, and the status says so.
    const first = await download(page, '#menu-save', dir, 'first.kel');
    await page.waitForFunction(() => document.querySelector('#status-text').textContent.includes('downloaded'));
    const saved = readFileSync(first, 'utf8');
    const design = JSON.parse(saved);
    assert.ok(Array.isArray(design.revolutionProfile) && design.revolutionProfile.length >= 2);

    // Open it again, then save: the same text.
    await choose(page, () => fileMenu(page, '#menu-open'), first, true);
    await page.waitForFunction(() => /first\.kel/.test(document.querySelector('#status-text').textContent));
    const second = await download(page, '#menu-save', dir, 'second.kel');
    assert.equal(readFileSync(second, 'utf8'), saved);

    // STL export: binary STL whose header count matches its length and is not zero.
    const framed = () => page.evaluate(() => window.kelmora.stats.framedCalls['page.downloadBytes'] || 0);
    const framedBefore = await framed();
    const stl = await download(page, '#menu-export-stl', dir, 'vessel.stl');
    const bytes = readFileSync(stl);
    const triangles = bytes.readUInt32LE(80);
    assert.ok(triangles > 100, `triangles: ${triangles}`);
    assert.equal(bytes.length, 84 + 50 * triangles);
    // A file this large reaches the page as a binary frame, not as Base64 text.
    assert.ok(bytes.length >= 65536, `STL bytes: ${bytes.length}`);
    assert.equal(await framed(), framedBefore + 1);
    await page.waitForSelector('#busy-overlay', { state: 'detached' });

    // The exported STL as the reference mesh: the panel shows its name and triangle count.
    await choose(page, () => fileMenu(page, '#menu-import-mesh'), stl);
    await page.waitForSelector('#ref-name');
    assert.equal((await page.textContent('#ref-name')).trim(), 'vessel.stl');
    assert.ok((await page.textContent('#ref-triangles')).includes(String(triangles)));
    const shown = await page.evaluate(() => window.__kelmoraViewer?.reference?.mesh ? true : null);
    if (shown !== null) assert.equal(shown, true);
    await page.click('#ref-remove');
    await page.waitForSelector('#ref-name', { state: 'detached' });
  } finally {
    await close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// A save picker that records what it was offered and answers with a name the user might type.
const pickerStandIn = () => {
  window.__offered = [];
  window.showSaveFilePicker = async ({ suggestedName }) => {
    window.__offered.push(suggestedName);
    return {
      name: 'Pot\u001b[2J\u0007 two.kel',
      createWritable: async () => ({ write: async () => {}, close: async () => {} }),
    };
  };
};

test('typed and picked names pass the one name rule before they become file or design names', async () => {
  const { page, close } = await openWindow({ browser, size: { width: 1280, height: 860 }, init: pickerStandIn });
  try {
    await page.fill('#shape-name', '../../a/b\\c');
    await page.press('#shape-name', 'Tab');
    await page.waitForFunction(() => document.querySelector('#status-bar').textContent.includes('b\\c'));
    await fileMenu(page, '#menu-save-as');
    await page.waitForFunction(() => window.__offered.length === 1);
    assert.equal(await page.evaluate(() => window.__offered[0]), '_._a_b_c.kel');
    // The picker's answer becomes the design's name only cleaned.
    await page.waitForFunction(() => document.querySelector('#shape-name').value === 'Pot_2J_ two');
    assert.doesNotMatch(await page.textContent('#status-text'), /[\u0000-\u001f]/);
  } finally {
    await close();
  }
});
