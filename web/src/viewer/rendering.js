// The rendering payload: tone mapping, colour space, background, camera, environment, material,
// hemisphere and ambient light, the five lights and shadows. Every value is checked first; a bad
// one refuses the whole payload with an error that names it, and nothing changes.
import * as THREE from 'three';
import { parseColor } from './Viewer.js';
import {
  TONE_MAPPINGS, COLOR_SPACES, BACKGROUND_MODES, MATERIAL_SIDES, SHADOW_TYPES, RENDERING_RANGES, LIGHT_RANGES, LIGHT_COUNT,
} from '../rules.js';

const TONE = { None: THREE.NoToneMapping, Linear: THREE.LinearToneMapping, Reinhard: THREE.ReinhardToneMapping,
  Cineon: THREE.CineonToneMapping, ACESFilmic: THREE.ACESFilmicToneMapping };
const SPACE = { srgb: THREE.SRGBColorSpace, 'srgb-linear': THREE.LinearSRGBColorSpace };
const SIDE = { front: THREE.FrontSide, back: THREE.BackSide, double: THREE.DoubleSide };
const SHADOW = { Basic: THREE.BasicShadowMap, PCF: THREE.PCFShadowMap, PCFSoft: THREE.PCFSoftShadowMap };
const LIGHT_NAMES = ['key', 'side', 'fill', 'rim', 'bounce'];

const WHAT = 'viewer.applyRendering';

function oneOf(p, name, list) {
  const v = p[name];
  if (!list.includes(v)) throw new Error(`${WHAT}: ${name} '${v}' is not one of ${list.join(', ')}`);
  return v;
}
// A number within its range of the shared table (whole where the table says so).
function num(p, name, ranges = RENDERING_RANGES) {
  const { min, max, whole } = ranges[name];
  const v = p[name];
  if (typeof v !== 'number' || !Number.isFinite(v)) throw new Error(`${WHAT}: ${name} must be a finite number`);
  if (v < min || v > max) throw new Error(`${WHAT}: ${name} ${v} is outside ${min} to ${max}`);
  if (whole && !Number.isInteger(v)) throw new Error(`${WHAT}: ${name} must be a whole number`);
  return v;
}
function bool(p, name) {
  if (typeof p[name] !== 'boolean') throw new Error(`${WHAT}: ${name} must be true or false`);
  return p[name];
}
function color(p, name, where = '') { return parseColor(p[name], `${WHAT}: ${where}${name}`); }

/** Checks the payload and returns the values in the viewer's terms; throws on the first bad value. */
export function readRendering(p) {
  if (!p || typeof p !== 'object') throw new Error(`${WHAT}: the settings must be an object`);
  const r = {
    toneMapping: TONE[oneOf(p, 'toneMapping', TONE_MAPPINGS)],
    exposure: num(p, 'toneMappingExposure'),
    colorSpace: SPACE[oneOf(p, 'outputColorSpace', COLOR_SPACES)],
    backgroundMode: oneOf(p, 'backgroundMode', BACKGROUND_MODES),
    backgroundColor: color(p, 'backgroundColor'),
    fov: num(p, 'cameraFov'),
    near: num(p, 'cameraNear'),
    far: num(p, 'cameraFar'),
    env: [color(p, 'envSky'), color(p, 'envMid'), color(p, 'envHorizon'), color(p, 'envGround')],
    roughness: num(p, 'roughness'),
    metalness: num(p, 'metalness'),
    envMapIntensity: num(p, 'envMapIntensity'),
    flatShading: bool(p, 'flatShading'),
    side: SIDE[oneOf(p, 'materialSide', MATERIAL_SIDES)],
    wireframe: bool(p, 'wireframe'),
    emissive: color(p, 'emissiveColor'),
    emissiveIntensity: num(p, 'emissiveIntensity'),
    clearcoat: num(p, 'clearcoat'),
    clearcoatRoughness: num(p, 'clearcoatRoughness'),
    ior: num(p, 'ior'),
    sheen: num(p, 'sheen'),
    sheenColor: color(p, 'sheenColor'),
    sheenRoughness: num(p, 'sheenRoughness'),
    hemiIntensity: num(p, 'hemiIntensity'),
    hemiSky: color(p, 'hemiSkyColor'),
    hemiGround: color(p, 'hemiGroundColor'),
    ambientIntensity: num(p, 'ambientIntensity'),
    ambient: color(p, 'ambientColor'),
    shadowType: SHADOW[oneOf(p, 'shadowType', SHADOW_TYPES)],
    shadowMapSize: num(p, 'shadowMapSize'),
    lights: [],
  };
  if (!(r.far > r.near)) throw new Error(`${WHAT}: cameraFar must be greater than cameraNear`);
  if (!Array.isArray(p.lights) || p.lights.length !== LIGHT_COUNT) throw new Error(`${WHAT}: lights must hold exactly five lights`);
  p.lights.forEach((l, i) => {
    const where = `lights[${i}].`;
    if (!l || typeof l !== 'object') throw new Error(`${WHAT}: ${where.slice(0, -1)} must be an object`);
    const n = (name) => num(l, name, LIGHT_RANGES);
    try {
      r.lights.push({
        name: typeof l.name === 'string' ? l.name : LIGHT_NAMES[i],
        x: n('x'), y: n('y'), z: n('z'),
        intensity: n('intensity'),
        color: color(l, 'color'),
        castShadow: bool(l, 'castShadow'),
        shadowBias: n('shadowBias'),
        shadowNormalBias: n('shadowNormalBias'),
        shadowMapSize: n('shadowMapSize'),
      });
    } catch (e) {
      throw new Error(e.message.replace(`${WHAT}: `, `${WHAT}: ${where}`));
    }
  });
  return r;
}

