// Texts shared with the program: function names, views, display modes, plate shapes and units.
// The program's own table of page functions is compared with this registry by a browser test.

export const VIEWS = ['front', 'back', 'left', 'right', 'top', 'bottom', 'front-left', 'three-quarter', 'back-right', 'below'];
export const DISPLAY_MODES = ['solid', 'wireframe', 'xray'];
export const PLATE_ROUND = 'round';
export const PLATE_RECT = 'rect';
export const UNIT_INCH = 'in';

// The accepted values of the rendering settings (the model's own lists).
export const TONE_MAPPINGS = ['None', 'Linear', 'Reinhard', 'Cineon', 'ACESFilmic'];
export const COLOR_SPACES = ['srgb', 'srgb-linear'];
export const BACKGROUND_MODES = ['gradient', 'solid', 'transparent'];
export const MATERIAL_SIDES = ['front', 'back', 'double'];
export const SHADOW_TYPES = ['Basic', 'PCF', 'PCFSoft'];

// Pottery functions (pottery.js).
export const POTTERY_FUNCTIONS = [
  'viewer.attachPotteryInput', 'viewer.setSurfaceToolActive', 'viewer.setWheelSpeed', 'viewer.setPotteryTool',
  'viewer.setPotteryPerformance', 'viewer.setPatternSpacing', 'viewer.setPatternAutoSpace', 'viewer.showToolPreview',
  'viewer.clearPotteryOverlay', 'viewer.evaluatePotteryPoints', 'viewer.setPotteryBusy', 'viewer.leavePottery1',
  'viewer.leavePottery2', 'viewer.leavePottery3',
];
