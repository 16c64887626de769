// Writes the page's module of shared rules (web/src/rules.js) from the program's tables; the file is
// rewritten only when its text changes, so the page is rebuilt only then.
#include "viewer_bridge/PageRules.h"

#include "files/AtomicWrite.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kelmora_page_rules <path of rules.js>\n";
        return 2;
    }
    const std::string text = Kelmora::Services::PageRules::PageModule();
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream old;
    if (in) old << in.rdbuf();
    if (in && old.str() == text) return 0;
    in.close();
    const Kelmora::Status written = Kelmora::Services::WriteFileAtomic(argv[1], text);
    if (!written) {
        std::cerr << "kelmora_page_rules: " << written.Message() << "\n";
        return 1;
    }
    return 0;
}
