#pragma once
// The viewer's rendering settings (applied, copied as JSON, pasted, reset) and the two colours of
// the viewport: the surface colour of the vessel and the clay colour of the print-path preview.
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
    // The surface colour starts as the settings' default surface colour.
    RenderingCommands(ViewerCalls& viewer, PageCalls& page, std::string surfaceColor)
        : viewer_(viewer), page_(page), surfaceColor_(std::move(surfaceColor)) {}

    Models::RenderingSettings& Settings() { return settings_; }
    const Models::RenderingSettings& Settings() const { return settings_; }
    std::string& JsonText() { return jsonText_; }
    const std::string& Status() const { return status_; }
    const std::string& SurfaceColor() const { return surfaceColor_; }

    Task<void> ApplyRenderingSettings();
    Task<void> CopyRenderingJson();
    Task<void> ApplyPastedRenderingJson();
    Task<void> ResetRenderingDefaults();

    // Stores a colour from the colour input or the settings; false (nothing stored) unless it is "#rrggbb".
    bool SetSurfaceColor(std::string_view hex);
    Task<void> OnSurfaceColorChanged();

    // Stores the clay colour ("#rrggbb" only), then lets the caller send the path again when it is shown.
    static Task<void> SetClayColor(Models::CeramicModel& model, std::string hex,
                                   const std::function<Task<void>()>& refreshPathIfShown);

private:
    ViewerCalls& viewer_;
    PageCalls& page_;
    Models::RenderingSettings settings_;
    std::string jsonText_;
    std::string status_;
    std::string surfaceColor_;
};

} // namespace Kelmora::Services
