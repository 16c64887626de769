/*
 * Converts model settings into the payload structs sent to the viewer, adjusting some values on
 * the way. The results are filled by position in places, so the order of values matters.
 */
#include "viewer_bridge/Payloads.h"

#include "meshing/ModelingService.h"
#include "viewer_bridge/Colors.h"
#include "model/Measures.h"

#include <algorithm>

namespace Kelmora::Services {

namespace {
// The clay colour when the model's text does not read as a colour.
constexpr int32_t FallbackClayColor = 0xC47A4A;
} // namespace

BuildPlatePayload MakeBuildPlatePayload(const Models::BuildPlate& plate) {
    return {plate.Visible,
            std::string(plate.Shape == Models::BuildPlateShape::Round ? ViewerTexts::PlateRound : ViewerTexts::PlateRectangular),
            plate.WidthMm,
            plate.DepthMm,
            plate.DiameterMm,
            plate.HeightMm};
}

PathPreviewOptions MakePathPreviewOptions(const Models::PrintSimulationSettings& s) {
    // Half the clay diameter, but at least 0.3: a diameter of 3 gives 1.5, and 0.4 gives 0.3.
    return {ParseHexColor(s.ClayColorHex, FallbackClayColor),
            std::max(0.3, s.ClayDiameter * 0.5),
            s.TubeMode,
            false,
            s.FlattenPerMm,
            std::clamp(s.ClayDensity, 0.0, 1.0)};
}

std::optional<ProfileEditorPayload> MakeProfileEditorPayload(const Models::CeramicModel& m) {
    const auto& profile = m.RevolutionProfile;
    // A single point or none spans no curve.
    if (profile.size() < 2) return std::nullopt;
    ProfileEditorPayload p;
    p.handles.reserve(profile.size());
    for (const auto& pt : profile) p.handles.push_back({pt.X, pt.Y});
    // Eight samples per profile point with a floor of 64: 5 points give 64, 12 give 96.
    int count = std::max(64, 8 * static_cast<int>(profile.size()));
    auto curve = ModelingService::InterpolateProfile(profile, count);
    p.curve.reserve(curve.size());
    for (const auto& pt : curve) p.curve.push_back({pt.X, pt.Y});
    p.height = ScaledHeightMm(m);
    p.radiusBase = EffectiveRadiusBaseMm(m);
    // Handles and curve stay in profile coordinates, so the combined scale goes separately.
    p.scaleX = m.ScaleX * m.ScaleUniform;
    p.scaleZ = m.ScaleZ * m.ScaleUniform;
    return p;
}

} // namespace Kelmora::Services
