// The contour worker: decodes the picture, scales it down and traces its silhouette off the page's
// main thread, telling the page how far it is. One worker serves one picture.
//   in:  { dataUrl, detail }, or { pixels, w, h, detail } when it asked for the pixels
//   out: { progress } now and then, { needPixels } when it cannot decode here, then { result }
import { failed, tracedSize, traceSilhouette } from './contourTrace.js';

function blobOf(dataUrl) {
  const comma = dataUrl.indexOf(',');
  const meta = dataUrl.slice(5, comma);
  if (comma < 0 || !meta.endsWith(';base64')) throw new Error('the picture is not Base64 data');
  const bin = atob(dataUrl.slice(comma + 1));
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type: meta.slice(0, -';base64'.length) });
}

async function pixelsOf(dataUrl) {
  const blob = blobOf(dataUrl);
  self.postMessage({ progress: 0.1 });
  let bitmap;
  try {
    bitmap = await createImageBitmap(blob);
  } catch {
    throw new Error('the image could not be decoded');
  }
  self.postMessage({ progress: 0.4 });
  const { w, h } = tracedSize(bitmap.width, bitmap.height);
  const ctx = new OffscreenCanvas(w, h).getContext('2d', { willReadFrequently: true });
  ctx.drawImage(bitmap, 0, 0, w, h);
  bitmap.close();
  return { px: ctx.getImageData(0, 0, w, h).data, w, h };
}

function trace(px, w, h, detail) {
  self.postMessage({ progress: 0.5 });
  let shown = 0.5;
  const result = traceSilhouette(px, w, h, detail, (f) => {
    const p = 0.5 + 0.5 * f;
    if (p - shown >= 0.05) {
      shown = p;
      self.postMessage({ progress: p });
    }
  });
  self.postMessage({ result });
}

self.onmessage = async (e) => {
  const m = e.data || {};
  try {
    if (m.pixels) {
      trace(m.pixels, m.w, m.h, m.detail);
      return;
    }
    // A browser whose workers cannot draw leaves the decoding to the page.
    if (typeof OffscreenCanvas === 'undefined' || typeof createImageBitmap !== 'function') {
      self.postMessage({ needPixels: true });
      return;
    }
    const { px, w, h } = await pixelsOf(m.dataUrl);
    trace(px, w, h, m.detail);
  } catch (err) {
    self.postMessage({ result: failed(`The outline could not be traced: ${err && err.message ? err.message : err}.`) });
  }
};
