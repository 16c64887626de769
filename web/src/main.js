// Entry of the page bundle: the runtime's bootstrap, then the page's own scripts.
import { start } from './bootstrap.js';

start();
