// Pottery mode in the viewer: the vessel turns on a wheel, the pointer's touches on its surface go
// to the program as hits (found with a raycaster, in the vessel's own frame), a ring previews the
// tool where the pointer is, marks arrive as flat batches and are drawn at once, and two controls
// grow the vessel while held.
import * as THREE from 'three';
import { MAX_MARKS } from '../rules.js';

const MARK_STRIDE = 9;
const HIT_INTERVAL_MS = 40;   // a held pointer on a turning wheel touches again this often
const HOLD_INTERVAL_MS = 120; // growth ticks while a control is held
const RADIUS_BINS = 256;
// Half a turn per second at speed 1.
const TURN_PER_SPEED = Math.PI;

export const HOLD_HEIGHT = 'height';
export const HOLD_DIAMETER = 'diameter';
export const PERFORMANCE_LEVELS = { fast: 1, balanced: 1.5, detailed: 2 };

const PRESSED = new THREE.MeshBasicMaterial({ color: 0x6b3f24, transparent: true, opacity: 0.75, side: THREE.DoubleSide, depthWrite: false });
const RAISED = new THREE.MeshBasicMaterial({ color: 0xf1d2b0, transparent: true, opacity: 0.85, side: THREE.DoubleSide, depthWrite: false });
const PREVIEW = new THREE.MeshBasicMaterial({ color: 0x4fc3f7, transparent: true, opacity: 0.9, side: THREE.DoubleSide, depthTest: false });

function finite(x, what) {
  if (typeof x !== 'number' || !Number.isFinite(x)) throw new Error(`${what} must be a finite number`);
  return x;
}

export class Pottery {
  constructor(viewer) {
    this.viewer = viewer;
    this.ref = null;
    this.speed = 0;
    this.stoppedWithProfileTool = false;
    this.toolShape = '';
    this.preview = null;       // {shape, size, falloff, kind, orientation, punch, rotation}
    this.spacing = 1;
    this.autoSpace = { on: false, lengthMm: 1, factor: 1.2 };
    this.level = 'balanced';
    this.stroke = null;        // {pointerId, x, y, boost, deep}
    this.inFlight = false;
    this.queued = null;
    this.hitCount = 0;
    this.raycaster = new THREE.Raycaster();
    this.ndc = new THREE.Vector2();
    this.radiusKey = null;
    this.radii = null;
    this.proxy = null;

    this.marks = [new THREE.InstancedMesh(new THREE.CircleGeometry(1, 20), PRESSED, MAX_MARKS),
      new THREE.InstancedMesh(new THREE.CircleGeometry(1, 20), RAISED, MAX_MARKS)];
    this.markNext = [0, 0];
    this.clears = 0;           // how often the drawn marks went (a mesh carrying them came)
    for (const m of this.marks) {
      m.count = 0;
      m.frustumCulled = false;
      m.renderOrder = 5;
      m.name = 'pottery-marks';
      viewer.mesh.add(m);
    }
    this.ring = new THREE.Mesh(new THREE.RingGeometry(0.8, 1, 40), PREVIEW);
    this.ring.visible = false;
    this.ring.renderOrder = 30;
    viewer.mesh.add(this.ring);

    this.onDown = (e) => this.pointerDown(e);
    this.onMove = (e) => this.pointerMove(e);
    this.onUp = (e) => this.pointerUp(e);
    this.lastFrame = 0;
    this.lastHitAt = 0;
    this.spinning = false;
  }

  get attached() { return this.ref !== null; }

  // ---- calls from the program ------------------------------------------------------------

  attach(ref, mode) {
    if (!ref || typeof ref.invokeMethodAsync !== 'function') throw new Error('viewer.attachPotteryInput: expected the pottery reference');
    if (typeof mode !== 'string') throw new Error('viewer.attachPotteryInput: the mode must be a text');
    this.detach();
    this.ref = ref;
    const c = this.viewer.container;
    c.addEventListener('pointerdown', this.onDown, true);
    c.addEventListener('pointermove', this.onMove, true);
    c.addEventListener('pointerup', this.onUp, true);
    c.addEventListener('pointercancel', this.onUp, true);
    c.classList.add('kel-pottery');
    this.addHoldControls();
    this.viewer.requestRender();
  }

  detach() {
    const c = this.viewer.container;
    c.removeEventListener('pointerdown', this.onDown, true);
    c.removeEventListener('pointermove', this.onMove, true);
    c.removeEventListener('pointerup', this.onUp, true);
    c.removeEventListener('pointercancel', this.onUp, true);
    c.classList.remove('kel-pottery', 'kel-pottery-busy');
    if (this.holdBar) this.holdBar.remove();
    this.holdBar = null;
    this.endHold();
    if (this.stroke) this.viewer.controls.enabled = true;
    this.stroke = null;
    this.ref = null;
  }

