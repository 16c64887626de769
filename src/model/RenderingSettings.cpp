/*
 * Moves the rendering settings between three forms: the settings object, JSON text and the payload
 * handed to the viewer. Reading checks size and nesting before parsing, then lays the members
 * found over a default object, so a partial text is enough. Reading checks types but not ranges;
 * CheckRanges is a separate call, and neither reading nor building the payload makes it. The
 * member names link the writer, the reader and the range tables, so a new setting has to be added
 * to each of them that applies.
 */
#include "model/RenderingSettings.h"

#include "model/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Kelmora::Models {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Pasted text is small; anything far larger or deeper than a settings object is refused.
constexpr size_t MaxJsonBytes = 1 << 20;
// Real settings need only two levels, the outer object and a light inside it.
constexpr int MaxJsonDepth = 32;

// Integral values are written without a decimal point (47, not 47.0).
OrderedJson Number(double v) {
    // The bound lies just under 2^53, where doubles still hold each whole number exactly, and it
    // keeps the cast within int64_t. The finite test comes first because infinity equals its own
    // floor. NaN and infinity stay doubles, which the JSON library writes as null.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return static_cast<int64_t>(v);
    return v;
}

// The ordered JSON type keeps members in the order they are assigned, so these lines fix the order
// in the text. The names must match those in ReadLight and in LightRanges.
OrderedJson LightJson(const LightSettings& l) {
    OrderedJson j = OrderedJson::object();
    j["Name"] = l.Name;
    j["X"] = Number(l.X);
    j["Y"] = Number(l.Y);
    j["Z"] = Number(l.Z);
    j["Intensity"] = Number(l.Intensity);
    j["Color"] = l.Color;
    j["CastShadow"] = l.CastShadow;
    j["ShadowBias"] = Number(l.ShadowBias);
    j["ShadowNormalBias"] = Number(l.ShadowNormalBias);
    j["ShadowMapSize"] = l.ShadowMapSize;
    return j;
}

// Carries just the member name as its message; TryFromJson builds the full sentence around it. It
// does not leave this file's readers in any other way.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Each reader sets the target only when the member is present; a value of the
// wrong type throws ReadError.
void Read(const Json& o, const char* name, double& target) {
    auto it = o.find(name);
    if (it == o.end()) return;
    // Whole numbers pass too, which is necessary because Number writes 47.0 as 47. A null is
    // refused.
    if (!it->is_number()) throw ReadError(name);
    target = it->get<double>();
}

void Read(const Json& o, const char* name, int32_t& target) {
    auto it = o.find(name);
    if (it == o.end()) return;
    // The unsigned case must come first: the library also reports unsigned values as integers, and
    // one above the int64_t range would change its value if read as signed. The check before the
    // cast makes 4294967296 an error instead of a wrapped 0.
    if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) throw ReadError(name);
        target = static_cast<int32_t>(v);
    } else if (it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            throw ReadError(name);
        target = static_cast<int32_t>(v);
    } else {
        // Values with a fraction part in the text end here, even 256.0, as do null and strings.
        throw ReadError(name);
    }
}

void Read(const Json& o, const char* name, bool& target) {
    auto it = o.find(name);
    if (it == o.end()) return;
    // Numbers are not converted, so 0 or 1 in place of false or true is an error.
    if (!it->is_boolean()) throw ReadError(name);
    target = it->get<bool>();
}

// A text given as null keeps its default: the viewer needs a value for every text.
void Read(const Json& o, const char* name, std::string& target) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_string()) throw ReadError(name);
    target = it->get<std::string>();
}

void ReadLight(const Json& o, const char* name, LightSettings& target) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;  // null: the light keeps its own defaults
    if (!it->is_object()) throw ReadError(name);
    const Json& l = *it;
    // The light's own defaults are not merged in. {"Key": {"X": 1}} gives Y = 5 and CastShadow =
    // false, although the default key light has -8 and true. Leaving out "Key" altogether keeps
    // that default light.
    LightSettings light;  // a light in the text starts from the plain light defaults
    Read(l, "Name", light.Name);
    Read(l, "X", light.X);
    Read(l, "Y", light.Y);
    Read(l, "Z", light.Z);
    Read(l, "Intensity", light.Intensity);
    Read(l, "Color", light.Color);
    Read(l, "CastShadow", light.CastShadow);
    Read(l, "ShadowBias", light.ShadowBias);
    Read(l, "ShadowNormalBias", light.ShadowNormalBias);
    Read(l, "ShadowMapSize", light.ShadowMapSize);
    // Assigned only after all members were read, so a bad value leaves the target as it was.
    target = std::move(light);
}

