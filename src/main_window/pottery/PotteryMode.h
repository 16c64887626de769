#pragma once
// Pottery mode's commands on the main component: entering and leaving, the wheel and tool
// settings, the tool preview, the page's hit, stroke and press-and-hold callbacks, undo and clear.
// The arithmetic lives in pottery/PotteryWork; this class only moves state, calls the viewer and
// asks for refreshes. MainLayout owns one and forwards its pottery commands here.
#include "model/Result.h"
#include "platform/ScriptBridge.h"
#include "platform/Ui.h"
#include "pottery/PotteryWork.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Components::Layout {

class MainLayout;
class PatternLibraryCommands;

// The names the page calls through the pottery reference.
namespace PotteryMethods {
inline constexpr const char* SurfaceHit = "OnPotterySurfaceHit";
inline constexpr const char* SprayStart = "OnPotterySprayStart";
inline constexpr const char* SprayEnd = "OnPotterySprayEnd";
inline constexpr const char* HoldStart = "OnPotteryScaleHoldStart";
inline constexpr const char* HoldTick = "OnPotteryScaleHoldTick";
inline constexpr const char* HoldEnd = "OnPotteryScaleHoldEnd";
}  // namespace PotteryMethods

// The fixed second argument of the viewer's pottery entry.
inline constexpr const char* PotteryEntryText = "wheel";
// Performance level texts, in order; the second is the default.
inline constexpr const char* PerformanceLevels[] = {"fast", "balanced", "detailed"};

class PotteryMode {
public:
    explicit PotteryMode(MainLayout& main);
    ~PotteryMode();
    PotteryMode(const PotteryMode&) = delete;
    PotteryMode& operator=(const PotteryMode&) = delete;

    // Mode.
    Platform::Task<void> TogglePotteryMode();
    Platform::Task<void> TogglePotteryExpanded();

    // Wheel, tools and settings.
    Platform::Task<void> ToggleWheelRunning();
    bool IsWheelStopped() const;
    Platform::Task<void> OnPotterySpeedChanged(std::optional<std::string> text);
    void SetPotteryTool(PotteryTool tool);
    void OnPotteryRadiusChanged(std::optional<std::string> text);
    void OnPotteryStrengthChanged(std::optional<std::string> text);
    void OnPotteryMarkRadiusChanged(std::optional<std::string> text);
    void OnPotteryFalloffChanged(std::optional<std::string> text);
    void OnPotterySizeChanged(std::optional<std::string> text);
    void OnPotteryInfluenceChanged(std::optional<std::string> text);
    void OnPotteryPatternSpacingChanged(std::optional<std::string> text);
    void OnPotteryCutRotationChanged(std::optional<std::string> text);
    void OnPotteryRollerAutoSpaceChanged(bool value);
    Platform::Task<void> OnPotteryPerformanceLevelChanged(std::optional<std::string> value);
    Platform::Task<void> PushPotteryPerformanceLevel();

    // Preview and shape settings.
    Platform::Task<void> RefreshToolPreview();
    Platform::Task<void> PushPotteryAutoSpaceToJs();
    Platform::Task<void> SetPotteryToolShape(Models::PotteryToolShape shape);
    Platform::Task<void> SetPotteryStampPattern(StampPattern pattern);
    Platform::Task<void> SetPotteryRollerPattern(RollerPattern pattern);
    Platform::Task<void> SetPotteryBladeOrientation(Models::BladeOrientation orientation);
    Platform::Task<void> SetPotteryPunchPattern(Models::PunchPattern pattern);

    // Page callbacks (by these names through the pottery reference).
    Platform::Task<void> OnPotterySurfaceHit(double heightRatio, double theta, bool boost, bool deepTrim);
    void OnPotterySprayStart();
    Platform::Task<void> OnPotterySprayEnd();
    void OnPotteryScaleHoldStart(std::string direction);
    Platform::Task<void> OnPotteryScaleHoldTick();
    Platform::Task<void> OnPotteryScaleHoldEnd();

    // The dialog choosing which built-in stamps or rollers the panel offers.
    void OpenPickPatternsModal(bool rollers);
    void CancelPickPatterns();
    void ConfirmPickPatterns();
    const PatternPickDialog& PickPatterns() const { return pickPatterns_; }
    void TogglePickedPattern(const std::string& name, bool ticked);

    // The user pattern library dialog's commands.
    PatternLibraryCommands& Patterns();

    // Undo and clear.
    Platform::Task<void> UndoLastMark();
    Platform::Task<void> ClearAllMarks();
    std::size_t UndoDepth() const { return history_.Size(); }

    // Ends the page's access (the component goes).
    void Dispose();
    const Platform::ObjectReferencePtr& CallbackReference() const { return callbackRef_; }
    const std::optional<std::vector<Models::ProfilePoint>>& EntryProfile() const { return entryProfile_; }

private:
    Pottery::ToolSettings Settings() const;
    double MaxModelHeight() const;
    double MaxModelDiameter() const;
    Platform::Task<void> KindChangedFollowUp();
    Platform::Task<void> PatternSpacingFollowUp();
    Platform::Task<void> AutoSpaceFollowUp();
    Platform::Task<void> SurfaceHit(double hr, double theta, bool boost);
    void ReportRefreshFailure(const Kelmora::Status& s, const char* lead);

    MainLayout& main_;
    Pottery::UndoHistory history_;
    Pottery::StrokeState stroke_;
    Pottery::ScaleHold hold_;
    std::optional<std::vector<Models::ProfilePoint>> entryProfile_;
    Platform::ObjectReferencePtr callbackRef_;
    PatternPickDialog pickPatterns_;
    std::unique_ptr<PatternLibraryCommands> patterns_;
    bool strokeUndoPushed_ = false;
    bool profileChanged_ = false;
    // The viewer shows marks drawn from batches that no mesh carries yet; the count of batches
    // tells a refresh whether more were drawn while it built.
    bool marksDrawn_ = false;
    std::uint64_t batchesDrawn_ = 0;
};

}  // namespace Kelmora::Components::Layout
