#pragma once
// The pottery panel in the viewport: wheel, tools, tool-specific choices, sliders, performance,
// counters with undo and clear, and a hint line. Every control runs a PotteryMode command.
#include "platform/Ui.h"

namespace Kelmora::Models {
struct CeramicModel;
}
namespace Kelmora::Services {
class AppSettingsService;
class LocalizationService;
class PotteryMode;
class RefreshSchedule;
struct PotteryState;
}  // namespace Kelmora::Services

namespace Kelmora::Components::Layout {

// What the panel and its patterns dialog draw from and call (all must be set).
struct PotteryPanelContext {
    Platform::Component* Receiver = nullptr;  // renders again after the drop-down's choice
    Services::PotteryMode* Commands = nullptr;
    Services::PotteryState* State = nullptr;
    Models::CeramicModel* Model = nullptr;  // its marks and the stamp snap strength
    const Services::AppSettingsService* Settings = nullptr;  // the enabled stamps and rollers
    Services::RefreshSchedule* Schedule = nullptr;
    const Services::LocalizationService* Loc = nullptr;
    bool PickPatternsOpen = false;
};

namespace PotteryPanelIds {
inline constexpr const char* Wheel = "pottery-wheel";
inline constexpr const char* Expand = "pottery-expand";
inline constexpr const char* Close = "pottery-close";
inline constexpr const char* ToolPrefix = "pottery-tool-";      // + tool value
inline constexpr const char* ChoicePrefix = "pottery-choice-";  // + group + "-" + value
inline constexpr const char* SliderPrefix = "pottery-slider-";  // + field
inline constexpr const char* AutoSpace = "pottery-autospace";
inline constexpr const char* Performance = "pottery-performance";
inline constexpr const char* MarkCount = "pottery-mark-count";
inline constexpr const char* UndoCount = "pottery-undo-count";
inline constexpr const char* Undo = "pottery-undo";
inline constexpr const char* Clear = "pottery-clear";
inline constexpr const char* Hint = "pottery-hint";
inline constexpr const char* PickStamps = "pottery-pick-stamps";
inline constexpr const char* PickRollers = "pottery-pick-rollers";
inline constexpr const char* PickDialog = "pottery-pick-patterns";
inline constexpr const char* PickRowPrefix = "pottery-pick-";  // + member name
inline constexpr const char* PickAccept = "pottery-pick-accept";
inline constexpr const char* PickCancel = "pottery-pick-cancel";
}  // namespace PotteryPanelIds

void RenderPotteryPanel(Platform::RenderTreeBuilder& b, const PotteryPanelContext& c);
// The enabled-patterns dialog (while PickPatternsOpen).
void RenderPickPatterns(Platform::RenderTreeBuilder& b, const PotteryPanelContext& c);

}  // namespace Kelmora::Components::Layout
