// A reference mesh imported beside the model (see-through), and the outline of the selected layer.
import * as THREE from 'three';

export class ReferenceMesh {
  constructor(viewer) {
    this.viewer = viewer;
    this.material = new THREE.MeshStandardMaterial({ color: 0x7fb2e5, roughness: 0.7, metalness: 0, transparent: true, opacity: 0.35, depthWrite: false, side: THREE.DoubleSide });
    this.mesh = null;
    this.wantVisible = true;
  }

  set(positions, indices) {
    if (positions.length % 3 !== 0 || indices.length % 3 !== 0) throw new Error('viewer.setReferenceMesh: the buffers are not whole vertices and triangles');
    const n = positions.length / 3;
    for (let i = 0; i < indices.length; i++) if (indices[i] >= n) throw new Error('viewer.setReferenceMesh: an index names no vertex');
    this.clear();
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    g.setIndex(new THREE.BufferAttribute(indices, 1));
    g.computeVertexNormals();
    this.mesh = new THREE.Mesh(g, this.material);
    this.mesh.name = 'reference';
    this.mesh.visible = this.wantVisible;
    if (this.transform) this.applyTransform();
    this.viewer.scene.add(this.mesh);
    this.viewer.requestRender();
  }

  clear() {
    if (!this.mesh) return;
    this.viewer.scene.remove(this.mesh);
    this.mesh.geometry.dispose();
    this.mesh = null;
    this.viewer.requestRender();
  }

  setVisible(v) {
    if (typeof v !== 'boolean') throw new Error('viewer.setReferenceVisible: the argument must be true or false');
    this.wantVisible = v;
    if (this.mesh) this.mesh.visible = v;
    this.viewer.requestRender();
  }

  setOpacity(o) {
    if (typeof o !== 'number' || !Number.isFinite(o)) throw new Error('viewer.setReferenceOpacity: the opacity must be a number');
    this.material.opacity = Math.min(1, Math.max(0, o));
    this.viewer.requestRender();
  }

  /** Offset in millimetres, rotation in degrees about X, Y and Z, uniform scale. */
  setTransform(values) {
    if (values.length !== 7 || !values.every((v) => typeof v === 'number' && Number.isFinite(v))) throw new Error('viewer.setReferenceTransform: expected seven finite numbers');
    if (!(values[6] > 0)) throw new Error('viewer.setReferenceTransform: the scale must be above 0');
    this.transform = values;
    this.applyTransform();
  }

  applyTransform() {
    if (!this.mesh || !this.transform) return;
    const [x, y, z, rx, ry, rz, s] = this.transform;
    const d = THREE.MathUtils.degToRad;
    this.mesh.position.set(x, y, z);
    this.mesh.rotation.set(d(rx), d(ry), d(rz));
    this.mesh.scale.setScalar(s);
    this.viewer.requestRender();
  }
}

export class LayerHighlight {
  constructor(viewer) {
    this.viewer = viewer;
    this.line = null;
    this.material = new THREE.LineBasicMaterial({ color: 0x4fc3f7, depthTest: false, transparent: true });
  }

  show(points) {
    if (!Array.isArray(points) || points.length % 3 !== 0 || !points.every((v) => typeof v === 'number' && Number.isFinite(v))) {
      throw new Error('viewer.showLayerHighlight: expected x, y, z numbers per point');
    }
    this.clear();
    if (points.length < 6) return;
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.Float32BufferAttribute(points, 3));
    this.line = new THREE.LineLoop(g, this.material);
    this.line.renderOrder = 15;
    this.line.name = 'layer-highlight';
    this.viewer.modelGroup.add(this.line);
    this.viewer.requestRender();
  }

  clear() {
    if (!this.line) return;
    this.viewer.modelGroup.remove(this.line);
    this.line.geometry.dispose();
    this.line = null;
    this.viewer.requestRender();
  }
}
