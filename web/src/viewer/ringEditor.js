// The in-viewport profile editor: draggable handles on the profile's plane and its curve. A drag
// reports each new handle position through the program's callbacks, and the end of the drag.
import * as THREE from 'three';

const HANDLE = new THREE.MeshBasicMaterial({ color: 0xffb347, depthTest: false });
const HANDLE_HOT = new THREE.MeshBasicMaterial({ color: 0xffffff, depthTest: false });
const CURVE = new THREE.LineBasicMaterial({ color: 0xffb347, depthTest: false });

function points(list, what) {
  if (!Array.isArray(list)) throw new Error(`viewer.showRingEditor: ${what} must be an array`);
  return list.map((p, i) => {
    const x = Number(p && p.x), y = Number(p && p.y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) throw new Error(`viewer.showRingEditor: ${what}[${i}] is not a point`);
    return { x, y };
  });
}

export class RingEditor {
  constructor(viewer) {
    this.viewer = viewer;
    this.group = new THREE.Group();
    this.group.name = 'ring-editor';
    viewer.modelGroup.add(this.group);
    this.callbacks = null;
    this.handles = [];
    this.drag = null;
    this.raycaster = new THREE.Raycaster();
    this.plane = new THREE.Plane(new THREE.Vector3(0, 0, 1), 0);
    const canvas = viewer.canvas;
    canvas.addEventListener('pointerdown', (e) => this.onDown(e));
    canvas.addEventListener('pointermove', (e) => this.onMove(e));
    canvas.addEventListener('pointerup', (e) => this.onUp(e));
    canvas.addEventListener('pointercancel', (e) => this.onUp(e));
  }

  setCallbacks(ref) {
    if (ref !== null && (typeof ref !== 'object' || typeof ref.invokeMethodAsync !== 'function')) throw new Error('viewer.setRingEditorCallbacks: expected the editor reference or null');
    this.callbacks = ref;
  }

  show(p) {
    if (!p || typeof p !== 'object') throw new Error('viewer.showRingEditor: the payload must be an object');
    const handles = points(p.handles, 'handles');
    const curve = points(p.curve, 'curve');
    for (const k of ['height', 'radiusBase', 'scaleX', 'scaleZ']) {
      if (typeof p[k] !== 'number' || !Number.isFinite(p[k])) throw new Error(`viewer.showRingEditor: ${k} must be a finite number`);
    }
    this.hide();
    this.scale = { height: p.height, rx: p.radiusBase * p.scaleX };
    const size = Math.max(1.5, p.height * 0.015);
    const geo = new THREE.SphereGeometry(size, 16, 12);
    this.handles = handles.map((h, i) => {
      const m = new THREE.Mesh(geo, HANDLE);
      m.position.copy(this.toScene(h));
      m.renderOrder = 20;
      m.userData.index = i;
      this.group.add(m);
      return m;
    });
    const line = new THREE.Line(new THREE.BufferGeometry().setFromPoints(curve.map((c) => this.toScene(c))), CURVE);
    line.renderOrder = 19;
    this.group.add(line);
    this.viewer.requestRender();
  }

  hide() {
    if (!this.group.children.length) {
      this.drag = null;
      return;
    }
    for (const child of [...this.group.children]) {
      this.group.remove(child);
      child.geometry.dispose();
    }
    this.handles = [];
    this.drag = null;
    this.viewer.requestRender();
  }

  toScene(p) { return new THREE.Vector3(p.x * this.scale.rx, p.y * this.scale.height, 0); }

  pick(e) {
    const rect = this.viewer.canvas.getBoundingClientRect();
    const ndc = new THREE.Vector2(((e.clientX - rect.left) / rect.width) * 2 - 1, -((e.clientY - rect.top) / rect.height) * 2 + 1);
    this.raycaster.setFromCamera(ndc, this.viewer.camera);
    return ndc;
  }

  onDown(e) {
    if (!this.handles.length || e.button !== 0) return;
    this.pick(e);
    const hit = this.raycaster.intersectObjects(this.handles, false)[0];
    if (!hit) return;
    e.stopPropagation();
    e.preventDefault();
    this.drag = { index: hit.object.userData.index, pointerId: e.pointerId };
    hit.object.material = HANDLE_HOT;
    this.viewer.controls.enabled = false;
    this.viewer.canvas.setPointerCapture(e.pointerId);
    this.viewer.requestRender();
  }

  onMove(e) {
    if (!this.drag || e.pointerId !== this.drag.pointerId) return;
    this.pick(e);
    // The profile's plane, turned with the model.
    const plane = this.plane.clone().applyMatrix4(this.group.matrixWorld);
    const hitPoint = new THREE.Vector3();
    if (!this.raycaster.ray.intersectPlane(plane, hitPoint)) return;
    const local = this.group.worldToLocal(hitPoint);
    const x = Math.max(0, local.x / this.scale.rx);
    const y = Math.min(1, Math.max(0, local.y / this.scale.height));
    const handle = this.handles[this.drag.index];
    handle.position.copy(this.toScene({ x, y }));
    this.viewer.requestRender();
    if (this.callbacks) this.callbacks.invokeMethodAsync('OnProfileHandleDragged', this.drag.index, x, y).catch(() => {});
  }

  onUp(e) {
    if (!this.drag || e.pointerId !== this.drag.pointerId) return;
    const { index } = this.drag;
    this.drag = null;
    if (this.handles[index]) this.handles[index].material = HANDLE;
    this.viewer.controls.enabled = true;
    if (this.viewer.canvas.hasPointerCapture(e.pointerId)) this.viewer.canvas.releasePointerCapture(e.pointerId);
    this.viewer.requestRender();
    if (this.callbacks) this.callbacks.invokeMethodAsync('OnProfileHandleDragEnd', index).catch(() => {});
  }
}
