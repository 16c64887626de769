/*
 * Moves rendering settings between the user's text box, the stored copy and the viewer. Pasted
 * JSON passes through ReadPastedRendering, which turns it into settings or an error, and a good
 * result replaces settings_. ApplyRenderingSettings then sends settings_ as one payload; paste and
 * reset both end there. The outcome reaches the window through status_, and jsonText_ serves both
 * as the paste source and as the place for text the clipboard refused.
 */
#include "viewer_bridge/RenderingCommands.h"

#include "model/WhiteSpace.h"
#include "viewer_bridge/Colors.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Kelmora::Services {

namespace {
// Compares the text exactly, so a choice that differs only in letter case is refused.
template <size_t N>
bool OneOf(const std::string& value, const std::array<std::string_view, N>& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}
} // namespace

Result<Models::RenderingSettings> ReadPastedRendering(std::string_view json) {
    // A parse error goes back as it came; the checks below need a complete record.
    Result<Models::RenderingSettings> r = Models::RenderingSettings::TryFromJson(json);
    if (!r) return r;
    const Models::RenderingSettings& s = *r;
    namespace V = Models::RenderingValues;
    // The checks are made while the table is built, and the loop reports the first failed one in
    // table order, so a paste with two bad choices names the upper one.
    const std::pair<const char*, bool> choices[] = {
        {"ToneMapping", OneOf(s.ToneMapping, V::ToneMappings)},
        {"OutputColorSpace", OneOf(s.OutputColorSpace, V::OutputColorSpaces)},
        {"BackgroundMode", OneOf(s.BackgroundMode, V::BackgroundModes)},
        {"MaterialSide", OneOf(s.MaterialSide, V::MaterialSides)},
        {"ShadowType", OneOf(s.ShadowType, V::ShadowTypes)},
    };
    for (const auto& [name, ok] : choices)
        if (!ok) return Fail(ErrorKind::InvalidData, std::string("\"") + name + "\" is not one of the offered choices");
    // The pointers refer to strings inside r, which must stay in place until the loop is done.
    const std::pair<const char*, const std::string*> colors[] = {
        {"BackgroundColor", &s.BackgroundColor}, {"EnvSkyColor", &s.EnvSkyColor},
        {"EnvMidColor", &s.EnvMidColor},         {"EnvHorizonColor", &s.EnvHorizonColor},
        {"EnvGroundColor", &s.EnvGroundColor},   {"EmissiveColor", &s.EmissiveColor},
        {"SheenColor", &s.SheenColor},           {"HemiSkyColor", &s.HemiSkyColor},
        {"HemiGroundColor", &s.HemiGroundColor}, {"AmbientColor", &s.AmbientColor},
        {"Key.Color", &s.Key.Color},             {"Side.Color", &s.Side.Color},
        {"Fill.Color", &s.Fill.Color},           {"Rim.Color", &s.Rim.Color},
        {"Bounce.Color", &s.Bounce.Color},
    };
    for (const auto& [name, value] : colors)
        if (!IsHexColor(*value)) return Fail(ErrorKind::InvalidData, std::string("\"") + name + "\" is not a colour like #a1b2c3");
    // Number ranges come last, so a bad choice or colour is reported before a number out of range.
    if (Status ranges = s.CheckRanges(); !ranges) return ranges.TakeError();
    return r;
}

Task<void> RenderingCommands::ApplyRenderingSettings() {
    Models::RenderingPayload payload = settings_.ToJsPayload();
    Kelmora::Status s = co_await viewer_.ApplyRendering(std::move(payload));
    // Success leaves status_ alone, which keeps the message a paste or reset has just set.
    if (!s) status_ = std::string(RenderingMessages::ApplyFailedPrefix) + s.Message();
}

Task<void> RenderingCommands::CopyRenderingJson() {
    std::string json = settings_.ToJson();
    Kelmora::Status s = co_await page_.CopyText(json);
    if (s) {
        status_ = std::string(RenderingMessages::Copied);
    } else {
        status_ = std::string(RenderingMessages::CopyFailed);
        // Overwrites whatever was in the text box, so that the user can copy the JSON by hand.
        jsonText_ = std::move(json);
    }
}

Task<void> RenderingCommands::ApplyPastedRenderingJson() {
    if (IsBlank(jsonText_)) {
        status_ = std::string(RenderingMessages::NothingToPaste);
        co_return;
    }
    // Only settings the viewer can draw replace the current ones; anything else keeps them.
    Result<Models::RenderingSettings> pasted = ReadPastedRendering(jsonText_);
    if (!pasted) {
        status_ = std::string(RenderingMessages::PasteRefused) + pasted.Message();
        co_return;
    }
    settings_ = std::move(*pasted);
    // Set before the viewer is called, so that a failed apply can replace it with its own message.
    // The new settings stay stored even then.
    status_ = std::string(RenderingMessages::Pasted);
    co_await ApplyRenderingSettings();
}

Task<void> RenderingCommands::ResetRenderingDefaults() {
    settings_ = Models::RenderingSettings();
    status_ = std::string(RenderingMessages::DefaultsRestored);
    co_await ApplyRenderingSettings();
}

Task<void> RenderingCommands::SetClayColor(Models::CeramicModel& model, std::string hex,
                                           const std::function<Task<void>()>& refreshPathIfShown) {
    // A bad colour leaves the model as it was and skips the refresh.
    if (!IsHexColor(hex)) co_return;
    model.PrintSimulation.ClayColorHex = std::move(hex);
    if (refreshPathIfShown) co_await refreshPathIfShown();
}

} // namespace Kelmora::Services
