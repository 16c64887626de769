// kelmora_widgethost: serves a page of the window's widgets and dialogs to a browser, as `kelmora --browser`
// serves the program, for the browser tests of those widgets. Not shipped.
#include "widgethost/Gallery.h"
#include "support/ServeRoot.h"

int main(int argc, char** argv) {
    return Kelmora::Testing::ServeRoot<Kelmora::Testing::Gallery>("kelmora_widgethost", KELMORA_WEB_DIST, argc, argv);
}
