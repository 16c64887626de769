#pragma once
// The built-in stamp and roller patterns, their tool shapes, which of them the
// pottery panel offers (kept in the settings by member name), the dialog that
// edits that choice, and the fixed display texts of the pottery panel. None of
// these texts is translated.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/LibrarySettings.h"
#include "model/Enums.h"
#include "pottery/PotteryTool.h"

namespace Kelmora::Components {

// The member names are stored in the settings and choose the preview drawing:
// never rename them. A stamp and a roller member of the same name draw alike.
enum class StampPattern : int32_t {
    Circle = 0,
    Star = 1,
    Heart = 2,
    Dot = 3,
    Diamond = 4,
    Zigzag = 5,
    Triangle = 6,
    Square = 7,
    Hexagon = 8,
};

enum class RollerPattern : int32_t {
    Dot = 0,
    Diamond = 1,
    Zigzag = 2,
    Circle = 3,
    Star = 4,
    Heart = 5,
    Triangle = 6,
    Square = 7,
    Hexagon = 8,
};

// Every member in value order.
const std::array<StampPattern, 9>& AllStampPatterns();
const std::array<RollerPattern, 9>& AllRollerPatterns();

// The member name; a value without a member gives its decimal digits.
std::string StampPatternName(StampPattern p);
std::string RollerPatternName(RollerPattern p);

// Tool shape 11 + value (20 + value for rollers); 11 (20) for any other value.
Models::PotteryToolShape StampPatternToShape(StampPattern p);
Models::PotteryToolShape RollerPatternToShape(RollerPattern p);

// Star, Heart, Diamond, Triangle, Square and Hexagon.
bool IsPolygonStampPattern(StampPattern p);

// True when the stored set is empty or holds the member name.
bool IsStampPatternEnabled(const Services::LibrarySettings& settings, StampPattern p);
bool IsRollerPatternEnabled(const Services::LibrarySettings& settings, RollerPattern p);

// The pick dialog's state, owned by the main component. Ticking changes only
// the staged copy; only Confirm writes the settings.
class PatternPickDialog {
public:
    bool IsOpen() const { return open_; }
    bool ForRoller() const { return forRoller_; }
    const Services::SettingsTextSet& Staged() const { return staged_; }
    bool IsTicked(std::string_view name) const { return staged_.contains(name); }

    void Open(const Services::LibrarySettings& settings, bool forRoller);
    void ToggleStaged(std::string_view name, bool ticked);
    void Cancel();
    // Stores the staged set (an empty set when every member is ticked) and moves
    // the current pattern of the edited kind to the first enabled one when it
    // is no longer enabled.
    void Confirm(Services::LibrarySettings& settings, StampPattern& currentStamp, RollerPattern& currentRoller);

private:
    bool open_ = false;
    bool forRoller_ = false;
    Services::SettingsTextSet staged_;
};

// Display texts of the pottery panel.
std::string PotteryToolLabel(PotteryTool tool);
std::string PotteryToolHint(PotteryTool tool);
std::string PotteryToolIcon(PotteryTool tool);
std::string PotteryShapeLabel(Models::PotteryToolShape shape);
std::string PotteryShapeIcon(Models::PotteryToolShape shape);
std::string PotteryShapeHint(Models::PotteryToolShape shape);
std::string BladeOrientationLabel(Models::BladeOrientation orientation);
std::string BladeOrientationHint(Models::BladeOrientation orientation);
std::string BladeOrientationIcon(Models::BladeOrientation orientation);
std::string PunchPatternLabel(Models::PunchPattern pattern);
std::string PunchPatternIcon(Models::PunchPattern pattern);
std::string PunchPatternHint(Models::PunchPattern pattern);
std::string StampPatternLabel(StampPattern p);
std::string StampPatternIcon(StampPattern p);
std::string RollerPatternLabel(RollerPattern p);
std::string RollerPatternIcon(RollerPattern p);

}  // namespace Kelmora::Components
