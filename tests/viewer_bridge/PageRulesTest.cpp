/*
 * Compares the generated rules module with the copy in the source tree, so a changed rule cannot
 * go unnoticed by the page, and spot-checks a few of its lines.
 */
#include "viewer_bridge/PageRules.h"

#include "model/RenderingSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Kelmora::Services {
namespace {

TEST(PageRules, ThePageModuleIsTheOneTheProgramWrites) {
    // Binary mode keeps line endings as they are on disk, so the comparison is byte for byte.
    std::ifstream in(std::string(KELMORA_SOURCE_DIR) + "/web/src/rules.js", std::ios::binary);
    ASSERT_TRUE(in) << "web/src/rules.js is missing: build once to write it";
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), PageRules::PageModule()) << "rebuild to write web/src/rules.js again, then rebuild the page";
}

TEST(PageRules, TheModuleCarriesTheViewerRanges) {
    const std::string m = PageRules::PageModule();
    // The searches include indentation and commas, so a change of layout fails here too.
    EXPECT_NE(m.find("  ior: { min: 1, max: 2.333, whole: false },"), std::string::npos) << m;
    EXPECT_NE(m.find("  shadowMapSize: { min: 0, max: 8192, whole: true },"), std::string::npos) << m;
    EXPECT_NE(m.find("export const DISPLAY_MODES = [\"solid\", \"wireframe\", \"xray\"];"), std::string::npos) << m;
    EXPECT_NE(m.find("export const MAX_MARKS = 4000;"), std::string::npos) << m;
}

}  // namespace
}  // namespace Kelmora::Services
