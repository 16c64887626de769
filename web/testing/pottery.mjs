// Helpers of pottery mode's browser tests: the real window with the pottery switch on (as a user
// who turned it on earlier would have it), entering the mode, strokes on the vessel and the panel's counts.
import { openWindow } from './window.mjs';

export const openPotteryWindow = () =>
  openWindow({ size: { width: 1000, height: 700 }, settings: { ExperimentalPotteryWheel: true } });

export const count = (page, id) => page.$eval(id, (el) => Number(el.textContent));

/** Waits until the panel's count equals n. */
export const countIs = (page, id, n) =>
  page.waitForFunction(([sel, k]) => Number(document.querySelector(sel)?.textContent) === k, [id, n]);

// The count once a stroke's last touches have come back: unchanged over a second of reads, on any
// machine well past the time the program takes for a touch.
export async function settledCount(page, id) {
  let last = await count(page, id);
  let since = Date.now();
  while (Date.now() - since < 1000) {
    await page.waitForTimeout(200);
    const now = await count(page, id);
    if (now !== last) { last = now; since = Date.now(); }
  }
  return last;
}

// Pottery mode is entered from the Tools menu; the viewer takes over once its entry calls arrive.
export async function enterPottery(page) {
  await page.click('#menu-tools');
  await page.click('#menu-pottery');
  await page.waitForSelector('#pottery-mark-count');
  await page.waitForFunction(() => document.querySelector('.kel-pottery') !== null);
}

// A short drag across the middle of the vessel in two pointer moves: each move redraws the view,
// which is what takes the time under software WebGL; the program fills in the touches between.
export async function stroke(page, dx = 12) {
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.55;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + 2);
  await page.mouse.move(x + dx, y + 4);
  await page.mouse.up();
}
