// Mesh refresh benchmark, run by hand (node bench/refresh_bench.mjs, with build/release built):
// from the change event of the height field to the new mesh drawn, for the default design.
import { openRefresh, changeHeight } from '../testing/refresh.mjs';

const session = await openRefresh({ width: 800, height: 600 });
try {
  const times = [];
  for (let i = 0; i < 40; i++) times.push(await changeHeight(session.page, i % 2 ? 200 : 180));
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const p95 = times[Math.floor(times.length * 0.95)];
  console.log(`height change to mesh drawn: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms (${times.length} changes)`);
} finally {
  await session.close();
}
