// The simulated print path: a coloured polyline or clay tubes, the ideal path, and marks where the
// nozzle pierces the wall and where the clay droops.
import * as THREE from 'three';

const SIDES = 6;
const WHAT = 'viewer.showPathPreview';

function floats(a, what, perPoint, count) {
  if (!Array.isArray(a)) throw new Error(`${WHAT}: ${what} must be an array of numbers`);
  if (count !== undefined && a.length !== count * perPoint) throw new Error(`${WHAT}: ${what} must hold ${perPoint} values per path point`);
  const out = new Float32Array(a.length);
  for (let i = 0; i < a.length; i++) {
    const v = a[i];
    if (typeof v !== 'number' || !Number.isFinite(v)) throw new Error(`${WHAT}: ${what}[${i}] is not a finite number`);
    out[i] = v;
  }
  return out;
}

function tubeGeometry(pos, radius, flatten) {
  const n = pos.length / 3;
  const verts = new Float32Array(n * SIDES * 3);
  const normals = new Float32Array(n * SIDES * 3);
  const index = new Uint32Array((n - 1) * SIDES * 6);
  const t = new THREE.Vector3(), a = new THREE.Vector3(), b = new THREE.Vector3(), up = new THREE.Vector3(0, 1, 0);
  const p = new THREE.Vector3(), q = new THREE.Vector3();
  // Flattened under its own weight: a bead lower than it is wide.
  const squash = 1 / (1 + Math.max(0, flatten) * radius);
  for (let i = 0; i < n; i++) {
    const i0 = Math.max(0, i - 1), i1 = Math.min(n - 1, i + 1);
    p.fromArray(pos, i0 * 3);
    q.fromArray(pos, i1 * 3);
    t.subVectors(q, p);
    if (t.lengthSq() === 0) t.set(1, 0, 0);
    t.normalize();
    a.crossVectors(t, up);
    if (a.lengthSq() < 1e-8) a.set(1, 0, 0);
    a.normalize();
    b.crossVectors(a, t).normalize();
    for (let s = 0; s < SIDES; s++) {
      const ang = (s / SIDES) * Math.PI * 2;
      const c = Math.cos(ang), si = Math.sin(ang) * squash;
      const k = (i * SIDES + s) * 3;
      const nx = a.x * c + b.x * si, ny = a.y * c + b.y * si, nz = a.z * c + b.z * si;
      verts[k] = pos[i * 3] + nx * radius;
      verts[k + 1] = pos[i * 3 + 1] + ny * radius;
      verts[k + 2] = pos[i * 3 + 2] + nz * radius;
      normals[k] = nx; normals[k + 1] = ny; normals[k + 2] = nz;
    }
  }
  let o = 0;
  for (let i = 0; i + 1 < n; i++) {
    for (let s = 0; s < SIDES; s++) {
      const s1 = (s + 1) % SIDES;
      const v00 = i * SIDES + s, v01 = i * SIDES + s1, v10 = (i + 1) * SIDES + s, v11 = (i + 1) * SIDES + s1;
      index[o++] = v00; index[o++] = v10; index[o++] = v01;
      index[o++] = v01; index[o++] = v10; index[o++] = v11;
    }
  }
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.BufferAttribute(verts, 3));
  g.setAttribute('normal', new THREE.BufferAttribute(normals, 3));
  g.setIndex(new THREE.BufferAttribute(index, 1));
  return g;
}

export class PathPreview {
  constructor(viewer) {
    this.viewer = viewer;
    this.group = new THREE.Group();
    this.group.name = 'path-preview';
    viewer.modelGroup.add(this.group);
  }

  clear() {
    // Cleared after every refresh: with nothing shown there is nothing to draw again.
    if (!this.group.children.length) return;
    for (const child of [...this.group.children]) {
      this.group.remove(child);
      child.geometry.dispose();
      child.material.dispose();
    }
    this.viewer.requestRender();
  }

  show(positions, colors, ideal, inPierce, droop, options) {
    const pos = floats(positions, 'positions', 1);
    if (pos.length % 3 !== 0) throw new Error(`${WHAT}: positions must hold x, y, z per path point`);
    const n = pos.length / 3;
    const col = floats(colors, 'colours', 3, n);
    const idealPos = ideal == null ? null : floats(ideal, 'ideal path', 3, n);
    if (!Array.isArray(inPierce) || inPierce.length !== n) throw new Error(`${WHAT}: there must be one pierce flag per path point`);
    const drop = floats(droop, 'droop values', 1, n);
    const o = options && typeof options === 'object' ? options : {};
    const clay = (Number.isInteger(o.clayColorHex) ? o.clayColorHex : 0xc47a4a) & 0xffffff;
    const radius = Number.isFinite(o.tubeRadiusMm) ? Math.min(50, Math.max(0.05, o.tubeRadiusMm)) : 0.75;
    const density = Number.isFinite(o.density) ? Math.min(1, Math.max(0, o.density)) : 1;
    this.clear();
    if (n < 2) return;
    if (o.tubeMode) {
      const mat = new THREE.MeshStandardMaterial({ color: clay, roughness: 0.9, metalness: 0, transparent: density < 1, opacity: 0.25 + 0.75 * density });
      if (o.riskTint) { mat.vertexColors = true; mat.color.setHex(0xffffff); }
      const g = tubeGeometry(pos, radius, Number.isFinite(o.flattenPerMm) ? o.flattenPerMm : 0);
      if (o.riskTint) {
        const c = new Float32Array(n * SIDES * 3);
        for (let i = 0; i < n; i++) for (let s = 0; s < SIDES; s++) c.set(col.subarray(i * 3, i * 3 + 3), (i * SIDES + s) * 3);
        g.setAttribute('color', new THREE.BufferAttribute(c, 3));
      }
      const mesh = new THREE.Mesh(g, mat);
      mesh.castShadow = true;
      this.group.add(mesh);
    } else {
      const g = new THREE.BufferGeometry();
      g.setAttribute('position', new THREE.BufferAttribute(pos, 3));
      g.setAttribute('color', new THREE.BufferAttribute(col, 3));
      this.group.add(new THREE.Line(g, new THREE.LineBasicMaterial({ vertexColors: true })));
    }
    if (idealPos) {
      const g = new THREE.BufferGeometry();
      g.setAttribute('position', new THREE.BufferAttribute(idealPos, 3));
      const line = new THREE.Line(g, new THREE.LineDashedMaterial({ color: 0x9fb4c8, dashSize: 2, gapSize: 1.5, transparent: true, opacity: 0.7 }));
      line.computeLineDistances();
      this.group.add(line);
    }
    // Pierce marks: short red ticks across the path; droop marks: lines from where the clay should be.
    const pierce = [], sag = [];
    for (let i = 0; i < n; i++) {
      const x = pos[i * 3], y = pos[i * 3 + 1], z = pos[i * 3 + 2];
      if (inPierce[i] === true) pierce.push(x, y - radius * 2, z, x, y + radius * 2, z);
      if (drop[i] > 0.05) sag.push(x, y, z, x, y + drop[i], z);
    }
    if (pierce.length) this.addSegments(pierce, 0xff3b30);
    if (sag.length) this.addSegments(sag, 0xffa62b);
    this.viewer.requestRender();
  }

  addSegments(values, color) {
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.Float32BufferAttribute(values, 3));
    this.group.add(new THREE.LineSegments(g, new THREE.LineBasicMaterial({ color })));
  }
}
