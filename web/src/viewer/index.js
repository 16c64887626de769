// The viewer's page functions, registered under the names the program calls.
import * as THREE from 'three';
import { Viewer, VIEW_ONLY } from './Viewer.js';
import { Lighting } from './rendering.js';
import { Floor } from './floor.js';
import { setView } from './views.js';
import { Dimensions } from './dimensions.js';
import { RingEditor } from './ringEditor.js';
import { PathPreview } from './pathPreview.js';
import { ReferenceMesh, LayerHighlight } from './reference.js';
import { Pottery } from './pottery.js';
import { float32From, uint32From, indicesFrom } from './decode.js';
import { DISPLAY_MODES } from '../rules.js';

let v = null;

// Timings of the last mesh upload, read by the page benchmark.
// Times are from the arrival of the call's text; framesMs is the part spent waiting for its
// binary frames (0 when the buffers came as Base64 text).
export const meshStats = { receivedAt: 0, framesMs: 0, decodedMs: 0, readyMs: 0, bytes: 0, vertices: 0 };

function viewer() {
  if (!v) throw new Error('The 3D viewer is not set up (viewer.init was not called).');
  return v;
}

function init(containerId) {
  const el = typeof containerId === 'string' ? document.getElementById(containerId) : null;
  if (!el) throw new Error(`viewer.init: there is no element '${containerId}' to draw into`);
  if (v && v.container === el && el.contains(v.canvas)) return;
  if (v) v.dispose();
  v = new Viewer(el);
  v.lighting = new Lighting(v);
  v.floor = new Floor(v);
  v.dimensions = new Dimensions(v);
  v.ringEditor = new RingEditor(v);
  v.path = new PathPreview(v);
  v.reference = new ReferenceMesh(v);
  v.layer = new LayerHighlight(v);
  v.pottery = new Pottery(v);
  window.kelmoraViewer = v;
  window.kelmoraMeshStats = meshStats;
  v.requestRender();
}

// Each buffer is Base64 text, or the bytes of a binary frame when it is large; indices may come in
// a shorter form (see decode.js).
function setMesh(positionsData, indicesData, normalsData) {
  const t0 = performance.now();
  const positions = float32From(positionsData, 'viewer.setMesh positions');
  const indices = indicesData == null ? null : indicesFrom(indicesData, 'viewer.setMesh indices');
  const normals = normalsData == null ? null : float32From(normalsData, 'viewer.setMesh normals');
  const t1 = performance.now();
  const view = viewer();
  view.setMesh(positions, indices, normals);
  const stats = window.kelmora && window.kelmora.stats;
  meshStats.receivedAt = (stats && stats.lastReceived) || t0;
  meshStats.framesMs = positionsData instanceof Uint8Array && stats ? stats.lastFramesMs : 0;
  // What the call brought: its text and its frames.
  meshStats.bytes = positionsData instanceof Uint8Array && stats ? stats.lastBytes : 0;
  meshStats.decodedMs = t1 - meshStats.receivedAt;
  meshStats.readyMs = performance.now() - meshStats.receivedAt;
  meshStats.vertices = positions.length / 3;
}

function number(x, what) {
  if (typeof x !== 'number' || !Number.isFinite(x)) throw new Error(`${what} must be a finite number`);
  return x;
}

function thumbnail(size) {
  const view = viewer();
  const n = Number.isInteger(size) && size > 0 && size <= 2048 ? size : 256;
  const r = view.renderer;
  const oldSize = r.getSize(new THREE.Vector2());
  const oldRatio = r.getPixelRatio();
  const oldAspect = view.camera.aspect;
  try {
    r.setPixelRatio(1);
    r.setSize(n, n, false);
    view.camera.aspect = 1;
    view.camera.updateProjectionMatrix();
    view.prepareShadows();
    r.render(view.scene, view.camera);
    const out = document.createElement('canvas');
    out.width = n;
    out.height = n;
    const ctx = out.getContext('2d');
    view.lighting.paintBackground(ctx, n, n);
    ctx.drawImage(r.domElement, 0, 0, n, n);
    const url = out.toDataURL('image/png');
    return url.slice(url.indexOf(',') + 1);
  } finally {
    r.setPixelRatio(oldRatio);
    r.setSize(oldSize.x, oldSize.y, false);
    view.camera.aspect = oldAspect;
    view.camera.updateProjectionMatrix();
    view.requestRender(VIEW_ONLY);
  }
}