  setStoppedWithProfileTool(on) { this.stoppedWithProfileTool = !!on; }

  setWheelSpeed(speed) {
    this.speed = Math.max(0, Math.min(3, finite(speed, 'viewer.setWheelSpeed: the speed')));
    if (this.speed > 0 && !this.spinning) {
      this.spinning = true;
      this.lastFrame = performance.now();
      requestAnimationFrame((t) => this.spin(t));
    }
  }

  setToolShape(name) {
    if (typeof name !== 'string') throw new Error('viewer.setPotteryTool: the shape must be a text');
    this.toolShape = name;
    if (!name) this.ring.visible = false;
    this.viewer.requestRender();
  }

  setPerformance(level) {
    this.level = Object.hasOwn(PERFORMANCE_LEVELS, level) ? level : 'balanced';
    const ratio = Math.min(window.devicePixelRatio || 1, PERFORMANCE_LEVELS[this.level]);
    this.viewer.setPixelRatio(ratio);
  }

  setSpacing(spacing) { this.spacing = finite(spacing, 'viewer.setPatternSpacing: the spacing'); }

  setAutoSpace(on, lengthMm, factor) {
    this.autoSpace = { on: !!on, lengthMm: finite(lengthMm, 'viewer.setPatternAutoSpace: the length'), factor: finite(factor, 'viewer.setPatternAutoSpace: the factor') };
  }

  showPreview(shape, size, falloff, kind, orientation, punch, rotation) {
    if (typeof shape !== 'string' || typeof kind !== 'string') throw new Error('viewer.showToolPreview: the shape and the kind must be texts');
    this.preview = {
      shape, size: finite(size, 'viewer.showToolPreview: the size'), falloff: finite(falloff, 'viewer.showToolPreview: the falloff'),
      kind, orientation: String(orientation), punch: String(punch), rotation: finite(rotation, 'viewer.showToolPreview: the rotation'),
    };
    this.ring.scale.setScalar(Math.max(0.5, this.preview.size));
    this.viewer.requestRender();
  }

  // Draws the marks of one hit; answers with a short text for the status line.
  applyMarks(batch) {
    if (!Array.isArray(batch) || batch.length % MARK_STRIDE !== 0) {
      throw new Error(`viewer.evaluatePotteryPoints: the batch must hold ${MARK_STRIDE} numbers per mark`);
    }
    for (const x of batch) finite(x, 'viewer.evaluatePotteryPoints: every value');
    const heightMm = this.heightMm();
    const m = new THREE.Matrix4(), q = new THREE.Quaternion(), p = new THREE.Vector3(), s = new THREE.Vector3(), n = new THREE.Vector3();
    const z = new THREE.Vector3(0, 0, 1);
    for (let i = 0; i < batch.length; i += MARK_STRIDE) {
      const raised = batch[i] === 1 ? 1 : 0;
      const theta = batch[i + 1], hr = Math.min(1, Math.max(0, batch[i + 2])), radius = Math.max(0.2, batch[i + 3]);
      const r = this.radiusAt(hr) + (raised ? 0.3 : 0.15);
      n.set(Math.cos(theta), 0, Math.sin(theta));
      p.set(n.x * r, hr * heightMm, n.z * r);
      q.setFromUnitVectors(z, n);
      s.set(radius, radius, 1);
      m.compose(p, q, s);
      const mesh = this.marks[raised];
      const slot = this.markNext[raised] % MAX_MARKS;
      mesh.setMatrixAt(slot, m);
      this.markNext[raised]++;
      mesh.count = Math.min(MAX_MARKS, this.markNext[raised]);
      mesh.instanceMatrix.needsUpdate = true;
    }
    this.viewer.requestRender();
    return `marks ${this.marks[0].count + this.marks[1].count}`;
  }

  // The program's mesh now carries the marks: the drawn ones go.
  clearMarks() {
    for (const mesh of this.marks) mesh.count = 0;
    this.markNext = [0, 0];
    this.clears++;
    this.viewer.requestRender();
  }

  setBusy(busy) {
    this.viewer.container.classList.toggle('kel-pottery-busy', !!busy);
  }

  leaveInput() { this.detach(); }

  leaveOverlays() {
    this.clearMarks();
    this.ring.visible = false;
    this.preview = null;
  }

