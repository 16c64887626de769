// The 3D scene: renderer, camera with orbit, pan and zoom, the model mesh and its material, and
// a render loop that draws only when something changed. Everything it shows comes from the calls.
// The camera frames the vessel until the user moves it: a mesh that no longer fits the view (or
// shrinks well below the size framed) and a canvas of another shape frame it again, from the
// same direction; small edits leave the camera alone. A camera the user turned, panned or zoomed
// stays where they put it, until a view or the camera reset frames the vessel again.
// When a full frame costs more than the budget, frames drawn while the user drags and the first
// frame of a new mesh (every mesh follows an edit) are drawn cheaply (half the resolution, no
// antialiasing, the shadow maps kept) and the full picture follows once input pauses.
import * as THREE from 'three';
import { maxIndex } from './decode.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { CSS2DRenderer } from 'three/addons/renderers/CSS2DRenderer.js';

const DEFAULT_SURFACE = 0xc9a27e;
// A full frame slower than this makes drag frames cheap.
const FRAME_BUDGET_MS = 50;
// Input this long ago still counts as a drag in progress (or longer, when frames are slower).
const INPUT_PAUSE_MS = 200;
// A press alone (a click) is no drag; a held pointer that moves, the wheel and a slider are.
const INPUT_EVENTS = ['pointermove', 'wheel', 'input'];
// A vessel framed again is this far inside the view (the distance past the one that just fits).
const FRAME_MARGIN = 1.05;
// A vessel shrunk to under this share of the size framed is framed again.
const REFRAME_SHRINK = 0.7;

// The box and sphere three.js would compute, in two plain passes over the array (its own
// methods read every vertex through accessors, several times slower on a large mesh).
function setBounds(geometry, p) {
  let x0 = Infinity, y0 = Infinity, z0 = Infinity, x1 = -Infinity, y1 = -Infinity, z1 = -Infinity;
  for (let i = 0; i < p.length; i += 3) {
    const x = p[i], y = p[i + 1], z = p[i + 2];
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
    if (z < z0) z0 = z;
    if (z > z1) z1 = z;
  }
  const box = new THREE.Box3();
  if (p.length > 0) box.set(new THREE.Vector3(x0, y0, z0), new THREE.Vector3(x1, y1, z1));
  const center = box.getCenter(new THREE.Vector3());
  let r2 = 0;
  for (let i = 0; i < p.length; i += 3) {
    const dx = p[i] - center.x, dy = p[i + 1] - center.y, dz = p[i + 2] - center.z;
    const d = dx * dx + dy * dy + dz * dz;
    if (d > r2) r2 = d;
  }
  geometry.boundingBox = box;
  geometry.boundingSphere = new THREE.Sphere(center, p.length > 0 ? Math.sqrt(r2) : -1);
}

// The normals three.js would compute (area-weighted sums over the triangles, then unit length),
// with the same arithmetic, in plain passes over the arrays: its own method reads and writes
// every vertex through accessors, several times slower on a large mesh.
function setNormals(geometry) {
  const p = geometry.attributes.position.array;
  const index = geometry.index.array;
  const n = new Float32Array(p.length);
  for (let i = 0; i < index.length; i += 3) {
    const a = 3 * index[i], b = 3 * index[i + 1], c = 3 * index[i + 2];
    const bx = p[b], by = p[b + 1], bz = p[b + 2];
    const cbx = p[c] - bx, cby = p[c + 1] - by, cbz = p[c + 2] - bz;
    const abx = p[a] - bx, aby = p[a + 1] - by, abz = p[a + 2] - bz;
    const x = cby * abz - cbz * aby, y = cbz * abx - cbx * abz, z = cbx * aby - cby * abx;
    n[a] += x; n[a + 1] += y; n[a + 2] += z;
    n[b] += x; n[b + 1] += y; n[b + 2] += z;
    n[c] += x; n[c + 1] += y; n[c + 2] += z;
  }
  for (let i = 0; i < n.length; i += 3) {
    const x = n[i], y = n[i + 1], z = n[i + 2];
    const s = 1 / (Math.sqrt(x * x + y * y + z * z) || 1);
    n[i] = x * s; n[i + 1] = y * s; n[i + 2] = z * s;
  }
  geometry.setAttribute('normal', new THREE.BufferAttribute(n, 3));
}

