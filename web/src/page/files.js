// Page side of the file commands in the browser: file pickers (text, Base64, data URL), the save
// picker with a plain download as the fallback, and the outline of a silhouette traced from an image.
import { bytesToBase64 } from '../bootstrap.js';

/** Opens a file chooser; resolves with the File, or null when the user closed it. */
function chooseFile(accept) {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    if (typeof accept === 'string' && accept) input.accept = accept;
    input.style.display = 'none';
    let done = false;
    const finish = (file) => {
      if (done) return;
      done = true;
      input.remove();
      resolve(file);
    };
    input.addEventListener('change', () => finish(input.files && input.files[0] ? input.files[0] : null));
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}

function acceptOf(extensions) {
  return Array.isArray(extensions) ? extensions.filter((e) => typeof e === 'string').join(',') : '';
}

function tooLarge(file, maxBytes) {
  return typeof maxBytes === 'number' && maxBytes > 0 && file.size > maxBytes;
}

function sizeText(bytes) {
  return `${Math.floor(bytes / 1048576)} MiB`;
}

/** A text file: { ok, cancelled, apiUnavailable, name, content, reason }. */
async function pickTextFile(label, mimeType, extensions) {
  const file = await chooseFile(acceptOf(extensions));
  if (!file) return { ok: false, cancelled: true, apiUnavailable: false, name: null, content: null, reason: null };
  if (file.size > 20 * 1048576) {
    return { ok: false, cancelled: false, apiUnavailable: false, name: file.name, content: null, reason: `${file.name} is larger than 20 MiB.` };
  }
  try {
    const content = await file.text();
    return { ok: true, cancelled: false, apiUnavailable: false, name: file.name, content, reason: null };
  } catch (e) {
    return { ok: false, cancelled: false, apiUnavailable: false, name: file.name, content: null, reason: `${file.name} could not be read: ${e.message}` };
  }
}

/** Any file as Base64: { ok, cancelled, reason, contentB64, name, size, type }. */
async function pickFileAsBase64(accept, maxBytes) {
  const file = await chooseFile(accept);
  if (!file) return { ok: false, cancelled: true, reason: null, contentB64: null, name: null, size: 0, type: null };
  if (tooLarge(file, maxBytes)) {
    return { ok: false, cancelled: false, reason: `${file.name} has ${sizeText(file.size)}, more than ${sizeText(maxBytes)}.`, contentB64: null, name: file.name, size: file.size, type: file.type };
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  return { ok: true, cancelled: false, reason: null, contentB64: bytesToBase64(bytes), name: file.name, size: file.size, type: file.type };
}

/** Any file as a data URL: { ok, cancelled, reason, dataUrl, name, size, type }. */
async function pickFileAsDataUrl(accept, maxBytes) {
  const file = await chooseFile(accept);
  if (!file) return { ok: false, cancelled: true, reason: null, dataUrl: null, name: null, size: 0, type: null };
  if (file.size <= 0 || tooLarge(file, maxBytes)) {
    return { ok: false, cancelled: false, reason: `${file.name} is empty or larger than ${sizeText(maxBytes)}.`, dataUrl: null, name: file.name, size: file.size, type: file.type };
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const dataUrl = `data:${file.type || 'application/octet-stream'};base64,${bytesToBase64(bytes)}`;
  return { ok: true, cancelled: false, reason: null, dataUrl, name: file.name, size: file.size, type: file.type };
}

function bytesOf(value) {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (Array.isArray(value)) return Uint8Array.from(value);
  if (typeof value === 'string') {
    const bin = atob(value);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  }
  throw new TypeError('expected bytes');
}

/**
 * The browser's save picker: the name the file was saved under, or '' when the user cancelled.
 * Throws when the browser has none (the program then offers a download).
 */
async function saveFileAs(fileName, content, isBase64, description, mimeType, extension) {
  if (typeof window.showSaveFilePicker !== 'function') throw new Error('this browser has no save picker');
  let handle;
  try {
    handle = await window.showSaveFilePicker({
      suggestedName: fileName,
      types: [{ description, accept: { [mimeType]: [extension] } }],
    });
  } catch (e) {
    if (e && e.name === 'AbortError') return '';
    throw e;
  }
  const writable = await handle.createWritable();
  await writable.write(isBase64 ? bytesOf(content) : new Blob([content], { type: mimeType }));
  await writable.close();
  return handle.name;
}

function download(fileName, blob) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = typeof fileName === 'string' && fileName ? fileName : 'download';
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function downloadBytes(fileName, bytes, mimeType) {
  download(fileName, new Blob([bytesOf(bytes)], { type: mimeType || 'application/octet-stream' }));
}

function downloadText(fileName, text, mimeType) {
  if (typeof text !== 'string') throw new TypeError('expected text');
  download(fileName, new Blob([text], { type: mimeType || 'text/plain' }));
}

function clickElement(id) {
  const el = document.getElementById(id);
  if (el) el.click();
}

function loadImage(dataUrl) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('the image could not be decoded'));
    img.src = dataUrl;
  });
}

const MAX_SIDE = 512;

/**
 * The side profile of the silhouette in an image: the picture is drawn small, every pixel that
 * differs clearly from the background (the corners' colour, or transparent) belongs to the shape,
 * and each row of the shape's box gives the radius of its right edge from the box's middle.
 * Answers { ok, aspect (width / height of the shape), points [{x radius 0..1, y height 0..1}], reason }.
 */
async function extractContour(dataUrl, detail) {
  if (typeof dataUrl !== 'string' || !dataUrl.startsWith('data:image/')) return { ok: false, aspect: 0, points: [], reason: 'Not an image.' };
  const img = await loadImage(dataUrl);
  const scale = Math.min(1, MAX_SIDE / Math.max(img.naturalWidth, img.naturalHeight, 1));
  const w = Math.max(1, Math.round(img.naturalWidth * scale));
  const h = Math.max(1, Math.round(img.naturalHeight * scale));
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(img, 0, 0, w, h);
  const px = ctx.getImageData(0, 0, w, h).data;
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
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
    if (!inside(x, y)) continue;
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  if (maxX < minX || maxY - minY < 2 || maxX - minX < 2) return { ok: false, aspect: 0, points: [], reason: 'No shape stands out from the background.' };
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
  return { ok: true, aspect: boxW / boxH, points, reason: null };
}

export const fileFunctions = {
  'page.pickTextFile': pickTextFile,
  'page.pickFileAsBase64': pickFileAsBase64,
  'page.pickFileAsDataUrl': pickFileAsDataUrl,
  'page.saveFileAs': saveFileAs,
  'page.downloadBytes': downloadBytes,
  'page.downloadText': downloadText,
  'page.clickElement': clickElement,
  'page.extractContour': extractContour,
};