// Nesting depth of the text, counted outside strings, stopping early past the limit.
bool WithinDepth(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets after it are
            // still taken as text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take the count below zero; this scan does not judge
            // balance, and the parser rejects such text later.
            --depth;
        }
    }
    return true;
}

// The two bias values are the same for all five default lights, so they are set here and not
// passed in.
LightSettings MakeLight(std::string_view name, double x, double y, double z, double intensity,
                        std::string_view color, bool castShadow, int32_t shadowMapSize) {
    LightSettings l;
    l.Name = std::string(name);
    l.X = x;
    l.Y = y;
    l.Z = z;
    l.Intensity = intensity;
    l.Color = std::string(color);
    l.CastShadow = castShadow;
    l.ShadowBias = -0.0005;
    l.ShadowNormalBias = 0.02;
    l.ShadowMapSize = shadowMapSize;
    return l;
}

}  // namespace

// These five functions are also the default member initialisers of RenderingSettings, so a change
// here alters each newly made settings object and what a text without that light yields.
LightSettings RenderingSettings::DefaultKeyLight() {
    return MakeLight(RenderingValues::KeyLightName, 15, -8, 3, 1.0, RenderingValues::DefaultLightColor, true, 256);
}
LightSettings RenderingSettings::DefaultSideLight() {
    return MakeLight(RenderingValues::SideLightName, 9, 3, 0, 0.75, RenderingValues::DefaultLightColor, false, 0);
}
LightSettings RenderingSettings::DefaultFillLight() {
    return MakeLight(RenderingValues::FillLightName, -7.5, 5, -3, 0.7, "#dce6ff", false, 0);
}
LightSettings RenderingSettings::DefaultRimLight() {
    return MakeLight(RenderingValues::RimLightName, -2, 6, -7, 0.65, "#ffe4c4", false, 0);
}
LightSettings RenderingSettings::DefaultBounceLight() {
    return MakeLight(RenderingValues::BounceLightName, 0, -3, 4, 0.5, "#ffd2a8", true, 2048);
}

