// Mesh refresh in the real window, run by hand (node bench/window_refresh_bench.mjs, with
// build/release built): the shape tab's height field is changed (its change event, as typing and
// leaving the field gives) and the time to the first frame that draws the new vessel is taken,
// split as refresh_bench.mjs splits it, with the goals: the mesh's transfer to the page within 10 ms
// and the edit's redrawn vessel within 150 ms (medians, on this machine's software WebGL at light
// load; the figures hold only with the load printed beside them). Where full frames are slow that
// first frame is a cheap one, and the time to the full picture after it is reported beside it.
// SIZE=WxH sets the window (1280x820), RUNS the number of changes, GAP=ms a wait between changes
// after the full picture of the last one (300).
import { openWindow } from '../testing/window.mjs';
import { changeHeightTimed, reportChanges } from '../testing/refresh.mjs';

const [width, height] = (process.env.SIZE || '1280x820').split('x').map(Number);
const runs = Number(process.env.RUNS || 30);
const gap = Number(process.env.GAP ?? 300);

const win = await openWindow({ size: { width, height } });
try {
  const { page } = win;
  await page.waitForSelector('#shape-height');
  const rows = [];
  for (let i = 0; i < runs; i++) {
    if (gap) await page.waitForTimeout(gap);
    rows.push(await changeHeightTimed(page, i % 2 ? 200 : 180, '#shape-height'));
  }
  reportChanges(`window: height change to mesh drawn at ${width}x${height}`, rows, [
    { name: 'transfer', key: 'frames', ms: 10 },
    { name: 'edit to redrawn vessel', key: 'total', ms: 150 },
  ]);
} finally {
  await win.close();
}
