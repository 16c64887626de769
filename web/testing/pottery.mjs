// Helpers of pottery mode's browser tests: the real window with the pottery switch on (as a user
// who turned it on earlier would have it), entering the mode, strokes on the vessel and the panel's counts.
import assert from 'node:assert/strict';
import { openWindow, settledView, lastMesh, meshAfter, refreshed } from './window.mjs';
import { decodePng } from './png.mjs';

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
// `from` moves its start from the middle (page pixels).
export async function stroke(page, dx = 12, from) {
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  const { x, y } = from ?? { x: box.x + box.width / 2, y: box.y + box.height * 0.55 };
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + 2);
  await page.mouse.move(x + dx, y + 4);
  await page.mouse.up();
}

/** The pixels of a part of the viewport once no mesh has arrived for a while; the rectangle in page pixels. */
export async function settledPart(page, clip) {
  await settledView(page);
  return page.screenshot({ clip });
}

/** How many pixels of two same-sized pictures differ clearly (by more than `tolerance` of 255 in a channel; a shallow dent shades the wall by less than 40). */
export function differingPixels(a, b, tolerance = 16) {
  const [p, q] = [decodePng(a).data, decodePng(b).data];
  if (p.length !== q.length) throw new Error('the pictures differ in size');
  let n = 0;
  for (let i = 0; i < p.length; i += 4) {
    if (Math.abs(p[i] - q[i]) > tolerance || Math.abs(p[i + 1] - q[i + 1]) > tolerance || Math.abs(p[i + 2] - q[i + 2]) > tolerance) n++;
  }
  return n;
}

/** How often the viewer has taken its drawn marks away so far. */
export const drawnMarksCleared = (page) => page.evaluate(() => window.kelmoraViewer.pottery.clears);

/**
 * Resolves once the drawn marks have gone after the `since`-th time (drawnMarksCleared): a mesh
 * carrying the marks has come, and what shows is the mesh's own surface.
 */
export const drawnMarksReplaced = (page, since) => page.waitForFunction((k) => {
  const p = window.kelmoraViewer.pottery;
  return p.clears > k && p.marks.every((m) => m.count === 0);
}, since);

export async function leavePottery(page) {
  await page.click('#pottery-close');
  await page.waitForSelector('#pottery-mark-count', { state: 'detached' });
  await page.waitForFunction(() => document.querySelector('.kel-pottery') === null);
}

// How each surface tool makes its mark at (x, y): a short drag or a click.
export const markMakers = {
  drag: (page, x, y) => stroke(page, 30, { x, y }),
  click: (page, x, y) => page.mouse.click(x, y),
};

/**
 * For each kind ({ tool, name, at: height as a fraction of the view, make }), one after
 * another on the same vessel: the mark made on the wheel is seen there once the stroke's mesh has
 * replaced the drawn stand-ins, and is seen the same after leaving the wheel. Each kind works at a
 * height of its own on the vessel's left side, clear of the panel.
 */
export async function eachMarkShows(page, kinds) {
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  await enterPottery(page);
  const panel = await page.locator('.pottery-body').boundingBox();
  await leavePottery(page);
  // Left of the panel (and its shadow), above the wheel's hold controls.
  const left = box.x + box.width * 0.2;
  const clip = { x: left, y: box.y + box.height * 0.12, width: panel.x - 20 - left, height: box.height * 0.76 };
  const away = [box.x + 8, box.y + box.height * 0.6];  // off the vessel: the tool's ring hides
  for (const kind of kinds) {
    const plain = await settledPart(page, clip);
    await enterPottery(page);
    // From a profile tool to a surface tool the vessel is built finer first.
    const fromProfileTool = await page.evaluate(() => [...document.querySelectorAll('[id^="pottery-tool-"]')]
      .some((b) => b.getAttribute('aria-pressed') === 'true' && Number(b.id.slice('pottery-tool-'.length)) <= 5));
    const choose = () => page.click(`#pottery-tool-${kind.tool}`);
    if (fromProfileTool) await refreshed(page, choose);
    else await choose();
    await page.waitForFunction((id) => document.getElementById(id)?.getAttribute('aria-pressed') === 'true', `pottery-tool-${kind.tool}`);
    const n = await count(page, '#pottery-mark-count');
    const since = await lastMesh(page);
    const cleared = await drawnMarksCleared(page);
    await kind.make(page, box.x + box.width * 0.4, box.y + box.height * kind.at);
    await page.waitForFunction((k) => Number(document.querySelector('#pottery-mark-count').textContent) > k, n);
    // The stroke's end (a punch: the touch itself) builds the marks into the next mesh, and the
    // drawn stand-ins go.
    await meshAfter(page, since);
    await drawnMarksReplaced(page, cleared);
    await page.mouse.move(...away);
    const onWheel = await settledPart(page, clip);
    await leavePottery(page);
    const offWheel = await settledPart(page, clip);

    const seenOn = differingPixels(plain, onWheel);
    const seenOff = differingPixels(plain, offWheel);
    assert.ok(seenOn > 60, `the ${kind.name} mark is seen on the wheel (${seenOn} pixels changed)`);
    assert.ok(seenOff > 60, `the ${kind.name} mark is seen after leaving the wheel (${seenOff} pixels changed)`);
    const changed = differingPixels(onWheel, offWheel);
    assert.ok(changed * 4 < seenOff, `the ${kind.name} mark looks the same on the wheel and off it (${changed} of ${seenOff} pixels differ)`);
  }
}
