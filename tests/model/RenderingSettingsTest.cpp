/*
 * Fixes the defaults of the rendering settings, their JSON text and the payload built from them.
 * Settings go out through ToJson and come back through FromJson, which falls back to the full
 * defaults when it refuses a text. ToJsPayload copies the values into a second structure, with the
 * five lights in a list. The exact numbers and the member order are part of what is checked, so
 * changing a default or moving a member needs a matching change here.
 */
#include "model/RenderingSettings.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelmora::Models;

TEST(RenderingSettings, Defaults) {
    RenderingSettings s;
    EXPECT_TRUE(s.FlatShading);
    EXPECT_FALSE(s.Wireframe);
    EXPECT_EQ(s.ShadowMapSize, 1792);
    EXPECT_EQ(s.ToneMappingExposure, 0.9);
    EXPECT_EQ(s.CameraFov, 47);
    EXPECT_EQ(s.IOR, 1.68);
    // Compared with each other, so the two colours may change only together.
    EXPECT_EQ(s.AmbientColor, s.SheenColor);
    EXPECT_EQ(s.HemiSkyColor, RenderingValues::DefaultLightColor);
    EXPECT_TRUE(s.Key.CastShadow);
    EXPECT_EQ(s.Key.X, 15);
    EXPECT_EQ(s.Key.Y, -8);
    EXPECT_EQ(s.Key.Z, 3);
    EXPECT_EQ(s.Key.ShadowMapSize, 256);
    EXPECT_EQ(s.Bounce.Y, -3);
    EXPECT_TRUE(s.Bounce.CastShadow);
    EXPECT_EQ(s.Bounce.ShadowMapSize, 2048);
    EXPECT_EQ(s.Rim.Name, RenderingValues::RimLightName);
    // The five lights differ in place and shadow size but share both bias values.
    for (const LightSettings* l : {&s.Key, &s.Side, &s.Fill, &s.Rim, &s.Bounce}) {
        EXPECT_EQ(l->ShadowBias, -0.0005);
        EXPECT_EQ(l->ShadowNormalBias, 0.02);
    }
    // A bare LightSettings isn't one of the five named lights: its Y is 5, while Key has -8.
    // PartialTextSetsOnlyWhatItHolds depends on this difference.
    LightSettings plain;
    EXPECT_TRUE(plain.Name.empty());
    EXPECT_EQ(plain.Y, 5);
    EXPECT_EQ(plain.Color, RenderingValues::DefaultLightColor);

    // Every default choice text is one the viewer accepts.
    auto in = [](const auto& list, const std::string& v) {
        for (auto x : list)
            if (x == v) return true;
        return false;
    };
    EXPECT_TRUE(in(RenderingValues::ToneMappings, s.ToneMapping));
    EXPECT_TRUE(in(RenderingValues::OutputColorSpaces, s.OutputColorSpace));
    EXPECT_TRUE(in(RenderingValues::BackgroundModes, s.BackgroundMode));
    EXPECT_TRUE(in(RenderingValues::MaterialSides, s.MaterialSide));
    EXPECT_TRUE(in(RenderingValues::ShadowTypes, s.ShadowType));
}

// Two spaces of indent per level, members in a fixed order, no line break after the last brace,
// and whole numbers without a decimal point (47, not 47.0). The rfind with position 0 is a test
// for the beginning of the text.
TEST(RenderingSettings, JsonLayout) {
    std::string json = RenderingSettings().ToJson();
    EXPECT_EQ(json.rfind("{\n  \"ToneMapping\": \"ACESFilmic\",\n  \"ToneMappingExposure\": 0.9,\n", 0), 0u);
    EXPECT_NE(json.find("\n  \"CameraFov\": 47,\n"), std::string::npos);
    EXPECT_NE(json.find("\n  \"IOR\": 1.68,\n"), std::string::npos);
    EXPECT_NE(json.find("\n  \"Key\": {\n    \"Name\": \"Key\",\n    \"X\": 15,\n    \"Y\": -8,"), std::string::npos);
    EXPECT_NE(json.find("\"ShadowBias\": -0.0005"), std::string::npos);
    EXPECT_LT(json.find("\"Bounce\""), json.find("\"ShadowType\""));
    EXPECT_TRUE(json.ends_with("\n  \"ShadowType\": \"PCFSoft\",\n  \"ShadowMapSize\": 1792\n}")) << json;
}

