// Helpers of the file commands' browser tests: the real window in a browser without a save picker
// (saves and exports become downloads), the File menu, downloads and the file chooser.
import { join } from 'node:path';
import { openWindow } from './window.mjs';

export const openFilesWindow = (browser) => openWindow({ browser, size: { width: 1280, height: 860 }, downloads: true });

// Opens the File menu and clicks one of its entries.
export async function fileMenu(page, entryId) {
  await page.click('#menu-file');
  await page.click(entryId);
}

export async function download(page, entryId, dir, name) {
  const [file] = await Promise.all([page.waitForEvent('download'), fileMenu(page, entryId)]);
  const path = join(dir, name);
  await file.saveAs(path);
  return path;
}

// Picks a file through the chooser the click opens. The design may count as changed: then the
// question before replacing it comes first and is answered with Discard.
export async function choose(page, click, path, answerQuestion = false) {
  let picked = null;
  const chooser = page.waitForEvent('filechooser').then((c) => { picked = c; });
  await click();
  while (answerQuestion && !picked) {
    const asked = await page.$('#tri-second');
    if (asked) { await asked.click(); break; }
    await Promise.race([chooser, page.waitForTimeout(100)]);
  }
  await chooser;
  await picked.setFiles(path);
}

