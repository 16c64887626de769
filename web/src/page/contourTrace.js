// The side profile of a silhouette traced from an image's pixels. Pure, so the contour worker and
// the page share it: every pixel that differs clearly from the background (the corners' colour,
// or transparent) belongs to the shape, and each row of the shape's box gives the radius of its
// right edge from the box's middle.

// Pictures are traced at no more than this many pixels on their longer side; a larger one is
// scaled down first. The profile keeps at most 128 rows (48 at the usual detail), so 512 px give
// every row several pixels and the radius a step of 1/256 of the half width: more pixels add
// nothing to the profile, only decoding time and memory (a 12-megapixel photo is 48 MB of RGBA).
export const MAX_SIDE = 512;

/** The size an image of w × h is traced at. */
export function tracedSize(w, h) {
  const scale = Math.min(1, MAX_SIDE / Math.max(w, h, 1));
  return { w: Math.max(1, Math.round(w * scale)), h: Math.max(1, Math.round(h * scale)) };
}

/** The answer for a picture whose outline was not found. */
export const failed = (reason) => ({ ok: false, aspect: 0, points: [], reason });

/**
 * px: RGBA bytes of w × h pixels. progress(f) is told how far the trace is (0..1), now and then.
 * Answers { ok, aspect (width / height of the shape), points [{x radius 0..1, y height 0..1}], reason }.
 */
export function traceSilhouette(px, w, h, detail, progress = () => {}) {
  const at = (x, y) => (y * w + x) * 4;
  let br = 0, bg = 0, bb = 0;
  for (const [x, y] of [[0, 0], [w - 1, 0], [0, h - 1], [w - 1, h - 1]]) {
    const i = at(x, y);
    br += px[i]; bg += px[i + 1]; bb += px[i + 2];
  }
  br /= 4; bg /= 4; bb /= 4;
  const inside = (x, y) => {
    const i = at(x, y);
    if (px[i + 3] < 128) return false;
    return Math.abs(px[i] - br) + Math.abs(px[i + 1] - bg) + Math.abs(px[i + 2] - bb) > 96;
  };
  let minX = w, maxX = -1, minY = h, maxY = -1;
  const every = Math.max(1, Math.ceil(h / 10));
  for (let y = 0; y < h; y++) {
    if (y % every === 0) progress(0.8 * (y / h));
    for (let x = 0; x < w; x++) {
      if (!inside(x, y)) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  if (maxX < minX || maxY - minY < 2 || maxX - minX < 2) return failed('No shape stands out from the background.');
  const boxW = maxX - minX + 1;
  const boxH = maxY - minY + 1;
  const mid = (minX + maxX) / 2;
  const half = boxW / 2;
  const rows = Math.max(8, Math.min(128, Math.round((Number(detail) || 32) * 1.5)));
  const points = [];
  for (let r = 0; r < rows; r++) {
    const f = r / (rows - 1);                    // 0 at the foot, 1 at the rim
    const y = Math.round(maxY - f * (boxH - 1));
    let right = -1;
    for (let x = maxX; x >= Math.floor(mid); x--) if (inside(x, y)) { right = x; break; }
    const radius = right < 0 ? 0 : Math.min(1, Math.max(0, (right + 0.5 - mid) / half));
    points.push({ x: radius, y: f });
  }
  progress(1);
  return { ok: true, aspect: boxW / boxH, points, reason: null };
}
