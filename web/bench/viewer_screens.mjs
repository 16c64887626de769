// Refreshes the README's pictures of the default vessel in each display mode (docs/viewer-*.png),
// run by hand: `node bench/viewer_screens.mjs`.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startViewer, openViewer, command, screenshot } from '../testing/viewer.mjs';

const docs = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs');
const { app, browser } = await startViewer();
try {
  const { page, close } = await openViewer(app, browser, { width: 480, height: 388 });
  await command(page, 'mesh 2');
  await command(page, 'camera');
  for (const mode of ['solid', 'wireframe', 'xray']) {
    await command(page, `mode ${mode}`);
    await screenshot(page, join(docs, `viewer-${mode}.png`));
  }
  await command(page, 'mode solid');
  await command(page, 'dims');
  await command(page, 'anatomy');
  await screenshot(page, join(docs, 'viewer-dimensions.png'));
  await close();
} finally {
  await browser.close();
  await app.stop();
}