// The values are picked to be hard to write and read back: 0.1 + 0.2 is 0.30000000000000004 and is
// lost if digits are cut, and the text mixes characters that need escaping with UTF-8 that must
// survive. The negative map size shows that reading doesn't clamp.
TEST(RenderingSettings, JsonRoundTrip) {
    RenderingSettings s;
    s.ToneMapping = "Reinhard";
    s.ToneMappingExposure = 0.1 + 0.2;
    s.BackgroundColor = "quote \" back\\slash \xC3\xA9 tab\t";
    s.CameraNear = 1e-7;
    s.CameraFar = 123456789012.5;
    s.FlatShading = false;
    s.Wireframe = true;
    s.Metalness = -0.0;
    s.ShadowMapSize = -5;
    s.Fill.Name = "Other";
    s.Fill.X = 1.0 / 3.0;
    s.Fill.CastShadow = true;
    s.Fill.ShadowMapSize = 4096;
    s.Rim.Intensity = 1e300;
    s.Bounce.ShadowBias = -1e-10;
    RenderingSettings back = RenderingSettings::FromJson(s.ToJson());
    EXPECT_EQ(back, s);
    EXPECT_EQ(RenderingSettings::FromJson(RenderingSettings().ToJson()), RenderingSettings());
}

// Reading is all or nothing. A valid "Linear" followed by a wrong type for FlatShading is dropped
// too, so no half-read settings come out. Numbers aren't converted from text, an integer member
// takes neither 1792.5 nor 4294967296 (2^32, too large for int), and comments and trailing commas
// are refused. Member names match by case, so "toneMapping" is an unknown name and changes
// nothing.
TEST(RenderingSettings, UnreadableTextGivesDefaults) {
    const char* texts[] = {
        "{}",
        "null",
        "",
        "   \n\t ",
        "{\"ToneMapping\": \"Linear\"",
        "{\"ToneMappingExposure\": \"0.9\"}",
        "{\"ToneMapping\": \"Linear\", \"FlatShading\": 1}",
        "{\"ShadowMapSize\": 1792.5}",
        "{\"ShadowMapSize\": 4294967296}",
        "{\"CameraFov\": null}",
        "{\"Key\": 5}",
        "{\"Key\": {\"Intensity\": \"bright\"}}",
        "{\"ToneMapping\": \"Linear\",}",
        "{/* comment */ \"ToneMapping\": \"Linear\"}",
        "[1, 2]",
        "42",
        "{\"toneMapping\": \"Linear\", \"flatShading\": false}",
    };
    for (const char* t : texts) EXPECT_EQ(RenderingSettings::FromJson(t), RenderingSettings()) << t;
}

// Nesting is limited even under a member the settings don't know, since a reader that recursed
// without a limit could run out of stack. Three levels under the same member are accepted, and
// Sheen after it is still read.
TEST(RenderingSettings, DeeplyNestedTextIsRefused) {
    std::string deep = "{\"Extra\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(RenderingSettings::FromJson(deep), RenderingSettings());
    std::string fine = "{\"Extra\": [[[1]]], \"Sheen\": 0.5}";
    EXPECT_EQ(RenderingSettings::FromJson(fine).Sheen, 0.5);
}

