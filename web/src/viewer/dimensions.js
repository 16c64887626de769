// The dimension overlay (width, depth and height with their labels) and the anatomy markers.
import * as THREE from 'three';
import { CSS2DObject } from 'three/addons/renderers/CSS2DRenderer.js';
import { UNIT_INCH } from '../rules.js';

const LINE = new THREE.LineBasicMaterial({ color: 0xf2f2f2, transparent: true, opacity: 0.9, depthTest: false });
const MARKER = new THREE.LineBasicMaterial({ color: 0xffc46b, transparent: true, opacity: 0.95, depthTest: false });

export function formatLength(mm, unit) {
  if (unit === UNIT_INCH) return `${(mm / 25.4).toFixed(2).replace(/\.?0+$/, '')} in`;
  return `${(Math.round(mm * 10) / 10).toString()} mm`;
}

function label(text, kind, title) {
  const el = document.createElement('div');
  el.className = 'kel-dim-label';
  el.dataset.dim = kind;
  el.textContent = text;
  if (title) el.title = title;
  return new CSS2DObject(el);
}

function finite(p, name) {
  const v = p[name];
  if (typeof v !== 'number' || !Number.isFinite(v) || v < 0 || v > 1e6) throw new Error(`viewer.setDimensions: ${name} must be a length from 0 to 1000000 mm`);
  return v;
}

export class Dimensions {
  constructor(viewer) {
    this.viewer = viewer;
    this.group = new THREE.Group();
    this.group.name = 'dimensions';
    this.group.renderOrder = 10;
    viewer.scene.add(this.group);
  }

  clear() {
    for (const child of [...this.group.children]) {
      this.group.remove(child);
      if (child.geometry) child.geometry.dispose();
      if (child.element) child.element.remove();
    }
  }

  set(p) {
    if (!p || typeof p !== 'object') throw new Error('viewer.setDimensions: the payload must be an object');
    if (!p.visible) {
      if (!this.group.children.length) return;
      this.clear();
      this.viewer.requestRender();
      return;
    }
    const w = finite(p, 'widthMm'), d = finite(p, 'depthMm'), h = finite(p, 'heightMm');
    const anatomy = Array.isArray(p.anatomy) ? p.anatomy : [];
    const unit = typeof p.unit === 'string' ? p.unit : 'mm';
    this.clear();
    const gap = Math.max(6, Math.max(w, d, h) * 0.06);
    const add = (points, material = LINE) => {
      const geo = new THREE.BufferGeometry().setFromPoints(points);
      const line = new THREE.Line(geo, material);
      line.renderOrder = 10;
      this.group.add(line);
    };
    const V = (x, y, z) => new THREE.Vector3(x, y, z);
    // Width across the front, below the base; height up the right side.
    add([V(-w / 2, 0, d / 2 + gap), V(w / 2, 0, d / 2 + gap)]);
    add([V(-w / 2, 0, d / 2 + gap * 0.5), V(-w / 2, 0, d / 2 + gap * 1.5)]);
    add([V(w / 2, 0, d / 2 + gap * 0.5), V(w / 2, 0, d / 2 + gap * 1.5)]);
    const wl = label((p.isOval ? 'W ' : 'Ø ') + formatLength(w, unit), 'width');
    wl.position.set(0, 0, d / 2 + gap * 2);
    this.group.add(wl);
    if (p.isOval) {
      add([V(w / 2 + gap, 0, -d / 2), V(w / 2 + gap, 0, d / 2)]);
      const dl = label('D ' + formatLength(d, unit), 'depth');
      dl.position.set(w / 2 + gap * 2, 0, 0);
      this.group.add(dl);
    }
    add([V(w / 2 + gap, 0, 0), V(w / 2 + gap, h, 0)]);
    add([V(w / 2 + gap * 0.5, h, 0), V(w / 2 + gap * 1.5, h, 0)]);
    const hl = label('H ' + formatLength(h, unit), 'height');
    hl.position.set(w / 2 + gap * 2, h / 2, 0);
    this.group.add(hl);

    if (p.showAnatomy) {
      for (const m of anatomy) {
        if (!m || typeof m !== 'object') continue;
        const hr = Number(m.hr), dx = Number(m.dxMm), dz = Number(m.dzMm);
        if (![hr, dx, dz].every(Number.isFinite)) continue;
        const y = Math.min(1, Math.max(0, hr)) * h;
        const pts = [];
        for (let i = 0; i <= 64; i++) {
          const a = (i / 64) * Math.PI * 2;
          pts.push(V(Math.cos(a) * dx / 2, y, Math.sin(a) * dz / 2));
        }
        add(pts, MARKER);
        const text = `${String(m.letter ?? '')} ${formatLength(dx, unit)}`;
        const ml = label(text, 'anatomy', `${String(m.name ?? '')}: ${formatLength(dx, unit)} × ${formatLength(dz, unit)}`);
        ml.element.classList.add('kel-anatomy');
        ml.position.set(-dx / 2 - gap, y, 0);
        this.group.add(ml);
      }
    }
    this.viewer.requestRender();
  }
}