// The result can be read back by TryFromJson as long as the numbers are finite; a NaN becomes
// null, which the number reader refuses.
std::string RenderingSettings::ToJson() const {
    OrderedJson j = OrderedJson::object();
    j["ToneMapping"] = ToneMapping;
    j["ToneMappingExposure"] = Number(ToneMappingExposure);
    j["OutputColorSpace"] = OutputColorSpace;
    j["BackgroundMode"] = BackgroundMode;
    j["BackgroundColor"] = BackgroundColor;
    j["CameraFov"] = Number(CameraFov);
    j["CameraNear"] = Number(CameraNear);
    j["CameraFar"] = Number(CameraFar);
    j["EnvSkyColor"] = EnvSkyColor;
    j["EnvMidColor"] = EnvMidColor;
    j["EnvHorizonColor"] = EnvHorizonColor;
    j["EnvGroundColor"] = EnvGroundColor;
    j["Roughness"] = Number(Roughness);
    j["Metalness"] = Number(Metalness);
    j["EnvMapIntensity"] = Number(EnvMapIntensity);
    j["FlatShading"] = FlatShading;
    j["MaterialSide"] = MaterialSide;
    j["Wireframe"] = Wireframe;
    j["EmissiveColor"] = EmissiveColor;
    j["EmissiveIntensity"] = Number(EmissiveIntensity);
    j["Clearcoat"] = Number(Clearcoat);
    j["ClearcoatRoughness"] = Number(ClearcoatRoughness);
    j["IOR"] = Number(IOR);
    j["Sheen"] = Number(Sheen);
    j["SheenColor"] = SheenColor;
    j["SheenRoughness"] = Number(SheenRoughness);
    j["HemiIntensity"] = Number(HemiIntensity);
    j["HemiSkyColor"] = HemiSkyColor;
    j["HemiGroundColor"] = HemiGroundColor;
    j["AmbientIntensity"] = Number(AmbientIntensity);
    j["AmbientColor"] = AmbientColor;
    // Each light is a nested object under its member name, the same key that ReadLight and
    // CheckRanges look up.
    j["Key"] = LightJson(Key);
    j["Side"] = LightJson(Side);
    j["Fill"] = LightJson(Fill);
    j["Rim"] = LightJson(Rim);
    j["Bounce"] = LightJson(Bounce);
    j["ShadowType"] = ShadowType;
    j["ShadowMapSize"] = ShadowMapSize;
    // Invalid UTF-8 in a text is replaced rather than refused.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<RenderingSettings> RenderingSettings::TryFromJson(std::string_view text) {
    // The cheapest test comes first, so an oversized text is neither scanned nor parsed.
    if (text.size() > MaxJsonBytes) return Fail(ErrorKind::TooLarge, "the text is too long for rendering settings");
    if (!WithinDepth(text)) return Fail(ErrorKind::InvalidData, "the text is nested too deeply");
    // With exceptions off, malformed or empty text comes back as a discarded value, which the next
    // line turns into an error.
    Json o = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (o.is_discarded()) return Fail(ErrorKind::InvalidData, "the text is not valid JSON");
    if (!o.is_object()) return Fail(ErrorKind::InvalidData, "the text is not a JSON object");  // also the literal null
    try {
        // Starts with the defaults, so absent members keep them. Members with unknown names are
        // ignored.
        RenderingSettings s;
        Read(o, "ToneMapping", s.ToneMapping);
        Read(o, "ToneMappingExposure", s.ToneMappingExposure);
        Read(o, "OutputColorSpace", s.OutputColorSpace);
        Read(o, "BackgroundMode", s.BackgroundMode);
        Read(o, "BackgroundColor", s.BackgroundColor);
        Read(o, "CameraFov", s.CameraFov);
        Read(o, "CameraNear", s.CameraNear);
        Read(o, "CameraFar", s.CameraFar);
        Read(o, "EnvSkyColor", s.EnvSkyColor);
        Read(o, "EnvMidColor", s.EnvMidColor);
        Read(o, "EnvHorizonColor", s.EnvHorizonColor);
        Read(o, "EnvGroundColor", s.EnvGroundColor);
        Read(o, "Roughness", s.Roughness);
        Read(o, "Metalness", s.Metalness);
        Read(o, "EnvMapIntensity", s.EnvMapIntensity);
        Read(o, "FlatShading", s.FlatShading);
        Read(o, "MaterialSide", s.MaterialSide);
        Read(o, "Wireframe", s.Wireframe);
        Read(o, "EmissiveColor", s.EmissiveColor);
        Read(o, "EmissiveIntensity", s.EmissiveIntensity);
        Read(o, "Clearcoat", s.Clearcoat);
        Read(o, "ClearcoatRoughness", s.ClearcoatRoughness);
        Read(o, "IOR", s.IOR);
        Read(o, "Sheen", s.Sheen);
        Read(o, "SheenColor", s.SheenColor);
        Read(o, "SheenRoughness", s.SheenRoughness);
        Read(o, "HemiIntensity", s.HemiIntensity);
        Read(o, "HemiSkyColor", s.HemiSkyColor);
        Read(o, "HemiGroundColor", s.HemiGroundColor);
        Read(o, "AmbientIntensity", s.AmbientIntensity);
        Read(o, "AmbientColor", s.AmbientColor);
        ReadLight(o, "Key", s.Key);
        ReadLight(o, "Side", s.Side);
        ReadLight(o, "Fill", s.Fill);
        ReadLight(o, "Rim", s.Rim);
        ReadLight(o, "Bounce", s.Bounce);
        Read(o, "ShadowType", s.ShadowType);
        Read(o, "ShadowMapSize", s.ShadowMapSize);
        // The values have the right types but may still be out of range: a CameraFov of 500 is
        // accepted here and refused by CheckRanges.
        return s;
    } catch (const ReadError& e) {
        // ReadError is also a std::exception, so its handler has to stand before the general one
        // or the member name would be lost. Inside a light the name has no prefix: a bad Key X is
        // reported as "X".
        return Fail(ErrorKind::InvalidData, std::string("\"") + e.what() + "\" has a value of the wrong kind");
    } catch (const std::exception&) {
        return Fail(ErrorKind::InvalidData, "the text could not be read");
    }
}

RenderingSettings RenderingSettings::FromJson(std::string_view text) {
    Result<RenderingSettings> r = TryFromJson(text);
    // One unreadable value discards the whole text, including the members that were fine. Callers
    // that must tell this from real defaults need TryFromJson.
    if (!r) return RenderingSettings();
    return std::move(*r);
}

