#pragma once
// The pottery mode's fields: whether it is on, the wheel, the chosen tool and its settings, the
// mark and pattern settings. The pottery panel draws them; the pottery mode's commands change them.
#include "model/Enums.h"
#include "pottery/PotteryTool.h"
#include "pottery/StampPatterns.h"

#include <string>

namespace Kelmora::Services {

// Performance level texts, in order; the second is the default.
inline constexpr const char* PerformanceLevels[] = {"fast", "balanced", "detailed"};


struct PotteryState {
    bool modeOn = false, panelExpanded = false, wheelRunning = false, rollerAutoSpace = false;
    Components::PotteryTool tool = Components::PotteryTool::Push;
    double wheelSpeed = 0.6;
    double toolRadiusMm = 8.0;
    double toolStrength = 2.0;
    double markRadiusMm = 8.0;
    double markFalloff = 0.5;
    double toolSizeMm = 8.0;
    double toolInfluence = 1.0;
    Models::PotteryToolShape toolShape = static_cast<Models::PotteryToolShape>(8);
    Models::BladeOrientation bladeOrientation = Models::BladeOrientation::Normal;
    double patternSpacing = 1.0;
    Models::PunchPattern punchPattern = Models::PunchPattern::Circle;
    Components::StampPattern stampPattern = Components::StampPattern::Circle;
    Components::RollerPattern rollerPattern = Components::RollerPattern::Dot;
    double cutRotationDeg = 0;
    std::string performanceLevel = PerformanceLevels[1];
};

}  // namespace Kelmora::Services
