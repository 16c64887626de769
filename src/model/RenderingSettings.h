#pragma once
// How the viewer draws the scene: tone mapping, background, camera, environment,
// material, lights and shadows. Not part of the design document.
//
// The texts are values the viewer script understands; the value lists below are
// every value it accepts for each choice.
#include "model/Result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Models {

namespace RenderingValues {
inline constexpr std::array<std::string_view, 5> ToneMappings = {"None", "Linear", "Reinhard", "Cineon",
                                                                  "ACESFilmic"};
inline constexpr std::array<std::string_view, 2> OutputColorSpaces = {"srgb", "srgb-linear"};
inline constexpr std::array<std::string_view, 3> BackgroundModes = {"gradient", "solid", "transparent"};
inline constexpr std::array<std::string_view, 3> MaterialSides = {"front", "back", "double"};
inline constexpr std::array<std::string_view, 3> ShadowTypes = {"Basic", "PCF", "PCFSoft"};

// The numbers the viewer accepts, named as in the settings JSON and in the viewer's payload.
// The page's check of the payload is generated from these tables.
struct NumberRange {
    std::string_view Name;         // settings member
    std::string_view PayloadName;  // payload member
    double Min = 0;
    double Max = 0;
    bool Whole = false;
};
inline constexpr std::array<NumberRange, 16> Ranges = {{
    {"ToneMappingExposure", "toneMappingExposure", 0, 10},
    {"CameraFov", "cameraFov", 1, 179},
    {"CameraNear", "cameraNear", 1e-6, 1e9},
    {"CameraFar", "cameraFar", 1e-6, 1e12},
    {"Roughness", "roughness", 0, 1},
    {"Metalness", "metalness", 0, 1},
    {"EnvMapIntensity", "envMapIntensity", 0, 10},
    {"EmissiveIntensity", "emissiveIntensity", 0, 100},
    {"Clearcoat", "clearcoat", 0, 1},
    {"ClearcoatRoughness", "clearcoatRoughness", 0, 1},
    {"IOR", "ior", 1, 2.333},
    {"Sheen", "sheen", 0, 1},
    {"SheenRoughness", "sheenRoughness", 0, 1},
    {"HemiIntensity", "hemiIntensity", 0, 100},
    {"AmbientIntensity", "ambientIntensity", 0, 100},
    {"ShadowMapSize", "shadowMapSize", 0, 8192, true},
}};
// Each of the five lights.
inline constexpr std::array<NumberRange, 7> LightRanges = {{
    {"X", "x", -1e6, 1e6},
    {"Y", "y", -1e6, 1e6},
    {"Z", "z", -1e6, 1e6},
    {"Intensity", "intensity", 0, 1000},
    {"ShadowBias", "shadowBias", -1, 1},
    {"ShadowNormalBias", "shadowNormalBias", -10, 10},
    {"ShadowMapSize", "shadowMapSize", 0, 8192, true},
}};
inline constexpr int LightCount = 5;

inline constexpr std::string_view DefaultLightColor = "#ffffff";
inline constexpr std::string_view KeyLightName = "Key";
inline constexpr std::string_view SideLightName = "Side";
inline constexpr std::string_view FillLightName = "Fill";
// Also the name of the rim marker of the vessel anatomy.
inline constexpr std::string_view RimLightName = "Rim";
inline constexpr std::string_view BounceLightName = "Bounce";
}  // namespace RenderingValues

struct LightSettings {
    std::string Name;
    double X = 0;
    double Y = 5;
    double Z = 5;
    double Intensity = 1;
    std::string Color = std::string(RenderingValues::DefaultLightColor);
    bool CastShadow = false;
    double ShadowBias = -0.0005;
    double ShadowNormalBias = 0.02;
    int32_t ShadowMapSize = 0;

    friend bool operator==(const LightSettings&, const LightSettings&) = default;
};

// One element of RenderingPayload::lights, fields in the viewer's order.
struct LightPayload {
    std::string name;
    double x = 0;
    double y = 0;
    double z = 0;
    double intensity = 0;
    std::string color;
    bool castShadow = false;
    double shadowBias = 0;
    double shadowNormalBias = 0;
    int32_t shadowMapSize = 0;

