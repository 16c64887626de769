// A project with pottery marks opened with File > Open in chromium against the real program: the
// pottery wheel is switched on and a notice names it and the file, as for a design from the library;
// the same design opened again with the wheel on says nothing more.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openFilesWindow, fileMenu, download, choose } from '../testing/files.mjs';

let win;
before(async () => { win = await openFilesWindow(); });
after(async () => { if (win) await win.close(); });

const toolsHasPottery = async (page) => {
  await page.click('#menu-tools');
  await page.waitForSelector('#menu-graph-editor');
  const has = (await page.$('#menu-pottery')) !== null;
  await page.click('#menu-tools');
  return has;
};

test('opening a marked design with File > Open switches the pottery wheel on and says so', async () => {
  const { page } = win;
  const dir = mkdtempSync(join(tmpdir(), 'kelmora-marks-'));
  assert.equal(await toolsHasPottery(page), false);

  // The program's own project with one pressed mark added, under two names.
  const design = JSON.parse(readFileSync(await download(page, '#menu-save', dir, 'plain.kel'), 'utf8'));
  assert.ok(Array.isArray(design.potteryMarks), 'a saved project lists its pottery marks');
  design.potteryMarks = [{ type: 0, theta: 0, heightRatio: 0.5, radius: 8, depth: 2, falloff: 0.5, shape: 8, orientation: 1 }];
  const marked = join(dir, 'Dimpled jar.kel');
  const again = join(dir, 'Dimpled again.kel');
  writeFileSync(marked, JSON.stringify(design));
  writeFileSync(again, JSON.stringify(design));

  await choose(page, () => fileMenu(page, '#menu-open'), marked, true);
  await page.waitForSelector('#info-dialog');
  const notice = await page.textContent('#info-dialog');
  assert.match(notice, /Dimpled jar\.kel/);
  assert.match(notice, /pottery wheel/);
  await page.click('#info-ok');
  await page.waitForSelector('#info-dialog', { state: 'detached' });
  assert.equal(await toolsHasPottery(page), true);

  // The wheel shows the opened mark.
  await page.click('#menu-tools');
  await page.click('#menu-pottery');
  await page.waitForFunction(() => document.querySelector('#pottery-mark-count')?.textContent === '1');
  await page.click('#pottery-close');
  await page.waitForSelector('#pottery-mark-count', { state: 'detached' });

  // With the wheel on already, the same design opens without a notice.
  await choose(page, () => fileMenu(page, '#menu-open'), again, true);
  await page.waitForFunction(() => /Dimpled again\.kel/.test(document.querySelector('#status-bar')?.textContent ?? ''));
  assert.equal(await page.$('#info-dialog'), null);
  assert.deepEqual(win.errors, []);
});