/** The lights, environment and background of a viewer, driven by the rendering payload. */
export class Lighting {
  constructor(viewer) {
    this.viewer = viewer;
    this.hemi = new THREE.HemisphereLight(0xffffff, 0x3b3026, 0.32);
    this.ambient = new THREE.AmbientLight(0xf3e9dd, 0.1);
    this.lights = LIGHT_NAMES.map((name) => {
      const l = new THREE.DirectionalLight(0xffffff, 1);
      l.name = name;
      viewer.scene.add(l, l.target);
      return l;
    });
    viewer.scene.add(this.hemi, this.ambient);
    this.pmrem = new THREE.PMREMGenerator(viewer.renderer);
    this.envKey = '';
    this.backgroundMode = 'gradient';
    this.env = [0xdfe7ef, 0xb7c1cb, 0x8d98a3, 0x3a3530];
    this.backgroundColor = 0x1f2329;
    // Until the program sends its settings: a key light above the front, a softer one behind.
    this.settings = { lights: [[1, 1.4, 1.2], [1, 0.3, 0], [-1, 0.6, -0.4], [-0.3, 0.8, -1], [0, -0.5, 0.6]].map(([x, y, z]) => ({ x, y, z })) };
    this.lights.forEach((l, i) => { l.intensity = [1.2, 0.6, 0.5, 0.4, 0.2][i]; });
    viewer.onBeforeRender(() => this.placeLights());
  }

  apply(payload) {
    const r = readRendering(payload);
    const v = this.viewer;
    v.renderer.toneMapping = r.toneMapping;
    v.renderer.toneMappingExposure = r.exposure;
    v.renderer.outputColorSpace = r.colorSpace;
    v.renderer.shadowMap.type = r.shadowType;
    v.renderer.shadowMap.needsUpdate = true;
    v.camera.fov = r.fov;
    v.cameraNear = r.near;
    v.cameraFar = r.far;
    v.camera.near = r.near;
    v.camera.far = r.far;
    v.camera.updateProjectionMatrix();

    const m = v.material;
    m.roughness = r.roughness;
    m.metalness = r.metalness;
    m.envMapIntensity = r.envMapIntensity;
    m.flatShading = r.flatShading;
    v.ensureNormals();
    m.side = r.side;
    m.emissive.setHex(r.emissive);
    m.emissiveIntensity = r.emissiveIntensity;
    m.clearcoat = r.clearcoat;
    m.clearcoatRoughness = r.clearcoatRoughness;
    m.ior = r.ior;
    m.sheen = r.sheen;
    m.sheenColor.setHex(r.sheenColor);
    m.sheenRoughness = r.sheenRoughness;
    this.wireframe = r.wireframe;
    v.applyDisplayMode();
    m.needsUpdate = true;

    this.hemi.color.setHex(r.hemiSky);
    this.hemi.groundColor.setHex(r.hemiGround);
    this.hemi.intensity = r.hemiIntensity;
    this.ambient.color.setHex(r.ambient);
    this.ambient.intensity = r.ambientIntensity;
    r.lights.forEach((l, i) => {
      const light = this.lights[i];
      light.color.setHex(l.color);
      light.intensity = l.intensity;
      light.castShadow = l.castShadow;
      light.shadow.bias = l.shadowBias;
      light.shadow.normalBias = l.shadowNormalBias;
      const size = l.shadowMapSize > 0 ? l.shadowMapSize : Math.max(r.shadowMapSize, 16);
      if (light.shadow.mapSize.x !== size) {
        light.shadow.mapSize.set(size, size);
        if (light.shadow.map) { light.shadow.map.dispose(); light.shadow.map = null; }
      }
    });
    this.settings = r;
    this.env = r.env;
    this.backgroundMode = r.backgroundMode;
    this.backgroundColor = r.backgroundColor;
    this.updateEnvironment();
    this.updateBackground();
    v.requestRender();
  }