export const VIEW_ONLY = 'view';

export class Viewer {
  constructor(container) {
    this.container = container;
    container.classList.add('kel-viewer');
    this.renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
    this.pixelRatio = Math.min(window.devicePixelRatio || 1, 2);
    this.renderer.setPixelRatio(this.pixelRatio);
    this.renderer.setClearColor(0x000000, 0);
    this.renderer.shadowMap.enabled = true;
    // Shadow maps are drawn again only when the scene changed, not for a new view of it.
    this.renderer.shadowMap.autoUpdate = false;
    this.shadowsStale = true;
    this.canvas = this.renderer.domElement;
    this.canvas.classList.add('kel-viewer-canvas');
    this.canvas.setAttribute('aria-label', 'The vessel in 3D: drag to turn, right-drag to pan, wheel to zoom');
    this.canvas.tabIndex = 0;
    container.appendChild(this.canvas);

    this.labels = new CSS2DRenderer();
    this.labels.domElement.classList.add('kel-viewer-labels');
    container.appendChild(this.labels.domElement);

    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(47, 1, 0.1, 1000);
    this.controls = new OrbitControls(this.camera, this.canvas);
    this.controls.enableDamping = false;
    this.controls.screenSpacePanning = true;
    this.controls.addEventListener('change', () => {
      if (this.controlsHeld) this.userCamera = true;
      this.requestRender(VIEW_ONLY);
    });
    // Only a change while the user holds the controls is theirs (a click alone moves nothing).
    this.controls.addEventListener('start', () => { this.controlsHeld = true; });
    this.controls.addEventListener('end', () => { this.controlsHeld = false; });
    this.userCamera = false;
    this.framedRadius = 0;

    // The model group carries the display rotation; the mesh sits in it.
    this.modelGroup = new THREE.Group();
    this.scene.add(this.modelGroup);
    this.material = new THREE.MeshPhysicalMaterial({ color: DEFAULT_SURFACE, roughness: 0.64, metalness: 0.5, flatShading: true, side: THREE.DoubleSide });
    this.geometry = new THREE.BufferGeometry();
    this.mesh = new THREE.Mesh(this.geometry, this.material);
    this.mesh.castShadow = true;
    this.mesh.receiveShadow = true;
    this.mesh.visible = false;
    this.modelGroup.add(this.mesh);
    this.heldIndex = null;
    this.heldMaxIndex = -1;
    this.bounds = new THREE.Box3(new THREE.Vector3(-75, 0, -75), new THREE.Vector3(75, 200, 75));

    this.cameraNear = 0.1;
    this.cameraFar = 1000;
    this.displayMode = 'solid';
    this.surfaceColor = DEFAULT_SURFACE;
    this.frame = 0;
    this.pending = false;
    this.listeners = [];
    this.budgetMs = FRAME_BUDGET_MS;
    this.fullFrameMs = 0;
    this.cheapFrameMs = 0;
    this.cheapFrame = false;
    this.cheapFrames = 0;
    this.freshMesh = false;
    this.lastInputAt = -Infinity;
    this.restTimer = 0;
    this.onInput = (e) => {
      if (e.type === 'pointermove' && !e.buttons) return;
      if (e.type === 'input' && e.target.type !== 'range') return;
      this.lastInputAt = performance.now();
    };
    for (const type of INPUT_EVENTS) document.addEventListener(type, this.onInput, { capture: true, passive: true });

    this.resizeObserver = new ResizeObserver(() => this.resize());
    this.resizeObserver.observe(container);
    this.resize();
    this.resetCamera();
  }

