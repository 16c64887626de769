// kelmora_viewerhost: serves the 3D viewer on its own to a browser, driven through the program's viewer
// calls, for the viewer's browser tests and the page benchmark. Not shipped.
#include "viewerhost/ViewerHarness.h"
#include "support/ServeRoot.h"

int main(int argc, char** argv) {
    return Kelmora::Testing::ServeRoot<Kelmora::Services::ViewerHarness>("kelmora_viewerhost", KELMORA_WEB_DIST, argc, argv);
}
