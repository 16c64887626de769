import { openWindow } from '/work/wt/screen/web/testing/window.mjs';
const win = await openWindow({ size: { width: 1280, height: 900 } });
const { page } = win;
try {
  await page.screenshot({ path: '/tmp/screen/0-start.png' });
  const ids = await page.$$eval('[id]', els => els.map(e => e.id).filter(i => /tab|mode|status|template|library|reference|shape/i.test(i)));
  console.log(ids.join(' '));
  console.log(await page.$eval('#status-bar', e => e.textContent).catch(()=>'nostatus'));
} finally { await win.close(); }
