#include "viewer_bridge/RenderingCommands.h"

#include "viewer_bridge/Colors.h"

#include <algorithm>

namespace Kelmora::Services {

namespace {
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}
} // namespace

Task<void> RenderingCommands::ApplyRenderingSettings() {
    Models::RenderingPayload payload = settings_.ToJsPayload();
    Kelmora::Status s = co_await viewer_.ApplyRendering(std::move(payload));
    if (!s) status_ = std::string(RenderingMessages::ApplyFailedPrefix) + s.Message();
}

Task<void> RenderingCommands::CopyRenderingJson() {
    std::string json = settings_.ToJson();
    Kelmora::Status s = co_await page_.CopyText(json);
    if (s) {
        status_ = std::string(RenderingMessages::Copied);
    } else {
        status_ = std::string(RenderingMessages::CopyFailed);
        jsonText_ = std::move(json);
    }
}

Task<void> RenderingCommands::ApplyPastedRenderingJson() {
    if (IsBlank(jsonText_)) {
        status_ = std::string(RenderingMessages::NothingToPaste);
        co_return;
    }
    settings_ = Models::RenderingSettings::FromJson(jsonText_);
    status_ = std::string(RenderingMessages::Pasted);
    co_await ApplyRenderingSettings();
}

Task<void> RenderingCommands::ResetRenderingDefaults() {
    settings_ = Models::RenderingSettings();
    status_ = std::string(RenderingMessages::DefaultsRestored);
    co_await ApplyRenderingSettings();
}

bool RenderingCommands::SetSurfaceColor(std::string_view hex) {
    if (!IsHexColor(hex)) return false;
    surfaceColor_ = std::string(hex);
    return true;
}

Task<void> RenderingCommands::OnSurfaceColorChanged() {
    std::string color = surfaceColor_;
    co_await viewer_.SetSurfaceColor(color);
}

Task<void> RenderingCommands::SetClayColor(Models::CeramicModel& model, std::string hex,
                                           const std::function<Task<void>()>& refreshPathIfShown) {
    if (!IsHexColor(hex)) co_return;
    model.PrintSimulation.ClayColorHex = std::move(hex);
    if (refreshPathIfShown) co_await refreshPathIfShown();
}

} // namespace Kelmora::Services