  /** Draws on the next animation frame (once, however often it is asked); VIEW_ONLY when only the camera or the canvas changed. */
  requestRender(what) {
    if (what !== VIEW_ONLY) this.shadowsStale = true;
    if (this.pending || this.disposed) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.renderNow();
    });
  }

  /** Lets the next render draw the shadow maps when the scene changed since they were drawn. */
  prepareShadows() {
    this.renderer.shadowMap.needsUpdate = this.shadowsStale;
    this.shadowsStale = false;
  }

  dragging() { return performance.now() - this.lastInputAt < this.pauseMs(); }

  renderNow() {
    if (this.disposed) return;
    const cheap = this.fullFrameMs > this.budgetMs && (this.freshMesh || this.dragging());
    this.freshMesh = false;
    for (const fn of this.listeners) fn();
    if (cheap) {
      this.drawCheap();
    } else {
      this.prepareShadows();
      this.renderer.render(this.scene, this.camera);
    }
    this.labels.render(this.scene, this.camera);
    this.frame++;
    this.cheapFrame = cheap;
    if (cheap) this.cheapFrames++;
    // The frame's cost shows as the wait for the next animation frame, once it has been drawn.
    const t0 = performance.now();
    requestAnimationFrame(() => {
      const ms = performance.now() - t0;
      if (cheap) this.cheapFrameMs = ms;
      else this.fullFrameMs = ms;
      if (!cheap && ms > this.budgetMs) setTimeout(() => this.prepareCheap());
    });
    if (cheap) this.drawAtRest();
  }

  // The scene at a lower resolution into a target of its own without antialiasing (which costs
  // as much as the rest of a software frame), then stretched over the canvas; the stretch does the
  // tone mapping and colour space the canvas gets. Half floats keep the light above 1 for it.
  // The shadow maps are kept; where the scene changed since they were drawn they no longer fit
  // it, and the frame shows no shadows.
  drawCheap() {
    const r = this.renderer;
    r.shadowMap.needsUpdate = false;
    const unfit = [];
    if (this.shadowsStale) {
      this.scene.traverseVisible((o) => {
        if (o.isLight && o.castShadow && o.shadow.intensity > 0) unfit.push([o.shadow, o.shadow.intensity]);
      });
      for (const [shadow] of unfit) shadow.intensity = 0;
    }
    r.setRenderTarget(this.cheapTarget());
    try {
      r.render(this.scene, this.camera);
    } finally {
      for (const [shadow, intensity] of unfit) shadow.intensity = intensity;
      r.setRenderTarget(null);
    }
    r.render(this.stretchScene, this.stretchCamera);
  }

  /** The target of cheap frames, made or resized for the canvas's size now. */
  cheapTarget() {
    const r = this.renderer;
    const size = r.getSize(new THREE.Vector2());
    const scale = Math.max(0.5, this.pixelRatio / 2);
    const w = Math.max(1, Math.round(size.x * scale));
    const h = Math.max(1, Math.round(size.y * scale));
    if (!this.cheap) {
      const float = r.extensions.has('EXT_color_buffer_half_float') || r.extensions.has('EXT_color_buffer_float');
      const target = new THREE.WebGLRenderTarget(w, h, { type: float ? THREE.HalfFloatType : THREE.UnsignedByteType });
      const stretch = new THREE.Mesh(new THREE.PlaneGeometry(2, 2),
        new THREE.MeshBasicMaterial({ map: target.texture, blending: THREE.NoBlending, depthTest: false, depthWrite: false }));
      stretch.frustumCulled = false;
      this.stretchScene = new THREE.Scene();
      this.stretchScene.add(stretch);
      this.stretchCamera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0, 1);
      this.cheap = { target, stretch };
    } else if (this.cheap.target.width !== w || this.cheap.target.height !== h) {
      this.cheap.target.setSize(w, h);
    }
    return this.cheap.target;
  }

  // A cheap frame drawn once where no one sees it, after a slow full frame, when it has programs
  // no cheap frame drew with yet: software WebGL builds its code for a program at its first draw,
  // which made the first cheap frame slower than a full one.
  prepareCheap() {
    const r = this.renderer;
    const programs = () => r.info.programs.map((p) => p.id).join();
    if (this.disposed || programs() === this.cheapPrograms) return;
    r.shadowMap.needsUpdate = false;
    r.setRenderTarget(this.cheapTarget());
    try {
      r.render(this.scene, this.camera);
    } finally {
      r.setRenderTarget(null);
    }
    // The stretch over the canvas can only be compiled: drawn, it would show.
    r.compile(this.stretchScene, this.stretchCamera);
    this.cheapPrograms = programs();
  }

  // Pointer moves come at most once a frame: a pause is longer than the gap slow frames make.
  pauseMs() { return Math.max(INPUT_PAUSE_MS, 2 * this.cheapFrameMs); }

  // The full picture once input pauses, after cheap frames.
  drawAtRest() {
    clearTimeout(this.restTimer);
    const wait = Math.max(0, this.lastInputAt + this.pauseMs() - performance.now());
    this.restTimer = setTimeout(() => {
      if (this.disposed || !this.cheapFrame) return;
      if (this.dragging()) this.drawAtRest();
      else this.requestRender(VIEW_ONLY);
    }, wait + 1);
  }

  /** The pixel ratio of the full picture. */
  setPixelRatio(ratio) {
    this.pixelRatio = ratio;
    this.renderer.setPixelRatio(ratio);
    this.resize();
  }

  onBeforeRender(fn) { this.listeners.push(fn); }

  resize() {
    const w = Math.max(1, this.container.clientWidth);
    const h = Math.max(1, this.container.clientHeight);
    this.renderer.setSize(w, h, false);
    this.canvas.style.width = '100%';
    this.canvas.style.height = '100%';
    this.labels.setSize(w, h);
    const aspect = w / h;
    const reshaped = aspect !== this.camera.aspect;
    this.camera.aspect = aspect;
    this.camera.updateProjectionMatrix();
    if (reshaped && this.framed && !this.userCamera) this.reframe();
    this.requestRender(VIEW_ONLY);
  }

  /** Replaces the model mesh; null indices keep the triangles held. */
  setMesh(positions, indices, normals) {
    if (positions.length % 3 !== 0) throw new Error('viewer.setMesh: positions are not whole x, y, z triples');
    const vertexCount = positions.length / 3;
    let index = this.heldIndex;
    let max = this.heldMaxIndex;
    if (indices) {
      if (indices.length % 3 !== 0) throw new Error('viewer.setMesh: indices are not whole triangles');
      index = new THREE.BufferAttribute(indices, 1);
      max = maxIndex(indices);
    } else if (!index) {
      throw new Error('viewer.setMesh: no indices were sent and none are held');
    }
    if (max >= vertexCount) throw new Error(`viewer.setMesh: an index (${max}) names no vertex of the ${vertexCount} sent`);
    if (normals && normals.length !== positions.length) throw new Error('viewer.setMesh: there must be one normal per vertex');
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    geometry.setIndex(index);
    if (normals) geometry.setAttribute('normal', new THREE.BufferAttribute(normals, 3));
    setBounds(geometry, positions);
    const old = this.geometry;
    this.geometry = geometry;
    this.mesh.geometry = geometry;
    old.dispose();
    this.heldIndex = index;
    this.heldMaxIndex = max;
    this.ensureNormals();
    this.mesh.visible = this.modelVisible !== false && vertexCount > 0;
    if (vertexCount > 0) {
      this.bounds.copy(geometry.boundingBox);
      // The first mesh after set-up is framed by the start camera.
      if (!this.framed) {
        this.framed = true;
        this.resetCamera();
      } else if (!this.userCamera && (!this.inView() || this.frameSphere().radius < REFRAME_SHRINK * this.framedRadius)) {
        this.reframe();
      }
    }
    this.freshMesh = true;
    this.requestRender();
  }

  /**
   * Normals per vertex where none were sent: a flat-shaded material finds its own per pixel, but
   * a smooth one shades with them and every shadow lookup is offset along them (without them the
   * vessel drew no shadows).
   */
  ensureNormals() {
    const g = this.geometry;
    if (g.attributes.position && g.index && !g.attributes.normal) setNormals(g);
  }

  setSurfaceColor(hex) {
    this.surfaceColor = parseColor(hex, 'viewer.setSurfaceColor');
    this.material.color.setHex(this.surfaceColor);
    this.requestRender();
  }

  /** Solid, wireframe or see-through; the rendering payload's wireframe switch holds in the solid mode. */
  setDisplayMode(mode) {
    this.displayMode = mode;
    this.applyDisplayMode();
  }

  applyDisplayMode() {
    const m = this.material;
    const mode = this.displayMode;
    const payloadWireframe = !!(this.lighting && this.lighting.wireframe);
    m.wireframe = mode === 'wireframe' || payloadWireframe;
    // Wires of a fine mesh merge at a distance: drawn see-through, they still show the form.
    m.transparent = mode !== 'solid';
    m.opacity = mode === 'xray' ? 0.3 : mode === 'wireframe' ? 0.45 : 1;
    m.depthWrite = mode === 'solid';
    this.mesh.castShadow = mode === 'solid';
    m.needsUpdate = true;
    this.requestRender();
  }

  setModelVisible(visible) {
    this.modelVisible = !!visible;
    this.mesh.visible = this.modelVisible && this.geometry.attributes.position !== undefined;
    this.requestRender();
  }

  /** The model's box as drawn (turned with the model group). */
  worldBounds() {
    this.modelGroup.updateMatrixWorld();
    return this.bounds.clone().applyMatrix4(this.modelGroup.matrixWorld);
  }

  /** Centre and size of what the camera frames: the model, or a default vessel's box before any mesh. */
  frameSphere() {
    const box = this.worldBounds();
    const c = box.getCenter(new THREE.Vector3());
    const r = Math.max(10, box.getSize(new THREE.Vector3()).length() / 2);
    return { center: c, radius: r };
  }

  /** Whether every corner of the model's box is in the picture. */
  inView() {
    const box = this.worldBounds();
    this.camera.updateMatrixWorld();
    const p = new THREE.Vector3();
    for (let i = 0; i < 8; i++) {
      p.set(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z).project(this.camera);
      if (Math.abs(p.x) > 1 || Math.abs(p.y) > 1 || Math.abs(p.z) > 1) return false;
    }
    return true;
  }

  /** Looks at the model from direction dir (a vector from the target to the camera), near enough to fill the view. */
  lookFrom(dir, up = new THREE.Vector3(0, 1, 0)) {
    const { center, radius } = this.frameSphere();
    // The narrower of the two angles of view: a tall canvas is framed by its width.
    const half = THREE.MathUtils.degToRad(this.camera.fov) / 2;
    const fit = Math.min(half, Math.atan(Math.tan(half) * this.camera.aspect));
    const dist = (radius / Math.sin(fit)) * FRAME_MARGIN;
    const d = dir.clone().normalize();
    this.camera.up.copy(up);
    this.camera.position.copy(center).addScaledVector(d, dist);
    this.controls.target.copy(center);
    this.camera.near = this.cameraNear;
    this.camera.far = Math.max(this.cameraFar, dist + radius * 4);
    this.camera.updateProjectionMatrix();
    this.camera.lookAt(center);
    this.controls.update();
    this.userCamera = false;
    this.framedRadius = radius;
    this.requestRender(VIEW_ONLY);
  }

  /** Frames the model again from where the camera looks now. */
  reframe() {
    const dir = this.camera.position.clone().sub(this.controls.target);
    if (dir.lengthSq() === 0) dir.set(1, 0.55, 1.6);
    this.lookFrom(dir, this.camera.up.clone());
  }

  resetCamera() {
    this.lookFrom(new THREE.Vector3(1, 0.55, 1.6));
  }

  dispose() {
    this.disposed = true;
    clearTimeout(this.restTimer);
    for (const type of INPUT_EVENTS) document.removeEventListener(type, this.onInput, { capture: true });
    this.resizeObserver.disconnect();
    this.controls.dispose();
    if (this.cheap) {
      this.cheap.target.dispose();
      this.cheap.stretch.geometry.dispose();
      this.cheap.stretch.material.dispose();
    }
    this.renderer.dispose();
    this.canvas.remove();
    this.labels.domElement.remove();
  }
}

/** A "#rrggbb" text, or a number masked to 24 bits. */
export function parseColor(value, what) {
  if (typeof value === 'number' && Number.isFinite(value)) return value & 0xffffff;
  if (typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value)) return parseInt(value.slice(1), 16);
  throw new Error(`${what}: '${value}' is not a colour of the form #rrggbb`);
}
