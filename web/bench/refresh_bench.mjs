// Mesh refresh benchmark, run by hand (node bench/refresh_bench.mjs, with build/release built):
// from the change event of the height field to the new mesh drawn, for the default design. Beside
// the total it splits each change, on the page's clock, into: the program's part (event sent, mesh
// built and its call's text arrived), chromium receiving the call's binary frames, the page's
// geometry step, and the wait for the frame that draws it. SIZE=WxH sets the viewport (800x600);
// GAP=ms waits between changes, so that frames still drawn for the last one are done.
import { openRefresh, changeHeightTimed, reportChanges } from '../testing/refresh.mjs';

const [width, height] = (process.env.SIZE || '800x600').split('x').map(Number);
const runs = Number(process.env.RUNS || 40);
const gap = Number(process.env.GAP || 0);

const session = await openRefresh({ width, height });
try {
  const rows = [];
  for (let i = 0; i < runs; i++) {
    if (gap) await session.page.waitForTimeout(gap);
    rows.push(await changeHeightTimed(session.page, i % 2 ? 200 : 180));
  }
  reportChanges(`height change to mesh drawn at ${width}x${height}`, rows);
} finally {
  await session.close();
}
