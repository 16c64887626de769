#pragma once
// Pottery mode's commands: entering and leaving, the wheel and tool settings, the tool preview,
// the page's hit, stroke and press-and-hold callbacks, undo and clear. The arithmetic lives in
// pottery/PotteryWork; this class only moves state, calls the viewer and asks for refreshes. The
// window hands in the fields it keeps and the services it holds.
#include "model/CeramicModel.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "platform/ScriptBridge.h"
#include "pottery/PotteryWork.h"
#include "workflow/PotteryState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Services {

using Platform::Task;
using Components::PotteryTool;
using Components::StampPattern;
using Components::RollerPattern;
using Components::PatternPickDialog;
namespace Pottery = Components::Pottery;

class AppSettingsService;
class Document;
class RefreshSchedule;
class ViewerCalls;
class PageCalls;

// The window's fields the commands work on (all must be set).
struct PotteryFields {
    PotteryState* Pottery = nullptr;
    Models::CeramicModel* Model = nullptr;
    std::string* StatusText = nullptr;
    bool* ProfileDockOpen = nullptr;
    bool* GraphEditorOpen = nullptr;
    bool* PickPatternsOpen = nullptr;
};

// The services the commands use (all must be set).
struct PotteryServices {
    Platform::Dispatcher* Dispatcher = nullptr;
    Platform::ScriptBridge* Js = nullptr;  // the page's reference to the callbacks below
    Document* Doc = nullptr;
    RefreshSchedule* Schedule = nullptr;
    ViewerCalls* Viewer = nullptr;
    PageCalls* Page = nullptr;
    AppSettingsService* Settings = nullptr;  // the enabled stamps and rollers
    std::function<void()> Changed;  // render again
};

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

class PotteryMode {
public:
    PotteryMode(PotteryServices services, PotteryFields fields);
    ~PotteryMode();
    PotteryMode(const PotteryMode&) = delete;
    PotteryMode& operator=(const PotteryMode&) = delete;

    // Mode.
    bool ModeOn() const { return s_.pottery.modeOn; }
    Task<void> TogglePotteryMode();
    Task<void> TogglePotteryExpanded();

    // Wheel, tools and settings.
    Task<void> ToggleWheelRunning();
    bool IsWheelStopped() const;
    Task<void> OnPotterySpeedChanged(std::optional<std::string> text);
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
    Task<void> OnPotteryPerformanceLevelChanged(std::optional<std::string> value);
    Task<void> PushPotteryPerformanceLevel();

    // Preview and shape settings.
    Task<void> RefreshToolPreview();
    Task<void> PushPotteryAutoSpaceToJs();
    Task<void> SetPotteryToolShape(Models::PotteryToolShape shape);
    Task<void> SetPotteryStampPattern(StampPattern pattern);
    Task<void> SetPotteryRollerPattern(RollerPattern pattern);
    Task<void> SetPotteryBladeOrientation(Models::BladeOrientation orientation);
    Task<void> SetPotteryPunchPattern(Models::PunchPattern pattern);

    // Page callbacks (by these names through the pottery reference).
    Task<void> OnPotterySurfaceHit(double heightRatio, double theta, bool boost, bool deepTrim);
    void OnPotterySprayStart();
    Task<void> OnPotterySprayEnd();
    void OnPotteryScaleHoldStart(std::string direction);
    Task<void> OnPotteryScaleHoldTick();
    Task<void> OnPotteryScaleHoldEnd();

    // The dialog choosing which built-in stamps or rollers the panel offers.
    void OpenPickPatternsModal(bool rollers);
    void CancelPickPatterns();
    void ConfirmPickPatterns();
    const PatternPickDialog& PickPatterns() const { return pickPatterns_; }
    void TogglePickedPattern(const std::string& name, bool ticked);

    // Undo and clear.
    Task<void> UndoLastMark();
    Task<void> ClearAllMarks();
    std::size_t UndoDepth() const { return history_.Size(); }

    // Ends the page's access (the component goes).
    void Dispose();
    const Platform::ObjectReferencePtr& CallbackReference() const { return callbackRef_; }
    const std::optional<std::vector<Models::ProfilePoint>>& EntryProfile() const { return entryProfile_; }

private:
    Task<void> KindChangedFollowUp();
    Task<void> PatternSpacingFollowUp();
    Task<void> AutoSpaceFollowUp();
    Task<void> SurfaceHit(double hr, double theta, bool boost);
    void ReportRefreshFailure(const Kelmora::Status& s, const char* lead);

    // The window's fields under the names the window gives them.
    struct Fields {
        PotteryState& pottery;
        Models::CeramicModel& model;
        std::string& statusText;
        bool& profileDockOpen;
        bool& graphEditorOpen;
        bool& pickPatternsOpen;
    };
    void Changed();

    PotteryServices sv_;
    Fields s_;
    Pottery::UndoHistory history_;
    Pottery::StrokeState stroke_;
    Pottery::ScaleHold hold_;
    std::optional<std::vector<Models::ProfilePoint>> entryProfile_;
    Platform::ObjectReferencePtr callbackRef_;
    PatternPickDialog pickPatterns_;
    bool strokeUndoPushed_ = false;
    bool profileChanged_ = false;
    // The viewer shows marks drawn from batches that no mesh carries yet; the count of batches
    // tells a refresh whether more were drawn while it built.
    bool marksDrawn_ = false;
    std::uint64_t batchesDrawn_ = 0;
};

}  // namespace Kelmora::Services
