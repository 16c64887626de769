// Entry of the page bundle: the runtime's bootstrap, then the page's own scripts.
import { register, registerAll, start } from './bootstrap.js';
import { clipboardFunctions } from './page/clipboard.js';
import { confirmFunctions } from './page/confirm.js';
import { editorFunctions, installEditorKeys } from './page/editors.js';
import { fileFunctions } from './page/files.js';
import { graphEditorFunctions } from './graph/split.js';
import { previewFunctions } from './page/previews.js';
import { shellFunctions } from './page/shell.js';
import { registerViewer } from './viewer/index.js';
import { windowFunctions, installWindowChrome } from './page/window.js';

registerAll(editorFunctions);
registerAll(shellFunctions);
registerAll(fileFunctions);
registerAll(clipboardFunctions);
registerAll(confirmFunctions);
registerAll(previewFunctions);
registerAll(windowFunctions);
registerAll(graphEditorFunctions);
installEditorKeys();
installWindowChrome();
registerViewer(register);
start();