export const viewerFunctions = {
  'viewer.init': init,
  'viewer.setSurfaceColor': (hex) => viewer().setSurfaceColor(hex),
  'viewer.setMesh': setMesh,
  'viewer.setPotteryGeometry': (count, heightMm, radiusBaseMm, wallMm) => {
    if (!Number.isInteger(count) || count < 0) throw new Error('viewer.setPotteryGeometry: the vertex count must be a whole number');
    viewer().potteryGeometry = {
      count, heightMm: number(heightMm, 'the height'), radiusBaseMm: number(radiusBaseMm, 'the radius base'), wallMm: number(wallMm, 'the wall thickness'),
    };
  },
  'viewer.resetMeshRotation': () => { viewer().modelGroup.rotation.set(0, 0, 0); viewer().requestRender(); },
  'viewer.setMeshRotation': (x, y, z) => {
    viewer().modelGroup.rotation.set(number(x, 'X'), number(y, 'Y'), number(z, 'Z'));
    viewer().requestRender();
  },
  'viewer.setModelVisible': (visible) => viewer().setModelVisible(visible),
  'viewer.showPathPreview': (positions, colors, ideal, inPierce, droop, options) => viewer().path.show(positions, colors, ideal, inPierce, droop, options),
  'viewer.clearPathPreview': () => viewer().path.clear(),
  'viewer.applyRendering': (payload) => viewer().lighting.apply(payload),
  'viewer.setView': (name) => { setView(viewer(), name); },
  'viewer.setDisplayMode': (mode) => {
    // An unknown mode is ignored: the program passes names through unchecked.
    if (DISPLAY_MODES.includes(mode)) viewer().setDisplayMode(mode);
  },
  'viewer.setGrid': (visible) => viewer().floor.setGrid(visible),
  'viewer.resetCamera': () => viewer().resetCamera(),
  'viewer.notifyLayoutChanged': () => viewer().resize(),
  'viewer.setDimensions': (payload) => viewer().dimensions.set(payload),
  'viewer.setBuildPlate': (payload) => viewer().floor.setBuildPlate(payload),
  'viewer.setRingEditorCallbacks': (ref) => viewer().ringEditor.setCallbacks(ref),
  'viewer.showRingEditor': (payload) => viewer().ringEditor.show(payload),
  'viewer.hideRingEditor': () => viewer().ringEditor.hide(),
  'viewer.showLayerHighlight': (points) => viewer().layer.show(points),
  'viewer.clearLayerHighlight': () => viewer().layer.clear(),
  'viewer.captureThumbnail': thumbnail,
  'viewer.setReferenceMesh': (positionsData, indicesData) => viewer().reference.set(
    float32From(positionsData, 'viewer.setReferenceMesh positions'), uint32From(indicesData, 'viewer.setReferenceMesh indices')),
  'viewer.clearReferenceMesh': () => viewer().reference.clear(),
  'viewer.setReferenceVisible': (visible) => viewer().reference.setVisible(visible),
  'viewer.setReferenceOpacity': (opacity) => viewer().reference.setOpacity(opacity),
  'viewer.setReferenceTransform': (...values) => viewer().reference.setTransform(values),
  // Pottery mode.
  'viewer.attachPotteryInput': (ref, mode) => viewer().pottery.attach(ref, mode),
  'viewer.setSurfaceToolActive': (on) => viewer().pottery.setStoppedWithProfileTool(on),
  'viewer.setWheelSpeed': (speed) => viewer().pottery.setWheelSpeed(speed),
  'viewer.setPotteryTool': (shape) => viewer().pottery.setToolShape(shape),
  'viewer.setPotteryPerformance': (level) => viewer().pottery.setPerformance(level),
  'viewer.setPatternSpacing': (spacing) => viewer().pottery.setSpacing(spacing),
  'viewer.setPatternAutoSpace': (on, lengthMm, factor) => viewer().pottery.setAutoSpace(on, lengthMm, factor),
  'viewer.showToolPreview': (...args) => viewer().pottery.showPreview(...args),
  'viewer.clearPotteryOverlay': () => viewer().pottery.clearMarks(),
  'viewer.evaluatePotteryPoints': (batch) => viewer().pottery.applyMarks(batch),
  'viewer.setPotteryBusy': (busy) => viewer().pottery.setBusy(busy),
  'viewer.leavePottery1': () => viewer().pottery.leaveInput(),
  'viewer.leavePottery2': () => viewer().pottery.leaveOverlays(),
  'viewer.leavePottery3': () => viewer().pottery.leaveWheel(),
};

export function registerViewer(register) {
  for (const [name, fn] of Object.entries(viewerFunctions)) register(name, fn);
}
