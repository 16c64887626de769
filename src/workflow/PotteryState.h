#pragma once
// The pottery mode's fields: whether it is on, the wheel, the chosen tool with its settings, the
// pattern spacing. The pottery panel draws them; the pottery mode's commands change them.
#include "model/Enums.h"
#include "pottery/PotteryWork.h"

#include <string>

namespace Kelmora::Services {

// Performance level texts, in order; the second is the default.
inline constexpr const char* PerformanceLevels[] = {"fast", "balanced", "detailed"};


struct PotteryState {
    bool modeOn = false, panelExpanded = false, wheelRunning = false, rollerAutoSpace = false;
    double wheelSpeed = 0.6;
    // The chosen tool and what its hits read (the panel writes them, clamped).
    Components::Pottery::ToolSettings settings;
    double patternSpacing = 1.0;
    std::string performanceLevel = PerformanceLevels[1];
};

}  // namespace Kelmora::Services