// A light given as an object begins from a bare LightSettings, not from that light's own defaults.
// With only Intensity given, Key has X 0 instead of 15, Y 5 instead of -8, no name and no shadow.
// Lights the text leaves out keep their defaults, and so do plain members.
TEST(RenderingSettings, PartialTextSetsOnlyWhatItHolds) {
    RenderingSettings s = RenderingSettings::FromJson("{\"Key\": {\"Intensity\": 2}, \"Unknown\": [1, {\"a\": 2}]}");
    EXPECT_EQ(s.Key.Intensity, 2);
    EXPECT_EQ(s.Key.X, 0);
    EXPECT_EQ(s.Key.Y, 5);
    EXPECT_EQ(s.Key.Z, 5);
    EXPECT_TRUE(s.Key.Name.empty());
    EXPECT_EQ(s.Key.Color, RenderingValues::DefaultLightColor);
    EXPECT_FALSE(s.Key.CastShadow);
    EXPECT_EQ(s.Key.ShadowMapSize, 0);
    RenderingSettings d;
    EXPECT_EQ(s.Side, d.Side);
    EXPECT_EQ(s.Fill, d.Fill);
    EXPECT_EQ(s.Rim, d.Rim);
    EXPECT_EQ(s.Bounce, d.Bounce);
    EXPECT_EQ(s.ToneMapping, d.ToneMapping);

    RenderingSettings n = RenderingSettings::FromJson("{\"CameraFov\": 60, \"ShadowMapSize\": 512}");
    EXPECT_EQ(n.CameraFov, 60);
    EXPECT_EQ(n.ShadowMapSize, 512);
    EXPECT_EQ(n.Key, d.Key);
}

// Null counts as absent for a light or a text, whereas a null number such as CameraFov makes the
// whole text refused. Sheen reading 0.25 proves that this text was accepted.
TEST(RenderingSettings, NullLightsAndTextsKeepTheirDefaults) {
    RenderingSettings s =
        RenderingSettings::FromJson("{\"Rim\": null, \"Key\": null, \"ToneMapping\": null, \"Sheen\": 0.25}");
    RenderingSettings d;
    EXPECT_EQ(s.Rim, d.Rim);
    EXPECT_EQ(s.Key, d.Key);
    EXPECT_EQ(s.ToneMapping, d.ToneMapping);
    EXPECT_EQ(s.Sheen, 0.25);
    EXPECT_EQ(s.ToJsPayload().lights.size(), 5u);
}

// The lights are told apart by position here: Key, Side, Fill, Rim, Bounce.
TEST(RenderingSettings, PayloadCopiesEveryValue) {
    RenderingSettings s;
    s.ToneMapping = "Linear";
    s.EnvSkyColor = "#010203";
    s.IOR = 1.5;
    s.Side.Intensity = 0.33;
    RenderingPayload p = s.ToJsPayload();
    EXPECT_EQ(p.toneMapping, "Linear");
    EXPECT_EQ(p.toneMappingExposure, s.ToneMappingExposure);
    EXPECT_EQ(p.envSky, "#010203");
    EXPECT_EQ(p.envGround, s.EnvGroundColor);
    EXPECT_EQ(p.ior, 1.5);
    EXPECT_EQ(p.flatShading, s.FlatShading);
    EXPECT_EQ(p.ambientColor, s.AmbientColor);
    EXPECT_EQ(p.shadowType, s.ShadowType);
    EXPECT_EQ(p.shadowMapSize, s.ShadowMapSize);
    ASSERT_EQ(p.lights.size(), 5u);
    EXPECT_EQ(p.lights[0], RenderingSettings::LightToObj(s.Key));
    EXPECT_EQ(p.lights[1], RenderingSettings::LightToObj(s.Side));
    EXPECT_EQ(p.lights[2], RenderingSettings::LightToObj(s.Fill));
    EXPECT_EQ(p.lights[3], RenderingSettings::LightToObj(s.Rim));
    EXPECT_EQ(p.lights[4], RenderingSettings::LightToObj(s.Bounce));
    // The comparisons above use LightToObj on both sides and would pass even if it dropped a
    // value, so one changed value is checked against a literal, and below that nearly a whole
    // light.
    EXPECT_EQ(p.lights[1].intensity, 0.33);

    LightPayload k = RenderingSettings::LightToObj(s.Key);
    EXPECT_EQ(k.name, s.Key.Name);
    EXPECT_EQ(k.x, 15);
    EXPECT_EQ(k.y, -8);
    EXPECT_EQ(k.z, 3);
    EXPECT_EQ(k.color, s.Key.Color);
    EXPECT_TRUE(k.castShadow);
    EXPECT_EQ(k.shadowBias, -0.0005);
    EXPECT_EQ(k.shadowNormalBias, 0.02);
    EXPECT_EQ(k.shadowMapSize, 256);
}