  leaveWheel() {
    this.speed = 0;
    this.viewer.mesh.rotation.set(0, 0, 0);
    this.viewer.requestRender();
  }

  // ---- the wheel ---------------------------------------------------------------------------

  spin(t) {
    if (this.speed <= 0 || this.viewer.disposed) {
      this.spinning = false;
      return;
    }
    const dt = Math.min(0.1, (t - this.lastFrame) / 1000);
    this.lastFrame = t;
    this.viewer.mesh.rotation.y -= this.speed * TURN_PER_SPEED * dt;
    // A pointer held still on a turning vessel keeps touching new places.
    if (this.stroke && t - this.lastHitAt >= HIT_INTERVAL_MS) this.touch(this.stroke);
    this.viewer.requestRender();
    requestAnimationFrame((next) => this.spin(next));
  }

  // ---- the surface -------------------------------------------------------------------------

  heightMm() {
    const g = this.viewer.potteryGeometry;
    if (g && g.heightMm > 0) return g.heightMm;
    const geo = this.viewer.geometry;
    if (!geo.boundingBox) geo.computeBoundingBox();
    return Math.max(1, geo.boundingBox ? geo.boundingBox.max.y : 1);
  }

  // Outer radius by height from the outer-surface vertices of the current mesh, and a light lathe
  // of the same outline that the raycaster tests instead of the full mesh.
  surface() {
    const pos = this.viewer.geometry.getAttribute('position');
    if (!pos) return null;
    const key = `${this.viewer.geometry.id}:${pos.version}:${this.viewer.potteryGeometry ? this.viewer.potteryGeometry.count : 0}`;
    if (this.radiusKey === key) return this.radii;
    const radii = new Float32Array(RADIUS_BINS);
    const h = this.heightMm();
    const g = this.viewer.potteryGeometry;
    const count = g && g.count > 0 ? Math.min(g.count, pos.count) : pos.count;
    const a = pos.array;
    for (let i = 0; i < count; i++) {
      const x = a[i * 3], y = a[i * 3 + 1], zz = a[i * 3 + 2];
      const bin = Math.min(RADIUS_BINS - 1, Math.max(0, Math.floor((y / h) * RADIUS_BINS)));
      const r = Math.hypot(x, zz);
      if (r > radii[bin]) radii[bin] = r;
    }
    // Empty bins take their lower neighbour's radius.
    for (let i = 1; i < RADIUS_BINS; i++) if (radii[i] === 0) radii[i] = radii[i - 1];
    this.radii = radii;
    this.radiusKey = key;
    const outline = [new THREE.Vector2(0, 0)];
    for (let i = 0; i < RADIUS_BINS; i += 2) outline.push(new THREE.Vector2(Math.max(0.01, radii[i]), ((i + 1) / RADIUS_BINS) * h));
    outline.push(new THREE.Vector2(0.01, h));
    if (this.proxy) {
      this.viewer.mesh.remove(this.proxy);
      this.proxy.geometry.dispose();
    }
    this.proxy = new THREE.Mesh(new THREE.LatheGeometry(outline, 72), PREVIEW);
    this.proxy.visible = false;
    this.proxy.name = 'pottery-hit-surface';
    this.viewer.mesh.add(this.proxy);
    this.proxy.updateMatrixWorld(true);
    return radii;
  }

  radiusAt(hr) {
    const radii = this.surface();
    if (!radii) return 0;
    return radii[Math.min(RADIUS_BINS - 1, Math.max(0, Math.floor(hr * RADIUS_BINS)))];
  }

