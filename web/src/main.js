// Entry of the page bundle: the runtime's bootstrap, then the page's own scripts.
import { registerAll, start } from './bootstrap.js';
import { editorFunctions, installEditorKeys } from './page/editors.js';

registerAll(editorFunctions);
installEditorKeys();
start();
