// Page side of the file commands in the browser: file pickers (text, Base64, data URL), the save
// picker with a plain download as the fallback, and the outline of a silhouette traced from an image
// (contour.js).
import { bytesToBase64 } from '../bootstrap.js';
import { extractContour } from './contour.js';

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