  // Where the pointer touches the vessel, in the vessel's own frame; null when it misses.
  hitAt(clientX, clientY) {
    const v = this.viewer;
    if (!v.mesh.visible) return null;
    const rect = v.canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return null;
    this.ndc.set(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
    this.raycaster.setFromCamera(this.ndc, v.camera);
    if (!this.surface() || !this.proxy) return null;
    v.mesh.updateMatrixWorld(true);
    const hit = this.raycaster.intersectObject(this.proxy, false)[0];
    if (!hit) return null;
    const local = v.mesh.worldToLocal(hit.point.clone());
    const h = this.heightMm();
    // Facing out from the axis: the lathe's faces wind either way.
    const normal = new THREE.Vector3(local.x, 0, local.z);
    if (normal.lengthSq() < 1e-9) normal.set(1, 0, 0);
    normal.normalize();
    return { local, normal, theta: Math.atan2(local.z, local.x), heightRatio: local.y / h };
  }

  showRingAt(hit) {
    if (!this.preview || !this.toolShape || !hit) {
      if (this.ring.visible) {
        this.ring.visible = false;
        this.viewer.requestRender();
      }
      return;
    }
    this.ring.visible = true;
    this.ring.position.copy(hit.local).addScaledVector(hit.normal, 0.4);
    this.ring.quaternion.setFromUnitVectors(new THREE.Vector3(0, 0, 1), hit.normal);
    this.viewer.requestRender();
  }

  // Sends one hit; while one is on its way only the newest waiting touch is kept.
  sendHit(hit, boost, deep) {
    if (!this.ref) return;
    const args = [Math.min(1.5, Math.max(-0.5, hit.heightRatio)), hit.theta, boost, deep];
    if (this.inFlight) {
      this.queued = args;
      return;
    }
    this.inFlight = true;
    this.hitCount++;
    const ref = this.ref;
    ref.invokeMethodAsync('OnPotterySurfaceHit', ...args).catch(() => {}).finally(() => {
      this.inFlight = false;
      if (this.queued && this.ref === ref) {
        const next = this.queued;
        this.queued = null;
        this.sendHit({ heightRatio: next[0], theta: next[1] }, next[2], next[3]);
      }
    });
  }

  touch(s) {
    this.lastHitAt = performance.now();
    const hit = this.hitAt(s.x, s.y);
    this.showRingAt(hit);
    if (hit) this.sendHit(hit, s.boost, s.deep);
  }

  pointerDown(e) {
    if (!this.ref || e.button !== 0 || e.target !== this.viewer.canvas) return;
    const hit = this.hitAt(e.clientX, e.clientY);
    if (!hit) return;  // off the vessel the view turns as usual
    this.viewer.controls.enabled = false;
    e.preventDefault();
    this.stroke = { pointerId: e.pointerId, x: e.clientX, y: e.clientY, boost: e.shiftKey, deep: e.altKey };
    try { this.viewer.canvas.setPointerCapture(e.pointerId); } catch { /* the pointer is gone */ }
    this.ref.invokeMethodAsync('OnPotterySprayStart').catch(() => {});
    this.touch(this.stroke);
  }

  pointerMove(e) {
    if (!this.ref) return;
    if (this.stroke && e.pointerId === this.stroke.pointerId) {
      Object.assign(this.stroke, { x: e.clientX, y: e.clientY, boost: e.shiftKey, deep: e.altKey });
      this.touch(this.stroke);
    } else if (!this.stroke && e.target === this.viewer.canvas) {
      this.showRingAt(this.hitAt(e.clientX, e.clientY));
    }
  }

  pointerUp(e) {
    if (!this.stroke || e.pointerId !== this.stroke.pointerId) return;
    this.stroke = null;
    this.viewer.controls.enabled = true;
    try { this.viewer.canvas.releasePointerCapture(e.pointerId); } catch { /* already released */ }
    const ref = this.ref;
    if (!ref) return;
    // The end follows the last hit of the stroke.
    const end = () => ref.invokeMethodAsync('OnPotterySprayEnd').catch(() => {});
    if (!this.inFlight) {
      end();
      return;
    }
    const wait = setInterval(() => {
      if (this.inFlight || this.queued) return;
      clearInterval(wait);
      end();
    }, 5);
  }

  // ---- press and hold ------------------------------------------------------------------------

  addHoldControls() {
    const bar = document.createElement('div');
    bar.className = 'kel-pottery-hold';
    for (const [dir, text, label] of [[HOLD_HEIGHT, '⇕', 'Hold to make the vessel taller'], [HOLD_DIAMETER, '⇔', 'Hold to make the vessel wider']]) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = `kel-pottery-hold-${dir}`;
      b.textContent = text;
      b.title = label;
      b.setAttribute('aria-label', label);
      b.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        this.startHold(dir);
      });
      for (const ev of ['pointerup', 'pointerleave', 'pointercancel']) b.addEventListener(ev, () => this.endHold());
      bar.appendChild(b);
    }
    this.viewer.container.appendChild(bar);
    this.holdBar = bar;
  }

  startHold(direction) {
    if (!this.ref) return;
    this.endHold();
    const ref = this.ref;
    ref.invokeMethodAsync('OnPotteryScaleHoldStart', direction).catch(() => {});
    const tick = () => ref.invokeMethodAsync('OnPotteryScaleHoldTick').catch(() => {});
    tick();
    this.hold = { ref, timer: setInterval(tick, HOLD_INTERVAL_MS) };
  }

  endHold() {
    if (!this.hold) return;
    clearInterval(this.hold.timer);
    this.hold.ref.invokeMethodAsync('OnPotteryScaleHoldEnd').catch(() => {});
    this.hold = null;
  }
}
