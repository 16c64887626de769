// kelmora_editorhost: serves the shape editors on their own to a browser, for the browser tests
// of the editors before they are docked into the window. Not shipped.
#include "editorhost/EditorHostRoot.h"
#include "support/ServeRoot.h"

int main(int argc, char** argv) {
    return Kelmora::Testing::ServeRoot<Kelmora::Testing::EditorHostRoot>("kelmora_editorhost", KELMORA_WEB_DIST, argc, argv);
}
