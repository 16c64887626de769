// Named camera views: each looks at the model from one direction.
import * as THREE from 'three';
import { VIEWS } from '../rules.js';

const V = (x, y, z) => new THREE.Vector3(x, y, z);
const DIRECTIONS = {
  front: V(0, 0, 1),
  back: V(0, 0, -1),
  left: V(-1, 0, 0),
  right: V(1, 0, 0),
  top: V(0, 1, 0.01),
  bottom: V(0, -1, 0.01),
  'front-left': V(-1, 0.35, 1),
  'three-quarter': V(1, 0.55, 1.6),
  'back-right': V(1, 0.35, -1),
  below: V(0.6, -0.8, 1),
};
if (Object.keys(DIRECTIONS).join() !== VIEWS.join()) throw new Error('every view needs its direction');

export function setView(viewer, name) {
  const dir = DIRECTIONS[name];
  // An unknown name is ignored, as the program passes names through unchecked.
  if (!dir) return false;
  viewer.lookFrom(dir);
  viewer.view = name;
  return true;
}
