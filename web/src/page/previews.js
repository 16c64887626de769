// Page side of the texture thumbnails: the program sends numbers only (signed waveform samples
// or grey relief bytes, as Base64) and the page paints them into the canvas with that id.
import { base64ToBytes } from '../bootstrap.js';

function canvasById(id) {
  const el = typeof id === 'string' ? document.getElementById(id) : null;
  return el instanceof HTMLCanvasElement ? el : null;
}

function fitCanvas(canvas) {
  const w = Math.max(1, Math.round(canvas.clientWidth || 56));
  const h = Math.max(1, Math.round(canvas.clientHeight || 56));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  return [w, h];
}

function drawWaveform(id, samplesBase64, count) {
  const canvas = canvasById(id);
  if (!canvas) return;
  const bytes = base64ToBytes(String(samplesBase64));
  const n = Math.min(bytes.length, Number(count) | 0);
  const [w, h] = fitCanvas(canvas);
  const g = canvas.getContext('2d');
  g.clearRect(0, 0, w, h);
  if (n < 2) return;
  g.strokeStyle = getComputedStyle(canvas).color || '#444';
  g.lineWidth = 1.5;
  g.beginPath();
  for (let i = 0; i < n; i++) {
    const s = bytes[i] > 127 ? bytes[i] - 256 : bytes[i];
    const x = (i / (n - 1)) * (w - 2) + 1;
    const y = h / 2 - (s / 127) * (h / 2 - 3);
    if (i === 0) g.moveTo(x, y);
    else g.lineTo(x, y);
  }
  g.stroke();
  canvas.dataset.drawn = 'waveform';
}

function drawHeightmap(id, pixelsBase64, width, height, shaded) {
  const canvas = canvasById(id);
  if (!canvas) return;
  const w = Number(width) | 0;
  const h = Number(height) | 0;
  const bytes = base64ToBytes(String(pixelsBase64));
  if (w < 1 || h < 1 || bytes.length < w * h) return;
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext('2d');
  const image = g.createImageData(w, h);
  const at = (x, y) => bytes[Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))];
  for (let y = 0; y < h; y++) {
    // Row 0 is the bottom of the vessel: draw it at the bottom of the image.
    const row = h - 1 - y;
    for (let x = 0; x < w; x++) {
      let grey = at(x, row);
      if (shaded) {
        const dx = at(x + 1, row) - at(x - 1, row);
        const dy = at(x, row + 1) - at(x, row - 1);
        grey = Math.max(0, Math.min(255, 150 + (grey - 128) * 0.35 - dx * 1.2 + dy * 1.2));
      }
      const o = (y * w + x) * 4;
      image.data[o] = image.data[o + 1] = image.data[o + 2] = grey;
      image.data[o + 3] = 255;
    }
  }
  g.putImageData(image, 0, 0);
  canvas.dataset.drawn = 'heightmap';
}

export const previewFunctions = {
  'page.drawWaveform': drawWaveform,
  'page.drawHeightmap': drawHeightmap,
};
