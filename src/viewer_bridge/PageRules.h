#pragma once
// The rules the page shares with the program: the named views, display modes, plate shapes and
// units, the rendering choices and the ranges the viewer accepts, the graph editor's split limits
// and the pottery mark limit. Each is written once in C++; the build writes the page's copy,
// web/src/rules.js, from PageModule() (src/page_rules.cpp), and a test keeps the two alike.
#include <string>

namespace Kelmora::Services::PageRules {

// The graph editor's share of the window in its split layout, in percent.
inline constexpr double MinSplitPct = 25.0;
inline constexpr double MaxSplitPct = 90.0;

// The text of web/src/rules.js.
std::string PageModule();

}  // namespace Kelmora::Services::PageRules
