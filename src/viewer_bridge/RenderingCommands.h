#pragma once
// The viewer's rendering settings (applied, copied as JSON, pasted, reset) and the clay colour of
// the print-path preview. (The vessel's surface colour is the window's; the viewer calls send it.)
#include "model/CeramicModel.h"
#include "model/RenderingSettings.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

// Messages of the rendering section.
namespace RenderingMessages {
inline constexpr std::string_view ApplyFailedPrefix = "Could not apply the rendering settings: ";
inline constexpr std::string_view Copied = "Rendering settings copied to the clipboard.";
inline constexpr std::string_view CopyFailed = "Could not copy to the clipboard; the JSON is in the text box below.";
inline constexpr std::string_view NothingToPaste = "Paste rendering settings JSON into the text box first.";
inline constexpr std::string_view PasteRefused = "The pasted text was not applied; the settings are unchanged: ";
inline constexpr std::string_view Pasted = "Rendering settings applied from the text box.";
inline constexpr std::string_view DefaultsRestored = "Rendering settings reset to the defaults.";
} // namespace RenderingMessages

// Pasted rendering settings JSON, read strictly: text that cannot be read, a choice the viewer does
// not offer, a colour that is not "#rrggbb" or a number outside the viewer's range is an error
// naming the value.
Result<Models::RenderingSettings> ReadPastedRendering(std::string_view json);

class RenderingCommands {
public:
    RenderingCommands(ViewerCalls& viewer, PageCalls& page) : viewer_(viewer), page_(page) {}

    Models::RenderingSettings& Settings() { return settings_; }
    const Models::RenderingSettings& Settings() const { return settings_; }
    std::string& JsonText() { return jsonText_; }
    const std::string& Status() const { return status_; }

    Task<void> ApplyRenderingSettings();
    Task<void> CopyRenderingJson();
    Task<void> ApplyPastedRenderingJson();
    Task<void> ResetRenderingDefaults();

    // Stores the clay colour ("#rrggbb" only), then lets the caller send the path again when it is shown.
    static Task<void> SetClayColor(Models::CeramicModel& model, std::string hex,
                                   const std::function<Task<void>()>& refreshPathIfShown);

private:
    ViewerCalls& viewer_;
    PageCalls& page_;
    Models::RenderingSettings settings_;
    std::string jsonText_;
    std::string status_;
};

} // namespace Kelmora::Services
