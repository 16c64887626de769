// Written by the build from the program's tables (src/viewer_bridge/PageRules.cpp): edit those, not this.

export const VIEWS = ["front", "back", "left", "right", "top", "bottom", "front-left", "three-quarter", "back-right", "below"];
export const DISPLAY_MODES = ["solid", "wireframe", "xray"];
export const PLATE_ROUND = "round";
export const PLATE_RECT = "rect";
export const UNIT_METRIC = "mm";
export const UNIT_INCH = "in";

export const TONE_MAPPINGS = ["None", "Linear", "Reinhard", "Cineon", "ACESFilmic"];
export const COLOR_SPACES = ["srgb", "srgb-linear"];
export const BACKGROUND_MODES = ["gradient", "solid", "transparent"];
export const MATERIAL_SIDES = ["front", "back", "double"];
export const SHADOW_TYPES = ["Basic", "PCF", "PCFSoft"];
export const RENDERING_RANGES = {
  toneMappingExposure: { min: 0, max: 10, whole: false },
  cameraFov: { min: 1, max: 179, whole: false },
  cameraNear: { min: 1e-06, max: 1e+09, whole: false },
  cameraFar: { min: 1e-06, max: 1e+12, whole: false },
  roughness: { min: 0, max: 1, whole: false },
  metalness: { min: 0, max: 1, whole: false },
  envMapIntensity: { min: 0, max: 10, whole: false },
  emissiveIntensity: { min: 0, max: 100, whole: false },
  clearcoat: { min: 0, max: 1, whole: false },
  clearcoatRoughness: { min: 0, max: 1, whole: false },
  ior: { min: 1, max: 2.333, whole: false },
  sheen: { min: 0, max: 1, whole: false },
  sheenRoughness: { min: 0, max: 1, whole: false },
  hemiIntensity: { min: 0, max: 100, whole: false },
  ambientIntensity: { min: 0, max: 100, whole: false },
  shadowMapSize: { min: 0, max: 8192, whole: true },
};
export const LIGHT_RANGES = {
  x: { min: -1e+06, max: 1e+06, whole: false },
  y: { min: -1e+06, max: 1e+06, whole: false },
  z: { min: -1e+06, max: 1e+06, whole: false },
  intensity: { min: 0, max: 1000, whole: false },
  shadowBias: { min: -1, max: 1, whole: false },
  shadowNormalBias: { min: -10, max: 10, whole: false },
  shadowMapSize: { min: 0, max: 8192, whole: true },
};
export const LIGHT_COUNT = 5;

export const MIN_SPLIT = 25;
export const MAX_SPLIT = 90;
export const MAX_MARKS = 4000;
