#pragma once
// The records sent to the viewer (one JSON object each, members in this order under exactly these
// names) and the records the page answers with.
#include "model/CeramicModel.h"
#include "model/Measures.h"
#include "model/RenderingSettings.h"
#include "platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Models {
// The rendering records live with the settings they come from; here they get their JSON form.
KELMORA_BRIDGE_RECORD(LightPayload, name, x, y, z, intensity, color, castShadow, shadowBias, shadowNormalBias, shadowMapSize)
KELMORA_BRIDGE_RECORD(RenderingPayload, toneMapping, toneMappingExposure, outputColorSpace, backgroundMode, backgroundColor,
                      cameraFov, cameraNear, cameraFar, envSky, envMid, envHorizon, envGround, roughness, metalness,
                      envMapIntensity, flatShading, materialSide, wireframe, emissiveColor, emissiveIntensity, clearcoat,
                      clearcoatRoughness, ior, sheen, sheenColor, sheenRoughness, hemiIntensity, hemiSkyColor,
                      hemiGroundColor, ambientIntensity, ambientColor, lights, shadowType, shadowMapSize)
} // namespace Kelmora::Models

namespace Kelmora::Services {

// Texts shared with the viewer script.
namespace ViewerTexts {
inline constexpr std::string_view PlateRound = "round";
inline constexpr std::string_view PlateRectangular = "rect";
inline constexpr std::string_view UnitMetric = Models::DimensionUnits::Metric;
inline constexpr std::string_view UnitInch = Models::DimensionUnits::Inch;
} // namespace ViewerTexts

struct DimensionsHiddenPayload {
    bool visible = false;
};
KELMORA_BRIDGE_RECORD(DimensionsHiddenPayload, visible)

struct AnatomyMarkerPayload {
    std::string letter;
    std::string name;
    double hr = 0;
    double dxMm = 0;
    double dzMm = 0;
};
KELMORA_BRIDGE_RECORD(AnatomyMarkerPayload, letter, name, hr, dxMm, dzMm)

struct DimensionsPayload {
    bool visible = true;
    std::string unit;
    double widthMm = 0;
    double depthMm = 0;
    double heightMm = 0;
    bool isOval = false;
    std::vector<AnatomyMarkerPayload> anatomy;
    bool showAnatomy = false;
};
KELMORA_BRIDGE_RECORD(DimensionsPayload, visible, unit, widthMm, depthMm, heightMm, isOval, anatomy, showAnatomy)

struct PathPreviewOptions {
    int32_t clayColorHex = 0;
    double tubeRadiusMm = 0;
    bool tubeMode = false;
    bool riskTint = false;
    double flattenPerMm = 0;
    double density = 0;
};
KELMORA_BRIDGE_RECORD(PathPreviewOptions, clayColorHex, tubeRadiusMm, tubeMode, riskTint, flattenPerMm, density)

struct ProfilePoint2D {
    double x = 0;
    double y = 0;
};
KELMORA_BRIDGE_RECORD(ProfilePoint2D, x, y)

struct ProfileEditorPayload {
    std::vector<ProfilePoint2D> handles;
    std::vector<ProfilePoint2D> curve;
    double height = 0;
    double radiusBase = 0;
    double scaleX = 0;
    double scaleZ = 0;
};
KELMORA_BRIDGE_RECORD(ProfileEditorPayload, handles, curve, height, radiusBase, scaleX, scaleZ)

struct BuildPlatePayload {
    bool visible = false;
    std::string shape;
    double widthMm = 0;
    double depthMm = 0;
    double diameterMm = 0;
    double heightMm = 0;
};
KELMORA_BRIDGE_RECORD(BuildPlatePayload, visible, shape, widthMm, depthMm, diameterMm, heightMm)

// Builders of the records that come straight from the model.
BuildPlatePayload MakeBuildPlatePayload(const Models::BuildPlate& plate);
// The print-path display options of the model's simulation settings.
PathPreviewOptions MakePathPreviewOptions(const Models::PrintSimulationSettings& settings);
// The in-viewport profile editor; none for a profile of fewer than two points.
std::optional<ProfileEditorPayload> MakeProfileEditorPayload(const Models::CeramicModel& model);

// Records the page answers with (member names matched ignoring case; missing ones keep these defaults).
struct OpenPickResult {
    bool Ok = false;
    bool Cancelled = false;
    bool ApiUnavailable = false;
    std::string Name;
    std::string Content;
    std::string Reason;
};
KELMORA_BRIDGE_RECORD(OpenPickResult, Ok, Cancelled, ApiUnavailable, Name, Content, Reason)

struct ImagePickResult {
    bool Ok = false;
    bool Cancelled = false;
    std::string Reason;
    std::string DataUrl;
    std::string Name;
    int64_t Size = 0;
    std::string Type;
};
KELMORA_BRIDGE_RECORD(ImagePickResult, Ok, Cancelled, Reason, DataUrl, Name, Size, Type)

struct MeshPickResult {
    bool Ok = false;
    bool Cancelled = false;
    std::string Reason;
    std::string ContentB64;
    std::string Name;
    int64_t Size = 0;
    std::string Type;
};
KELMORA_BRIDGE_RECORD(MeshPickResult, Ok, Cancelled, Reason, ContentB64, Name, Size, Type)

struct ContourPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ContourPoint&, const ContourPoint&) = default;
};
KELMORA_BRIDGE_RECORD(ContourPoint, x, y)

struct ContourResult {
    bool ok = false;
    double aspect = 0;
    std::vector<ContourPoint> points;
    std::string reason;
    friend bool operator==(const ContourResult&, const ContourResult&) = default;
};
KELMORA_BRIDGE_RECORD(ContourResult, ok, aspect, points, reason)

} // namespace Kelmora::Services
