#pragma once
// The pottery tools: 0 to 5 push the side profile, 6 to 10 place surface marks.
#include <cstdint>

namespace Kelmora::Components {

enum class PotteryTool : int32_t {
    Push = 0,
    Pull = 1,
    Flare = 2,
    Pinch = 3,
    Trim = 4,
    Smooth = 5,
    Press = 6,
    Punch = 7,
    Raise = 8,
    Stamp = 9,
    Roller = 10,
};

}  // namespace Kelmora::Components