  /** Light positions are directions scaled to the model's size, around its centre. */
  placeLights() {
    if (!this.settings) return;
    const { center, radius } = this.viewer.frameSphere();
    this.settings.lights.forEach((l, i) => {
      const light = this.lights[i];
      const dir = new THREE.Vector3(l.x, l.y, l.z);
      if (dir.lengthSq() === 0) dir.set(0, 1, 0);
      dir.normalize();
      light.position.copy(center).addScaledVector(dir, radius * 3);
      light.target.position.copy(center);
      const cam = light.shadow.camera;
      cam.left = -radius * 1.5; cam.right = radius * 1.5; cam.top = radius * 1.5; cam.bottom = -radius * 1.5;
      cam.near = radius * 0.5; cam.far = radius * 6;
      cam.updateProjectionMatrix();
    });
  }

  /** A soft environment of the four colours, for reflections on the material. */
  updateEnvironment() {
    const key = this.env.join(',');
    if (key === this.envKey) return;
    this.envKey = key;
    const scene = new THREE.Scene();
    const geo = new THREE.SphereGeometry(1, 32, 16);
    const colors = [];
    const pos = geo.attributes.position;
    const [sky, mid, horizon, ground] = this.env.map((c) => new THREE.Color(c));
    const c = new THREE.Color();
    for (let i = 0; i < pos.count; i++) {
      const y = pos.getY(i);
      if (y > 0.4) c.copy(mid).lerp(sky, (y - 0.4) / 0.6);
      else if (y > 0) c.copy(horizon).lerp(mid, y / 0.4);
      else c.copy(horizon).lerp(ground, Math.min(1, -y * 3));
      colors.push(c.r, c.g, c.b);
    }
    geo.setAttribute('color', new THREE.Float32BufferAttribute(colors, 3));
    scene.add(new THREE.Mesh(geo, new THREE.MeshBasicMaterial({ vertexColors: true, side: THREE.BackSide })));
    const target = this.pmrem.fromScene(scene, 0.02);
    if (this.envTarget) this.envTarget.dispose();
    this.envTarget = target;
    this.viewer.scene.environment = target.texture;
    geo.dispose();
  }

  /** The background is drawn behind the transparent canvas, so thumbnails and pixels agree. */
  updateBackground() {
    const el = this.viewer.container;
    const hex = (n) => '#' + n.toString(16).padStart(6, '0');
    if (this.backgroundMode === 'solid') el.style.background = hex(this.backgroundColor);
    else if (this.backgroundMode === 'transparent') el.style.background = 'transparent';
    else el.style.background = this.gradientCss();
  }

  gradientCss() {
    const hex = (n) => '#' + n.toString(16).padStart(6, '0');
    const [sky, mid, horizon, ground] = this.env;
    return `linear-gradient(to bottom, ${hex(sky)} 0%, ${hex(mid)} 45%, ${hex(horizon)} 70%, ${hex(ground)} 100%)`;
  }

  /** Paints the background onto a 2D canvas (for thumbnails). */
  paintBackground(ctx, w, h) {
    const hex = (n) => '#' + n.toString(16).padStart(6, '0');
    if (this.backgroundMode === 'transparent') return;
    if (this.backgroundMode === 'solid') {
      ctx.fillStyle = hex(this.backgroundColor);
    } else {
      const g = ctx.createLinearGradient(0, 0, 0, h);
      const [sky, mid, horizon, ground] = this.env;
      g.addColorStop(0, hex(sky)); g.addColorStop(0.45, hex(mid)); g.addColorStop(0.7, hex(horizon)); g.addColorStop(1, hex(ground));
      ctx.fillStyle = g;
    }
    ctx.fillRect(0, 0, w, h);
  }
}