// The values are matched by position, so they must follow the field order of LightPayload. Many
// neighbours are doubles, and swapping two of them would still compile.
LightPayload RenderingSettings::LightToObj(const LightSettings& l) {
    return LightPayload{l.Name,  l.X,          l.Y,          l.Z,
                        l.Intensity, l.Color, l.CastShadow, l.ShadowBias,
                        l.ShadowNormalBias, l.ShadowMapSize};
}

// A plain copy with no checking. Some names differ between the two sides, such as EnvSkyColor and
// envSky, so each field is assigned by name.
RenderingPayload RenderingSettings::ToJsPayload() const {
    RenderingPayload p;
    p.toneMapping = ToneMapping;
    p.toneMappingExposure = ToneMappingExposure;
    p.outputColorSpace = OutputColorSpace;
    p.backgroundMode = BackgroundMode;
    p.backgroundColor = BackgroundColor;
    p.cameraFov = CameraFov;
    p.cameraNear = CameraNear;
    p.cameraFar = CameraFar;
    p.envSky = EnvSkyColor;
    p.envMid = EnvMidColor;
    p.envHorizon = EnvHorizonColor;
    p.envGround = EnvGroundColor;
    p.roughness = Roughness;
    p.metalness = Metalness;
    p.envMapIntensity = EnvMapIntensity;
    p.flatShading = FlatShading;
    p.materialSide = MaterialSide;
    p.wireframe = Wireframe;
    p.emissiveColor = EmissiveColor;
    p.emissiveIntensity = EmissiveIntensity;
    p.clearcoat = Clearcoat;
    p.clearcoatRoughness = ClearcoatRoughness;
    p.ior = IOR;
    p.sheen = Sheen;
    p.sheenColor = SheenColor;
    p.sheenRoughness = SheenRoughness;
    p.hemiIntensity = HemiIntensity;
    p.hemiSkyColor = HemiSkyColor;
    p.hemiGroundColor = HemiGroundColor;
    p.ambientIntensity = AmbientIntensity;
    p.ambientColor = AmbientColor;
    // The payload's list has no keys, so a light is known by its place; this order must stay as it
    // is.
    p.lights = {LightToObj(Key), LightToObj(Side), LightToObj(Fill), LightToObj(Rim), LightToObj(Bounce)};
    p.shadowType = ShadowType;
    p.shadowMapSize = ShadowMapSize;
    return p;
}

// Covers numbers only; texts such as ToneMapping are not compared with their value lists. The
// first failure ends the check.
Status RenderingSettings::CheckRanges() const {
    // Read back from the settings' own JSON, so that the tables' names are the only link.
    const nlohmann::json all = nlohmann::json::parse(ToJson());
    // The ranges parameter is generic because the two tables are arrays of different lengths. The
    // prefix only shapes the message, giving "Key.X" for a light.
    auto check = [](const nlohmann::json& obj, const std::string& where, const auto& ranges) -> Status {
        for (const RenderingValues::NumberRange& r : ranges) {
            const std::string name = where + std::string(r.Name);
            const auto it = obj.find(std::string(r.Name));
            // A NaN or infinite setting arrives here as null, because of the way ToJson writes it,
            // and is reported as not being a number.
            if (it == obj.end() || !it->is_number()) return Fail(ErrorKind::InvalidData, "\"" + name + "\" must be a number");
            const double v = it->get<double>();
            // Both limits are inclusive, so a CameraFov of 179 passes and 180 fails.
            if (std::isfinite(v) && v >= r.Min && v <= r.Max && (!r.Whole || v == std::floor(v))) continue;
            return Fail(ErrorKind::InvalidData, "\"" + name + "\" " + FormatShortest(v) + " is outside " +
                                                    FormatShortest(r.Min) + " to " + FormatShortest(r.Max));
        }
        return Status();
    };
    if (Status st = check(all, "", RenderingValues::Ranges); !st) return st;
    // Equal planes fail too. Both values have already passed their own ranges, so this compares
    // finite numbers.
    if (!(CameraFar > CameraNear)) return Fail(ErrorKind::InvalidData, "\"CameraFar\" must be greater than \"CameraNear\"");
    // The lookup with at would throw for an absent name, so this list must match the light keys
    // written by ToJson.
    for (const char* light : {"Key", "Side", "Fill", "Rim", "Bounce"})
        if (Status st = check(all.at(light), std::string(light) + ".", RenderingValues::LightRanges); !st) return st;
    return Status();
}

}  // namespace Kelmora::Models