    friend bool operator==(const LightPayload&, const LightPayload&) = default;
};

// The single argument of the viewer's rendering call, fields in the viewer's order.
struct RenderingPayload {
    std::string toneMapping;
    double toneMappingExposure = 0;
    std::string outputColorSpace;
    std::string backgroundMode;
    std::string backgroundColor;
    double cameraFov = 0;
    double cameraNear = 0;
    double cameraFar = 0;
    std::string envSky;
    std::string envMid;
    std::string envHorizon;
    std::string envGround;
    double roughness = 0;
    double metalness = 0;
    double envMapIntensity = 0;
    bool flatShading = false;
    std::string materialSide;
    bool wireframe = false;
    std::string emissiveColor;
    double emissiveIntensity = 0;
    double clearcoat = 0;
    double clearcoatRoughness = 0;
    double ior = 0;
    double sheen = 0;
    std::string sheenColor;
    double sheenRoughness = 0;
    double hemiIntensity = 0;
    std::string hemiSkyColor;
    std::string hemiGroundColor;
    double ambientIntensity = 0;
    std::string ambientColor;
    std::vector<LightPayload> lights;  // key, side, fill, rim, bounce
    std::string shadowType;
    int32_t shadowMapSize = 0;

    friend bool operator==(const RenderingPayload&, const RenderingPayload&) = default;
};

struct RenderingSettings {
    std::string ToneMapping = "ACESFilmic";
    double ToneMappingExposure = 0.9;
    std::string OutputColorSpace = "srgb";
    std::string BackgroundMode = "gradient";
    std::string BackgroundColor = "#1f2329";
    double CameraFov = 47;
    double CameraNear = 0.1;
    double CameraFar = 1000;
    std::string EnvSkyColor = "#dfe7ef";
    std::string EnvMidColor = "#b7c1cb";
    std::string EnvHorizonColor = "#8d98a3";
    std::string EnvGroundColor = "#3a3530";
    double Roughness = 0.64;
    double Metalness = 0.5;
    double EnvMapIntensity = 1.05;
    bool FlatShading = true;
    std::string MaterialSide = "double";
    bool Wireframe = false;
    std::string EmissiveColor = "#000000";
    double EmissiveIntensity = 0;
    double Clearcoat = 0;
    double ClearcoatRoughness = 0.22;
    double IOR = 1.68;
    double Sheen = 0;
    std::string SheenColor = "#f3e9dd";
    double SheenRoughness = 0.86;
    double HemiIntensity = 0.32;
    std::string HemiSkyColor = std::string(RenderingValues::DefaultLightColor);
    std::string HemiGroundColor = "#3b3026";
    double AmbientIntensity = 0.1;
    std::string AmbientColor = "#f3e9dd";
    LightSettings Key = DefaultKeyLight();
    LightSettings Side = DefaultSideLight();
    LightSettings Fill = DefaultFillLight();
    LightSettings Rim = DefaultRimLight();
    LightSettings Bounce = DefaultBounceLight();
    std::string ShadowType = "PCFSoft";
    int32_t ShadowMapSize = 1792;

    // Indented JSON (two spaces), members in declaration order under their own names.
    std::string ToJson() const;

    // Never fails: text that cannot be read (malformed, a value of the wrong type,
    // the literal null, empty) gives the defaults. A light given as an object starts
    // from a new LightSettings; a light given as null takes that light's defaults.
    static RenderingSettings FromJson(std::string_view json);
    // The same reading, but text that cannot be read is an error naming what is wrong.
    static Result<RenderingSettings> TryFromJson(std::string_view json);

    RenderingPayload ToJsPayload() const;
    // Every number within the viewer's ranges (RenderingValues::Ranges) and the far plane beyond
    // the near one; otherwise an error naming the first value that is not.
    Status CheckRanges() const;
    static LightPayload LightToObj(const LightSettings& light);

    static LightSettings DefaultKeyLight();
    static LightSettings DefaultSideLight();
    static LightSettings DefaultFillLight();
    static LightSettings DefaultRimLight();
    static LightSettings DefaultBounceLight();

    friend bool operator==(const RenderingSettings&, const RenderingSettings&) = default;
};

}  // namespace Kelmora::Models
