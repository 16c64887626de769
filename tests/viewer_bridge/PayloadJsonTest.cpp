/*
 * Pins down the JSON text of the payloads sent to the viewer and the rules by which builders
 * derive them from the models. The encoding cases compare whole strings, so names, order and
 * number format all count. The builder cases feed in values out of range, unreadable or too few,
 * and check the limit, fallback or empty result that comes back.
 */
#include "model/CeramicModel.h"
#include "platform/Json.h"
#include "viewer_bridge/Payloads.h"

#include <gtest/gtest.h>

#include <functional>

namespace Kelmora::Services {
namespace {

using Platform::Json;
using Platform::ToJsonText;

// The record is encoded through a function because each payload is a different type; this lets one
// table hold them all.
struct JsonCase {
    const char* what;
    std::function<std::string()> encode;
    const char* json;
};

TEST(PayloadJson, EachRecordEncodesItsMembersInOrderUnderTheirNames) {
    const JsonCase cases[] = {
        {"hidden dimensions", [] { return ToJsonText(DimensionsHiddenPayload{}); }, R"({"visible":false})"},
        {"dimensions without anatomy",
         [] { return ToJsonText(DimensionsPayload{true, "in", 150, 120.5, 60, true, {}, false}); },
         R"({"visible":true,"unit":"in","widthMm":150,"depthMm":120.5,"heightMm":60,"isOval":true,"anatomy":[],"showAnatomy":false})"},
        {"dimensions with a marker",
         [] { return ToJsonText(DimensionsPayload{true, "mm", 1, 2, 3, false, {{"B", "Base", 0, 80, 81}}, true}); },
         R"({"visible":true,"unit":"mm","widthMm":1,"depthMm":2,"heightMm":3,"isOval":false,"anatomy":[{"letter":"B","name":"Base","hr":0,"dxMm":80,"dzMm":81}],"showAnatomy":true})"},
        {"path options", [] { return ToJsonText(PathPreviewOptions{12876362, 0.75, true, false, 0.25, 1}); },
         R"({"clayColorHex":12876362,"tubeRadiusMm":0.75,"tubeMode":true,"riskTint":false,"flattenPerMm":0.25,"density":1})"},
        {"profile editor",
         [] { return ToJsonText(ProfileEditorPayload{{{0.5, 0}, {1, 1}}, {{0.5, 0}}, 100, 75, 1, 1.5}); },
         R"({"handles":[{"x":0.5,"y":0},{"x":1,"y":1}],"curve":[{"x":0.5,"y":0}],"height":100,"radiusBase":75,"scaleX":1,"scaleZ":1.5})"},
        {"build plate", [] { return ToJsonText(BuildPlatePayload{true, "round", 256, 250, 200, 300}); },
         R"({"visible":true,"shape":"round","widthMm":256,"depthMm":250,"diameterMm":200,"heightMm":300})"},
        {"light",
         [] { return ToJsonText(Models::RenderingSettings::LightToObj(Models::RenderingSettings::DefaultKeyLight())); },
         R"({"name":"Key","x":15,"y":-8,"z":3,"intensity":1,"color":"#ffffff","castShadow":true,"shadowBias":-5e-04,"shadowNormalBias":0.02,"shadowMapSize":256})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.encode(), c.json) << c.what;
}

TEST(PayloadJson, RenderingPayloadHas34MembersInOrderAndFiveLights) {
    std::string text = ToJsonText(Models::RenderingSettings().ToJsPayload());
    Json j = Json::parse(text);
    // nlohmann::json sorts keys; read the order from the text instead.
    const char* names[] = {"toneMapping", "toneMappingExposure", "outputColorSpace", "backgroundMode", "backgroundColor",
                           "cameraFov", "cameraNear", "cameraFar", "envSky", "envMid", "envHorizon", "envGround",
                           "roughness", "metalness", "envMapIntensity", "flatShading", "materialSide", "wireframe",
                           "emissiveColor", "emissiveIntensity", "clearcoat", "clearcoatRoughness", "ior", "sheen",
                           "sheenColor", "sheenRoughness", "hemiIntensity", "hemiSkyColor", "hemiGroundColor",
                           "ambientIntensity", "ambientColor", "lights", "shadowType", "shadowMapSize"};
    EXPECT_EQ(j.size(), 34u);
    // Each search starts where the previous key was found, so a key that comes too early is not
    // found and fails the test. The quotes and colon in the key keep sheen from matching
    // sheenColor.
    std::size_t at = 0;
    for (const char* n : names) {
        std::string key = std::string("\"") + n + "\":";
        auto found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << n << " missing or out of order";
        at = found;
    }
    ASSERT_EQ(j["lights"].size(), 5u);
    const char* lights[] = {"Key", "Side", "Fill", "Rim", "Bounce"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(j["lights"][i]["name"], lights[i]);
        EXPECT_EQ(j["lights"][i].size(), 10u);
    }
    // The fifth light has 2048 while the payload as a whole has 1792, so neither value may be
    // copied over the other.
    EXPECT_EQ(j["lights"][4]["shadowMapSize"], 2048) << "each light keeps its own shadow map size";
    EXPECT_EQ(j["shadowMapSize"], 1792);
}

TEST(PayloadBuilders, PathOptionsFollowTheSimulationSettings) {
    Models::PrintSimulationSettings s;
    struct Case {
        double diameter, density;
        const char* color;
        double radius, expectDensity;
        int32_t expectColor;
    } cases[] = {
        {0.4, 1.7, "not a colour", 0.3, 1, 12876362},
        {1.5, -0.2, "#fff", 0.75, 0, 16777215},
        {2.0, 0.5, "#102030", 1.0, 0.5, 0x102030},
    };
    // The radius is half the diameter but at least 0.3: 0.4 would give 0.2 and is raised, 1.5
    // gives 0.75. Density is held between 0 and 1, so 1.7 becomes 1 and -0.2 becomes 0. Short
    // colours are widened, #fff to 0xFFFFFF, and unreadable text falls back to 12876362.
    for (const auto& c : cases) {
        s.ClayDiameter = c.diameter;
        s.ClayDensity = c.density;
        s.ClayColorHex = c.color;
        PathPreviewOptions o = MakePathPreviewOptions(s);
        EXPECT_DOUBLE_EQ(o.tubeRadiusMm, c.radius);
        EXPECT_DOUBLE_EQ(o.density, c.expectDensity);
        EXPECT_EQ(o.clayColorHex, c.expectColor) << c.color;
        EXPECT_FALSE(o.riskTint);
    }
}

TEST(PayloadBuilders, PlateShapeTextsCarryAllFourSizes) {
    Models::BuildPlate plate;
    plate.Shape = Models::BuildPlateShape::Round;
    EXPECT_EQ(MakeBuildPlatePayload(plate).shape, ViewerTexts::PlateRound);
    // An enum value read from outside may have no name. Such a shape is expected to become
    // rectangular, with the four sizes passed on unchanged.
    plate.Shape = static_cast<Models::BuildPlateShape>(7);
    BuildPlatePayload p = MakeBuildPlatePayload(plate);
    EXPECT_EQ(p.shape, ViewerTexts::PlateRectangular);
    EXPECT_EQ(p.widthMm, plate.WidthMm);
    EXPECT_EQ(p.depthMm, plate.DepthMm);
    EXPECT_EQ(p.diameterMm, plate.DiameterMm);
    EXPECT_EQ(p.heightMm, plate.HeightMm);
}

TEST(PayloadBuilders, ProfileEditorHandlesCurveAndScales) {
    // The uniform scale multiplies each axis: the height is 100 * 1.2 * 0.5 = 60 and scaleX is 2 *
    // 0.5 = 1. The z scale is not set here, and the expected 0.5 equals the uniform factor alone.
    Models::CeramicModel m;
    m.Height = 100;
    m.ScaleY = 1.2;
    m.ScaleUniform = 0.5;
    m.ScaleX = 2;
    for (int n : {1, 5, 12}) {
        m.RevolutionProfile.clear();
        // Heights run evenly from 0 to 1. With a single point n - 1 is 0, and max keeps the
        // division defined.
        for (int i = 0; i < n; ++i) m.RevolutionProfile.push_back({0.5 + 0.01 * i, double(i) / std::max(1, n - 1)});
        auto p = MakeProfileEditorPayload(m);
        // One point makes no profile, so the builder returns nothing and there is no payload to
        // look into.
        if (n < 2) {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->handles.size(), std::size_t(n));
        // The number of curve samples depends on the handles: 5 give 64 and 12 give 96.
        EXPECT_EQ(p->curve.size(), std::size_t(n == 5 ? 64 : 96));
        EXPECT_DOUBLE_EQ(p->height, 60);
        EXPECT_DOUBLE_EQ(p->scaleX, 1);
        EXPECT_DOUBLE_EQ(p->scaleZ, 0.5);
    }
}

} // namespace
} // namespace Kelmora::Services
