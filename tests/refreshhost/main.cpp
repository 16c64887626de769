// kelmora_refreshhost: serves a viewport and a height field to a browser, refreshed through the
// program's document, for the refresh's browser test and page benchmark. Not shipped.
#include "refreshhost/RefreshHarness.h"
#include "support/ServeRoot.h"

int main(int argc, char** argv) {
    return Kelmora::Testing::ServeRoot<Kelmora::Services::RefreshHarness>("kelmora_refreshhost", KELMORA_WEB_DIST, argc, argv);
}
