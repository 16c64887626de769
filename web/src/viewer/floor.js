// The floor grid and the printer's build plate under the vessel (the plate's top is the floor).
import * as THREE from 'three';
import { PLATE_ROUND } from '../rules.js';

const PLATE_THICKNESS = 4;

export class Floor {
  constructor(viewer) {
    this.viewer = viewer;
    this.grid = new THREE.GridHelper(400, 40, 0x8a8f96, 0x5a5f66);
    this.grid.material.transparent = true;
    this.grid.material.opacity = 0.55;
    this.grid.position.y = 0.05;
    this.grid.name = 'grid';
    viewer.scene.add(this.grid);
    this.plate = null;
    this.plateMaterial = new THREE.MeshStandardMaterial({ color: 0x6f737a, roughness: 0.85, metalness: 0.05 });
  }

  setGrid(visible) {
    if (typeof visible !== 'boolean') throw new Error('viewer.setGrid: the argument must be true or false');
    this.grid.visible = visible;
    this.viewer.requestRender();
  }

  setBuildPlate(p) {
    if (!p || typeof p !== 'object') throw new Error('viewer.setBuildPlate: the plate must be an object');
    const size = (name) => {
      const v = p[name];
      if (typeof v !== 'number' || !Number.isFinite(v) || v < 0 || v > 100000) throw new Error(`viewer.setBuildPlate: ${name} must be a length from 0 to 100000 mm`);
      return v;
    };
    const w = size('widthMm'), d = size('depthMm'), dia = size('diameterMm');
    size('heightMm');
    const round = p.shape === PLATE_ROUND;
    if (this.plate) {
      this.viewer.scene.remove(this.plate);
      this.plate.geometry.dispose();
      this.plate = null;
    }
    this.plateShape = round ? 'round' : 'rect';
    if (p.visible && (round ? dia > 0 : w > 0 && d > 0)) {
      const geo = round ? new THREE.CylinderGeometry(dia / 2, dia / 2, PLATE_THICKNESS, 96) : new THREE.BoxGeometry(w, PLATE_THICKNESS, d);
      this.plate = new THREE.Mesh(geo, this.plateMaterial);
      this.plate.name = 'build-plate';
      this.plate.position.y = -PLATE_THICKNESS / 2;
      this.plate.receiveShadow = true;
      this.viewer.scene.add(this.plate);
      // The grid spans the plate.
      const span = round ? dia : Math.max(w, d);
      this.grid.scale.setScalar(Math.max(0.25, span / 400));
    } else {
      this.grid.scale.setScalar(1);
    }
    this.viewer.requestRender();
  }
}
