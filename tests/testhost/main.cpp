// kelmora_testhost: serves the hidden test root to a browser, as `kelmora --browser` serves the
// program, for the browser tests of the interface runtime and the page benchmarks. Not shipped.
#include "testhost/TestRoot.h"
#include "support/ServeRoot.h"

int main(int argc, char** argv) {
    return Kelmora::Testing::ServeRoot<Kelmora::Platform::TestRoot>("kelmora_testhost", KELMORA_WEB_DIST, argc, argv);
}
