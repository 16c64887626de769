// Picture to profile on the page's side: the contour worker traces the picture while the page goes
// on; its progress fills the progress bar the program shows while it waits (#image-progress).
import { failed, tracedSize, traceSilhouette } from './contourTrace.js';

export const CONTOUR_WORKER = 'contour-worker.js';
const PROGRESS_ID = 'image-progress';

function showProgress(f) {
  const bar = document.getElementById(PROGRESS_ID);
  if (bar) bar.value = Math.max(0, Math.min(1, f));
}

function loadImage(dataUrl) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('the image could not be decoded'));
    img.src = dataUrl;
  });
}

// The pixels decoded here, for a worker that cannot decode (or no worker at all).
async function pixelsHere(dataUrl) {
  const img = await loadImage(dataUrl);
  const { w, h } = tracedSize(img.naturalWidth, img.naturalHeight);
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(img, 0, 0, w, h);
  return { px: ctx.getImageData(0, 0, w, h).data, w, h };
}

async function traceHere(dataUrl, detail) {
  const { px, w, h } = await pixelsHere(dataUrl);
  return traceSilhouette(px, w, h, detail, showProgress);
}

/**
 * The side profile of the silhouette in an image (see contourTrace.js).
 * Answers { ok, aspect (width / height of the shape), points [{x radius 0..1, y height 0..1}], reason }.
 */
export async function extractContour(dataUrl, detail) {
  if (typeof dataUrl !== 'string' || !dataUrl.startsWith('data:image/')) return failed('Not an image.');
  let worker;
  try {
    worker = new Worker(new URL(CONTOUR_WORKER, document.baseURI));
  } catch {
    return traceHere(dataUrl, detail);
  }
  showProgress(0);
  return new Promise((resolve) => {
    const finish = (result) => {
      worker.terminate();
      resolve(result);
    };
    worker.onmessage = async (e) => {
      const m = e.data || {};
      if (typeof m.progress === 'number') showProgress(m.progress);
      else if (m.result) finish(m.result);
      else if (m.needPixels) {
        try {
          const { px, w, h } = await pixelsHere(dataUrl);
          worker.postMessage({ pixels: px, w, h, detail }, [px.buffer]);
        } catch (err) {
          finish(failed(`The outline could not be traced: ${err.message}.`));
        }
      }
    };
    worker.onerror = (e) => {
      e.preventDefault();
      finish(failed(`The outline could not be traced: ${e.message || 'the tracing stopped'}.`));
    };
    worker.postMessage({ dataUrl, detail });
  });
}
