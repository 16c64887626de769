/*
 * Turns ceramic models and printer settings into indented JSON text and back, and turns the
 * contents of an opened file into a ready model or a failure the user can read. Each record has
 * one field list, and the writer and the reader both walk these lists recursively, building a
 * member path as they go for their error texts. Reading runs in a fixed order: size, byte-order
 * mark and nesting checks, the parse, then the typed reading. Writer and Reader throw on bad
 * values, and WriteRecord and ReadRecord turn that into returned errors. The loaders then fill or
 * refuse missing parts, bound the scales and join the notices.
 */
#include "files/ProjectFile.h"

#include "model/Base64.h"
#include "model/JsonString.h"

#include "files/FileNames.h"
#include "files/JsonListCaps.h"
#include "meshing/PotteryMarks.h"
#include "model/AsciiCase.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <concepts>
#include <stdexcept>
#include <type_traits>

namespace Kelmora::Services {
using namespace Kelmora::Models;
using Json = nlohmann::json;

namespace {

// ---------------------------------------------------------------------------
// Field lists: one per record, in declaration order. The same list drives the
// writer and the reader, so the two cannot drift apart.

template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// R is deduced as const for the writer and as plain for the reader, so one list hands out
// read-only or writable fields. The quoted name becomes the JSON key once KeyOf has lowered its
// first letter, so changing it changes the file format. The order of the calls is the order of
// members in the written file; the reader looks members up by key and accepts them in any order.
template <class R, class V> requires RecordOf<R, ProfilePoint>
void Describe(R& r, V&& v) {
    v("X", r.X); v("Y", r.Y); v("IsSelected", r.IsSelected); v("Interpolation", r.Interpolation);
}

// The key "points" is also spelled out in ProjectListCaps, once under "loftSections" and once
// under "drawnLayers", so a rename has to reach that table too.
template <class R, class V> requires RecordOf<R, LoftSection>
void Describe(R& r, V&& v) {
    v("HeightRatio", r.HeightRatio); v("Points", r.Points); v("BmpFilePath", r.BmpFilePath);
}

template <class R, class V> requires RecordOf<R, DrawnPoint>
void Describe(R& r, V&& v) {
    v("X", r.X); v("Z", r.Z);
}

template <class R, class V> requires RecordOf<R, LoftPrimitive>
void Describe(R& r, V&& v) {
    v("Shape", r.Shape); v("CenterX", r.CenterX); v("CenterZ", r.CenterZ); v("Width", r.Width);
    v("Height", r.Height); v("RotationDeg", r.RotationDeg);
}

template <class R, class V> requires RecordOf<R, DrawnCrossSection>
void Describe(R& r, V&& v) {
    v("HeightRatio", r.HeightRatio); v("Mode", r.Mode); v("Style", r.Style); v("Points", r.Points);
    v("Primitives", r.Primitives); v("Scale", r.Scale);
}

template <class R, class V> requires RecordOf<R, TextureBand>
void Describe(R& r, V&& v) {
    v("Start", r.Start); v("End", r.End); v("FadeStart", r.FadeStart); v("FadeEnd", r.FadeEnd); v("FadeMm", r.FadeMm);
}

// The three fields depend on each other: Data must be empty or hold exactly Width times Height
// bytes. Reader::CheckMask enforces this once all of them have been read.
template <class R, class V> requires RecordOf<R, TextureMask>
void Describe(R& r, V&& v) {
    v("Width", r.Width); v("Height", r.Height); v("Data", r.Data);
}

// A member added here is written at once, and files without it still load, because the reader
// leaves an absent member at its default. "extraBands" is also named in ProjectListCaps.
template <class R, class V> requires RecordOf<R, TextureSettings>
void Describe(R& r, V&& v) {
    v("Dimension", r.Dimension); v("Type1D", r.Type1D); v("Type2D", r.Type2D); v("Direction", r.Direction);
    v("TextureAmplitude", r.TextureAmplitude); v("ContourGap", r.ContourGap); v("SpacingLayer", r.SpacingLayer);
    v("TextureLayer", r.TextureLayer); v("RowPatternSize", r.RowPatternSize);
    v("ColumnPatternSize", r.ColumnPatternSize); v("RotateGroup", r.RotateGroup); v("RotateAngle", r.RotateAngle);
    v("RotateEffect", r.RotateEffect); v("TextureScopeStart", r.TextureScopeStart);
    v("TextureScopeEnd", r.TextureScopeEnd); v("ScopeFadeStart", r.ScopeFadeStart);
    v("ScopeFadeEnd", r.ScopeFadeEnd); v("ScopeFadeMm", r.ScopeFadeMm); v("DoubleDeck", r.DoubleDeck);
    v("Inverted", r.Inverted); v("SymmetricDisplacement", r.SymmetricDisplacement); v("UvScale", r.UvScale);
    v("UvOffsetU", r.UvOffsetU); v("UvOffsetV", r.UvOffsetV); v("UvRotationDeg", r.UvRotationDeg);
    v("CrossArrangement", r.CrossArrangement); v("ContourDesign", r.ContourDesign);
    v("LeftBoundary", r.LeftBoundary); v("RightBoundary", r.RightBoundary); v("RotateDegree", r.RotateDegree);
    v("RotateAmplitude", r.RotateAmplitude); v("PatternSparse", r.PatternSparse); v("Sharpness", r.Sharpness);
    v("Smoothing", r.Smoothing); v("Jitter", r.Jitter); v("CellRotationDeg", r.CellRotationDeg);
    v("SpacingMmX", r.SpacingMmX); v("SpacingMmY", r.SpacingMmY); v("Mask", r.Mask); v("MaskEnabled", r.MaskEnabled);
    v("UserGraphJson", r.UserGraphJson); v("ExtraBands", r.ExtraBands);
}

template <class R, class V> requires RecordOf<R, SurfaceEffectSettings>
void Describe(R& r, V&& v) {
    v("Type", r.Type); v("UnhollowArea", r.UnhollowArea); v("UnhollowRange", r.UnhollowRange);
    v("UnhollowRangeBottom", r.UnhollowRangeBottom); v("UnhollowRangeTop", r.UnhollowRangeTop);
    v("CellShape", r.CellShape); v("Pattern", r.Pattern); v("CarveCurve", r.CarveCurve); v("Width", r.Width);
    v("Density", r.Density); v("Depth", r.Depth); v("Jitter", r.Jitter); v("Anisotropy", r.Anisotropy);
    v("Twist", r.Twist); v("RandomDepth", r.RandomDepth); v("DepthGradientTop", r.DepthGradientTop);
    v("DepthGradientBottom", r.DepthGradientBottom); v("Invert", r.Invert); v("RandomSeed", r.RandomSeed);
    v("EdgeSoftness", r.EdgeSoftness); v("BorderNoise", r.BorderNoise); v("RaiseEdges", r.RaiseEdges);
    v("RaiseHeight", r.RaiseHeight); v("CutThrough", r.CutThrough); v("CutAmount", r.CutAmount);
    v("CutEdgeRounding", r.CutEdgeRounding); v("TruchetCut", r.TruchetCut);
    v("TruchetTubeRadius", r.TruchetTubeRadius); v("StripWidth", r.StripWidth); v("StripGap", r.StripGap);
    v("StripDepth", r.StripDepth); v("StripDiagonal", r.StripDiagonal);
    v("FacetSegmentsAround", r.FacetSegmentsAround); v("FacetRingsTall", r.FacetRingsTall);
    v("FacetFlatness", r.FacetFlatness);
}

template <class R, class V> requires RecordOf<R, PotteryMark>
void Describe(R& r, V&& v) {
    v("Type", r.Type); v("Theta", r.Theta); v("HeightRatio", r.HeightRatio); v("Radius", r.Radius);
    v("Depth", r.Depth); v("Falloff", r.Falloff); v("Shape", r.Shape); v("Orientation", r.Orientation);
    v("Punch", r.Punch); v("RotationDeg", r.RotationDeg); v("PatternId", r.PatternId);
}

template <class R, class V> requires RecordOf<R, PrintSimulationSettings>
void Describe(R& r, V&& v) {
    v("LayerHeight", r.LayerHeight); v("ClayDiameter", r.ClayDiameter); v("ClayDensity", r.ClayDensity);
    v("DroopCoefficient", r.DroopCoefficient); v("GravityScale", r.GravityScale);
    v("EdgeDropFactor", r.EdgeDropFactor); v("EdgePullbackFactor", r.EdgePullbackFactor);
    v("SettleBiasFactor", r.SettleBiasFactor); v("DroopSmoothingWindow", r.DroopSmoothingWindow);
    v("PerCellJitter", r.PerCellJitter); v("StepsPerRevolution", r.StepsPerRevolution);
    v("SimulateDrooping", r.SimulateDrooping); v("ShowIdealPath", r.ShowIdealPath);
    v("ClayColorHex", r.ClayColorHex); v("TubeMode", r.TubeMode); v("FlattenPerMm", r.FlattenPerMm);
    v("UsePhysicsSim", r.UsePhysicsSim); v("SpringStiffness", r.SpringStiffness);
    v("ViscousDamping", r.ViscousDamping); v("SimulationDurationSec", r.SimulationDurationSec);
}

template <class R, class V> requires RecordOf<R, BuildPlate>
void Describe(R& r, V&& v) {
    v("PresetKey", r.PresetKey); v("Shape", r.Shape); v("WidthMm", r.WidthMm); v("DepthMm", r.DepthMm);
    v("DiameterMm", r.DiameterMm); v("HeightMm", r.HeightMm); v("Visible", r.Visible);
}

template <class R, class V> requires RecordOf<R, AnalysisWarning>
void Describe(R& r, V&& v) {
    v("Message", r.Message); v("HeightPosition", r.HeightPosition); v("Severity", r.Severity);
    v("TargetFamily", r.TargetFamily);
}

template <class R, class V> requires RecordOf<R, AnalysisResult>
void Describe(R& r, V&& v) {
    v("WillCollapse", r.WillCollapse); v("StabilityScore", r.StabilityScore); v("Summary", r.Summary);
    v("Warnings", r.Warnings); v("AnalyzedAt", r.AnalyzedAt);
}

// The root record of a project file, from which the other records but PrinterConfig are reached.
// Its list names are repeated as lower-case keys in ProjectListCaps, and "revolutionProfile" once
// more in Reader::Value, so those places must follow a rename.
template <class R, class V> requires RecordOf<R, CeramicModel>
void Describe(R& r, V&& v) {
    v("Id", r.Id); v("Name", r.Name); v("CreatedAt", r.CreatedAt); v("ModifiedAt", r.ModifiedAt); v("Mode", r.Mode);
    v("LoftingMode", r.LoftingMode); v("LoftSmoothness", r.LoftSmoothness); v("Height", r.Height);
    v("Diameter", r.Diameter); v("ScaleUniform", r.ScaleUniform); v("ScaleX", r.ScaleX); v("ScaleY", r.ScaleY);
    v("ScaleZ", r.ScaleZ); v("RevolutionProfile", r.RevolutionProfile);
    v("CrossSectionProfile", r.CrossSectionProfile); v("ProfileShape", r.ProfileShape);
    v("ChamferRadius", r.ChamferRadius); v("LoftSections", r.LoftSections);
    v("LoftContourRotate", r.LoftContourRotate); v("LoftRandom", r.LoftRandom); v("DrawnLayers", r.DrawnLayers);
    v("IntelligentModelImagePath", r.IntelligentModelImagePath); v("BaseLayerOffset", r.BaseLayerOffset);
    v("BaseLayerHeight", r.BaseLayerHeight); v("BaseLayerCount", r.BaseLayerCount);
    v("BaseLayersRatio", r.BaseLayersRatio); v("ClosedSolid", r.ClosedSolid); v("WallThickness", r.WallThickness);
    v("BottomThickness", r.BottomThickness); v("OpenTop", r.OpenTop); v("Texture", r.Texture);
    v("SurfaceEffect", r.SurfaceEffect); v("PotteryMarks", r.PotteryMarks);
    v("PotteryStampSnapStrength", r.PotteryStampSnapStrength); v("PrintSimulation", r.PrintSimulation);
    v("BuildPlate", r.BuildPlate); v("ViewMode", r.ViewMode); v("LastAnalysis", r.LastAnalysis);
}

// A root of its own, not part of CeramicModel: it is written and read as a separate text by
// SerializePrinterConfig and ParsePrinterConfig.
template <class R, class V> requires RecordOf<R, PrinterConfig>
void Describe(R& r, V&& v) {
    v("Name", r.Name); v("Architecture", r.Architecture); v("LineWidth", r.LineWidth);
    v("LayerHeight", r.LayerHeight); v("PrinterSpeed", r.PrinterSpeed); v("ExtrusionRatio", r.ExtrusionRatio);
    v("SkirtOffset", r.SkirtOffset); v("PrinterCenterX", r.PrinterCenterX); v("PrinterCenterY", r.PrinterCenterY);
    v("HeadGCode", r.HeadGCode); v("EndGCode", r.EndGCode);
}

// True for a type that has a field list, tested by offering Describe a visitor that does nothing.
// Writer and Reader assert it in their last branch, so a field of an unsupported type stops the
// build instead of being dropped from the file.
template <class T>
concept Record = requires(T& t) { Describe(t, [](const char*, auto&) {}); };

// These traits let the Value functions tell lists and optionals from records at compile time. A
// byte vector also counts as a vector here, which is why both Value functions test for it earlier.
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// Lowers the first letter only, and only for ASCII capitals: "HeightRatio" gives "heightRatio",
// "UvOffsetU" gives "uvOffsetU" and "X" gives "x". Writer and Reader must both go through it, or
// written members would not be found again.
std::string KeyOf(const char* property) {
    std::string key(property);
    if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
    return key;
}

// ---------------------------------------------------------------------------
// Writer.

struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds the whole text in one string, two spaces of indent per level. An instance serves one
// document; after a WriteError the string holds a partial text and must be dropped, as WriteRecord
// does.
class Writer {
public:
    std::string out;

    // Picks the JSON form from the static type, so the order of the branches matters where types
    // overlap: the byte vector has to come before the general vector. The path plays no part in
    // the output; it only names the place in an error, such as "loftSections[2].points[0].x".
    template <class T>
    void Value(const T& v, const std::string& path) {
        if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, ClampedDegrees>) {
            Number(static_cast<double>(v), path);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            Integer(v);
        } else if constexpr (std::is_enum_v<T>) {
            // Enums are stored by number, so renumbering or reordering the enumerators would
            // change the meaning of files already saved.
            Integer(static_cast<int32_t>(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
            String(v);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            String(v.ToIsoString());
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
            // Bytes become one Base64 text; the list branch further down would spend a line on
            // every single byte.
            String(EncodeBase64(v));
        } else if constexpr (IsOptional<T>::value) {
            if (v) Value(*v, path);
            else out += "null";
        } else if constexpr (IsVector<T>::value) {
            // Leaves before the depth is raised, so an empty list stays "[]" on one line instead
            // of opening and closing over two.
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            ++depth_;
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                NewLine();
                Value(v[i], path + "[" + std::to_string(i) + "]");
            }
            --depth_;
            NewLine();
            out += ']';
        } else {
            static_assert(Record<T>, "no JSON form for this type");
            out += '{';
            ++depth_;
            bool first = true;
            Describe(v, [&](const char* name, const auto& field) {
                if (!first) out += ',';
                first = false;
                NewLine();
                std::string key = KeyOf(name);
                String(key);
                out += ": ";
                // At the root the path is empty and the key stands alone, which avoids a leading
                // dot. Reader builds its paths in the same way.
                Value(field, path.empty() ? key : path + "." + key);
            });
            --depth_;
            NewLine();
            out += '}';
        }
    }

private:
    int depth_ = 0;

    // Call it after depth_ has been changed: the closing bracket is lined up with its opener
    // because depth_ is lowered first. At depth 2 the new line starts with four spaces.
    void NewLine() {
        out += '\n';
        out.append(static_cast<size_t>(depth_) * 2, ' ');
    }

    // The longest value, -2147483648, takes 11 characters, so the buffer always suffices.
    // std::to_chars writes no terminating zero; the returned pointer marks the end.
    void Integer(int32_t v) {
        char buf[16];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }

    // JSON has no form for NaN or infinity, so these end the whole write with an error naming the
    // member. Other values take the shortest text that reads back as the same double: 0.1 stays
    // "0.1", and 2.0 becomes "2", which the reader accepts because it takes integers for doubles
    // too. Such a text needs at most 24 characters.
    void Number(double v, const std::string& path) {
        if (!std::isfinite(v)) throw WriteError("The value of " + path + " is not a finite number.");
        // Negative zero compares equal to zero, so only the sign bit tells the two apart.
        if (v == 0 && std::signbit(v)) {
            out += "-0.0";  // "-0" would read back as the integer 0
            return;
        }
        char buf[32];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }

    void String(std::string_view s) {
        // Invalid UTF-8 is replaced by the project's decoding rule first (one mark per
        // broken sequence), so the shared writer only escapes.
        AppendJsonString(out, DecodeUtf8Lossy({reinterpret_cast<const uint8_t*>(s.data()), s.size()}));
    }
};

// ---------------------------------------------------------------------------
// Reader.

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Supplies the last words of a Refuse message. Both integer kinds of the parser share one wording,
// since the difference between them means nothing to a user.
const char* KindOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number with a fraction or exponent";
        default: return "a value of another kind";
    }
}

// Builds texts such as "The member height must be a number, not a text." An empty path means the
// root value and reads as "The document". It never returns, so callers need no value after it.
[[noreturn]] void Refuse(const std::string& path, const char* expected, const Json& j) {
    throw ReadError((path.empty() ? std::string("The document") : "The member " + path) + " must be " + expected +
                    ", not " + KindOf(j) + ".");
}

// Fills a record from a parsed document and throws ReadError at the first member of the wrong
// kind. Null is accepted for texts, byte data, optionals, lists and records, but refused for
// booleans, numbers, enums and dates.
class Reader {
public:
    // Remembers that the root profile was a literal null. In the model itself a null and an empty
    // list look the same, yet FromBytes refuses the first and accepts the second.
    bool revolutionProfileNull = false;

    // The mirror of Writer::Value: the branches must accept what the same branches there produce,
    // with the byte vector again ahead of the general vector.
    template <class T>
    void Value(const Json& j, T& v, const std::string& path) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) Refuse(path, "true or false", j);
            v = j.get<bool>();
        } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, ClampedDegrees>) {
            if (!j.is_number()) Refuse(path, "a number", j);
            double d = j.get<double>();
            if (!std::isfinite(d)) throw ReadError("The member " + path + " is out of the range of numbers.");
            v = d;
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_enum_v<T>) {
            v = static_cast<T>(Int32(j, path));
        } else if constexpr (std::is_same_v<T, std::string>) {
            // Texts the document cannot leave empty read a null as empty.
            if (j.is_null()) {
                v.clear();
                return;
            }
            if (!j.is_string()) Refuse(path, "a text", j);
            v = j.get<std::string>();
        } else if constexpr (std::is_same_v<T, DateTime>) {
            if (!j.is_string()) Refuse(path, "a date and time text", j);
            auto parsed = DateTime::Parse(j.get_ref<const std::string&>());
            if (!parsed) throw ReadError("The member " + path + " is not an ISO 8601 date and time.");
            v = *parsed;
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
            if (j.is_null()) {
                v.clear();
                return;
            }
            if (!j.is_string()) Refuse(path, "a Base64 text", j);
            auto bytes = DecodeBase64(j.get_ref<const std::string&>());
            if (!bytes) throw ReadError("The member " + path + " is not valid Base64.");
            v = std::move(*bytes);
        } else if constexpr (IsOptional<T>::value) {
            if (j.is_null()) {
                v.reset();
                return;
            }
            // Reading into a fresh value means that members absent from the document take the
            // defaults of the type, not whatever the optional held before. It also leaves v alone
            // when the reading throws.
            typename T::value_type inner{};
            Value(j, inner, path);
            v = std::move(inner);
        } else if constexpr (IsVector<T>::value) {
            // Clearing before the resize makes each element start from its defaults. Without it,
            // entries already in the list would show through wherever a member is absent from the
            // document.
            v.clear();
            if (j.is_null()) {
                // Compares the whole path, so only the member at the root counts. The text must
                // equal what KeyOf makes of "RevolutionProfile".
                if (path == "revolutionProfile") revolutionProfileNull = true;
                return;
            }
            if (!j.is_array()) Refuse(path, "an array", j);
            v.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i) Value(j[i], v[i], path + "[" + std::to_string(i) + "]");
        } else {
            static_assert(Record<T>, "no JSON form for this type");
            // A null for a record the document always holds reads as its defaults.
            if (j.is_null()) {
                v = T{};
                return;
            }
            if (!j.is_object()) Refuse(path, "an object", j);
            Describe(v, [&](const char* name, auto& field) {
                std::string key = KeyOf(name);
                auto it = j.find(key);
                // An absent member keeps the value the field already has, which is how shorter
                // files load. The search runs from the field list to the document, so keys that no
                // list names are ignored without an error.
                if (it == j.end()) return;
                Value(*it, field, path.empty() ? key : path + "." + key);
            });
            // Has to wait until Describe is done, because the check compares three members that
            // may stand in any order in the document.
            if constexpr (std::is_same_v<T, TextureMask>) CheckMask(v, path);
        }
    }

private:
    // Fractions and exponents are refused even when the value is whole, so 3.0 is an error for an
    // integer member.
    static int32_t Int32(const Json& j, const std::string& path) {
        // The unsigned kind must be tested first, since is_number_integer is true for it as well.
        // In the signed branch 18446744073709551615 would turn into -1 and pass the range check.
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > 2147483647ull) throw ReadError("The member " + path + " is out of the range of 32-bit integers.");
            return static_cast<int32_t>(u);
        }
        if (j.is_number_integer()) {
            auto s = j.get<int64_t>();
            if (s < -2147483648ll || s > 2147483647ll)
                throw ReadError("The member " + path + " is out of the range of 32-bit integers.");
            return static_cast<int32_t>(s);
        }
        Refuse(path, "an integer", j);
    }

    static void CheckMask(const TextureMask& m, const std::string& path) {
        if (m.Data.empty()) return;  // no mask image yet: the size alone is harmless
        // Multiplied in 64 bits, because a size of 65536 by 65536 gives 4294967296, which does not
        // fit in 32.
        const int64_t expected = static_cast<int64_t>(m.Width) * static_cast<int64_t>(m.Height);
        // The sign tests are not covered by the product: -2 by -3 gives 6 and would match six
        // bytes of data.
        if (m.Width <= 0 || m.Height <= 0 || static_cast<int64_t>(m.Data.size()) != expected)
            throw ReadError("The texture mask " + path + " is " + std::to_string(m.Width) + " by " +
                            std::to_string(m.Height) + " but holds " + std::to_string(m.Data.size()) +
                            " bytes of data.");
    }
};

// Nesting depth of the JSON text, counted outside strings; stops early past the limit.
int NestingDepth(std::string_view text, int limit) {
    // For {"a":[1,[2]]} the result is 3. Brackets are only counted, not matched; text with wrong
    // pairs is left for the parser to refuse.
    int depth = 0, maxDepth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is, so an escaped quote
            // does not end the string and the brackets behind it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) maxDepth = depth;
            if (maxDepth > limit) return maxDepth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return maxDepth;
}

// The parser's message without its "[json.exception.kind.N] " prefix.
std::string JsonMessage(const Json::exception& e) {
    // The 15 characters compared are exactly the length of "[json.exception". From
    // "[json.exception.parse_error.101] parse error" only "parse error" remains; a message without
    // the prefix passes unchanged.
    std::string_view m = e.what();
    if (m.substr(0, 15) == "[json.exception") {
        size_t close = m.find("] ");
        if (close != std::string_view::npos) m.remove_prefix(close + 2);
    }
    return "The text is not valid JSON: " + std::string(m);
}

// Starts with an empty path, so errors name members from the root. A WriteError becomes an
// InvalidData result and the partial text is lost with the Writer, so a caller gets either the
// complete text or none.
template <class T>
ProjectFile::WriteOutcome WriteRecord(const T& record) {
    try {
        Writer w;
        w.out.reserve(16384);
        w.Value(record, "");
        return std::move(w.out);
    } catch (const WriteError& e) {
        return Fail(ErrorKind::InvalidData, e.what());
    }
}

// The most of each list the program can use. Marks, layers, sections and
// bands grow by appending, so the newest are kept; point lists are outlines,
// so an even spread keeps their shape and both ends.
const std::vector<JsonListCap>& ProjectListCaps() {
    using K = JsonListCap::Keep;
    // Each entry is a key path in the spelling of the file, a limit, which items to keep and the
    // words used to tell the user. "*" stands for the elements of a list, so the limit on "points"
    // holds for each section by itself. A key that differs from what KeyOf makes would match
    // nothing.
    static const std::vector<JsonListCap> caps = {
        {{"revolutionProfile"}, ProjectFile::MaxProfilePoints, K::Spread, "side profile points"},
        {{"crossSectionProfile"}, ProjectFile::MaxProfilePoints, K::Spread, "cross-section profile points"},
        {{"loftSections"}, ProjectFile::MaxLayers, K::Newest, "loft sections"},
        {{"loftSections", "*", "points"}, ProjectFile::MaxProfilePoints, K::Spread, "points of a loft section"},
        {{"drawnLayers"}, ProjectFile::MaxLayers, K::Newest, "loft layers"},
        {{"drawnLayers", "*", "points"}, ProjectFile::MaxProfilePoints, K::Spread, "points of a loft layer"},
        {{"drawnLayers", "*", "primitives"}, ProjectFile::MaxPrimitivesPerLayer, K::Newest,
         "primitives of a loft layer"},
        {{"texture", "extraBands"}, ProjectFile::MaxTextureBands, K::Newest, "extra texture bands"},
        {{"potteryMarks"}, ProjectFile::MaxPotteryMarks, K::Newest, "pottery marks"},
        {{"lastAnalysis", "warnings"}, ProjectFile::MaxAnalysisWarnings, K::Newest, "analysis warnings"},
    };
    return caps;
}

}  // namespace

// Changes the model in place and returns the notice, or an empty text when all values were within
// bounds. The sign is kept, so a mirrored scale stays mirrored: with a limit of 100, -250 becomes
// -100.
std::string ProjectFile::BoundScales(CeramicModel& m) {
    bool changed = false;
    auto bound = [&](double& v, double limit) {
        if (std::fabs(v) > limit) {
            v = std::copysign(limit, v);
            changed = true;
        }
    };
    for (double* s : {&m.ScaleUniform, &m.ScaleX, &m.ScaleY, &m.ScaleZ}) bound(*s, ProjectFile::MaxScale);
    bound(m.Height, ProjectFile::MaxSizeMm);
    bound(m.Diameter, ProjectFile::MaxSizeMm);
    if (!changed) return {};
    // The figures are typed into the sentence, so it has to be changed together with MaxScale and
    // MaxSizeMm.
    return "Scales were held to at most 100 and sizes to at most 100000 mm.";
}

// Puts a space between the two only when both have text, so a single notice gets no stray blank at
// either end.
std::string ProjectFile::JoinNotices(std::string a, std::string_view b) {
    if (!a.empty() && !b.empty()) a += ' ';
    a += b;
    return a;
}

namespace {

// Strict reading of one record; `record` stays none for a literal null.
template <class T>
Status ReadRecord(std::string_view text, std::optional<T>& record, bool* profileNull = nullptr, std::string* notice = nullptr) {
    // The checks on the raw text come before the parse, so no document is built for a text that is
    // too large or too deep.
    if (text.size() > ProjectFile::MaxFileBytes)
        return Fail(ErrorKind::TooLarge,
                    "The text is larger than " + std::to_string(ProjectFile::MaxFileBytes / (1024 * 1024)) + " MiB.");
    // The JSON library skips a leading mark by itself, so a strict refusal has to happen before it
    // sees the text. FromBytes has already removed one mark by then.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        return Fail(ErrorKind::InvalidData, "The text begins with a byte-order mark.");
    if (NestingDepth(text, ProjectFile::MaxNestingDepth) > ProjectFile::MaxNestingDepth)
        return Fail(ErrorKind::InvalidData,
                    "The text is nested deeper than " + std::to_string(ProjectFile::MaxNestingDepth) + " levels.");
    try {
        std::vector<JsonTrimmedList> trimmed;
        // Asking for a notice also switches on the list caps, since a shortened list must be
        // reported. Printer settings pass no notice and are parsed whole, with exceptions on and
        // comments in the JSON refused.
        Json doc = notice ? ParseJsonWithListCaps(text, ProjectListCaps(), trimmed)
                          : Json::parse(text.begin(), text.end(), nullptr, true, false);
        // Success with an empty record: callers must test the record as well as the status.
        if (doc.is_null()) return {};
        Reader r;
        T value;
        r.Value(doc, value, "");
        if (profileNull) *profileNull = r.revolutionProfileNull;
        if (notice) *notice = DescribeTrimmedLists(trimmed);
        // Assigned last, after everything that can throw, so on failure the record stays empty
        // rather than half filled.
        record = std::move(value);
        return {};
    } catch (const ReadError& e) {
        return Fail(ErrorKind::InvalidData, e.what());
    } catch (const Json::exception& e) {
        return Fail(ErrorKind::InvalidData, JsonMessage(e));
    }
}

}  // namespace

ProjectFile::WriteOutcome ProjectFile::Serialize(const CeramicModel& model) {
    WriteOutcome result = WriteRecord(model);
    // A file over the reader's limit could never be opened again.
    if (result && result->size() > MaxFileBytes) return TooLargeToSave(result->size(), MaxFileBytes);
    return result;
}

// Rounds both sizes up to whole MiB, so a file just over the limit shows a larger number than the
// limit itself: against 1048576 bytes, 1048577 reads as 2 MiB, more than 1 MiB.
ProjectFile::WriteOutcome ProjectFile::TooLargeToSave(uint64_t bytes, uint64_t limit) {
    const auto mib = [](uint64_t b) { return std::to_string((b + 1024 * 1024 - 1) / (1024 * 1024)); };
    return Fail(ErrorKind::TooLarge, "The file would be " + mib(bytes) + " MiB, more than the " + mib(limit) +
                                         " MiB that can be opened again; nothing was saved.");
}

// An error means the text could not be read. A good result may still hold no Model, when the text
// is a literal null, and both loaders check for that.
ProjectFile::ReadOutcome ProjectFile::Parse(std::string_view text) {
    ProjectRead read;
    if (Status s = ReadRecord(text, read.Model, &read.RevolutionProfileNull, &read.Notice); !s) return s.TakeError();
    return read;
}

ProjectFile::WriteOutcome ProjectFile::SerializePrinterConfig(const PrinterConfig& config) {
    return WriteRecord(config);
}

// A literal null gives a good result holding no config, which is different from an error.
ProjectFile::PrinterConfigRead ProjectFile::ParsePrinterConfig(std::string_view text) {
    std::optional<PrinterConfig> config;
    if (Status s = ReadRecord(text, config); !s) return s.TakeError();
    return config;
}

// The folder part goes first, so a dot in a folder name does no harm: "set.1/vase" gives "vase".
// Only the last extension is cut, so "vase.v2.json" gives "vase.v2", and ".json" gives an empty
// stem.
std::string ProjectFile::StemOf(std::string_view fileName) {
    size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    size_t dot = fileName.find_last_of('.');
    if (dot != std::string_view::npos) fileName = fileName.substr(0, dot);
    return std::string(fileName);
}

bool ProjectFile::HasProjectExtension(std::string_view fileName) {
    return EndsWithIgnoreCase(fileName, Extension) || EndsWithIgnoreCase(fileName, AlternativeExtension) ||
           EndsWithIgnoreCase(fileName, JsonExtension);
}

// Takes raw file bytes and does not look at the extension; the name only supplies the stem. It is
// stricter than FromText about a null profile, which fails here and is replaced by the default
// there.
ProjectLoadOutcome ProjectLoader::FromBytes(std::span<const uint8_t> bytes, std::string_view fileName) {
    ProjectLoadOutcome out;
    if (bytes.empty()) {
        out.Failure = ProjectLoadFailure::EmptyFile;
        return out;
    }
    // Runs after the empty test, so a file of just these three bytes goes on as empty text and
    // does not count as EmptyFile.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    // Measured before decoding, but decoding can lengthen the text, as one broken byte becomes
    // three. ReadRecord therefore checks the size again, and that case is reported as CannotRead.
    if (bytes.size() > ProjectFile::MaxFileBytes) {
        out.Failure = ProjectLoadFailure::CannotDecode;
        out.Message = "The file is larger than " + std::to_string(ProjectFile::MaxFileBytes / (1024 * 1024)) + " MiB.";
        return out;
    }
    std::string text = DecodeUtf8Lossy(bytes);
    ProjectFile::ReadOutcome read = ProjectFile::Parse(text);
    if (!read) {
        out.Failure = ProjectLoadFailure::CannotRead;
        out.Message = read.Message();
        return out;
    }
    if (!read->Model || read->RevolutionProfileNull) {
        out.Failure = ProjectLoadFailure::NotValidProject;
        return out;
    }
    out.Ok = true;
    // BoundScales alters the model, so it has to run before the next line moves the model out.
    out.Notice = ProjectFile::JoinNotices(std::move(read->Notice), ProjectFile::BoundScales(*read->Model));
    out.Model = std::move(read->Model);
    out.Stem = ProjectFile::StemOf(fileName);
    return out;
}

// Takes text that is already decoded, and judges the name before the content: a missing name
// counts as empty, has no project extension and fails as NotProjectFile without any parsing.
ProjectLoadOutcome ProjectLoader::FromText(std::string_view text, std::optional<std::string_view> fileName,
                                           const std::vector<ProfilePoint>& defaultProfile) {
    ProjectLoadOutcome out;
    std::string_view name = fileName.value_or(std::string_view{});
    if (!ProjectFile::HasProjectExtension(name)) {
        out.Failure = ProjectLoadFailure::NotProjectFile;
        return out;
    }
    ProjectFile::ReadOutcome read = ProjectFile::Parse(text);
    if (!read) {
        out.Failure = ProjectLoadFailure::CannotRead;
        out.Message = read.Message();
        return out;
    }
    if (!read->Model) {
        out.Failure = ProjectLoadFailure::NotValidProject;
        return out;
    }
    // Refers into read->Model, so it must not be used once the model has been moved to the outcome
    // below.
    CeramicModel& model = *read->Model;
    if (!model.Texture) model.Texture = TextureSettings{};
    // A null profile reads as an empty list; either way fewer than two points.
    if (model.RevolutionProfile.size() < 2) model.RevolutionProfile = defaultProfile;
    out.Ok = true;
    out.Notice = ProjectFile::JoinNotices(std::move(read->Notice), ProjectFile::BoundScales(model));
    out.Model = std::move(read->Model);
    out.Stem = ProjectFile::StemOf(name);
    return out;
}

// Only CannotDecode and CannotRead carry a Message, and the other cases have fixed texts. There is
// no default label, so a compiler can warn when a new failure kind is left out; the return at the
// end covers values outside the enum.
std::string ProjectLoader::FailureStatus(const ProjectLoadOutcome& outcome, std::string_view fileName) {
    std::string name(fileName);
    switch (outcome.Failure) {
        case ProjectLoadFailure::None: return {};
        case ProjectLoadFailure::EmptyFile: return "The file is empty.";
        case ProjectLoadFailure::CannotDecode: return "Could not decode " + name + ": " + outcome.Message;
        case ProjectLoadFailure::CannotRead: return "Could not read " + name + ": " + outcome.Message;
        case ProjectLoadFailure::NotValidProject: return "Could not read " + name + ": it is not a valid project.";
        case ProjectLoadFailure::NotProjectFile: return "Could not read " + name + ": it is not a project file.";
    }
    return {};
}

namespace {
// The full stop is added only when a notice follows and none is there yet, so "Opened vase.json"
// stays bare alone but becomes "Opened vase.json. " before a notice. The status must not be empty,
// because back() is read; both callers start it with a word.
std::string WithNotice(std::string status, std::string_view notice) {
    if (!notice.empty()) {
        if (status.back() != '.') status += '.';
        status += ' ';
        status += notice;
    }
    return status;
}
}  // namespace

std::string ProjectLoader::LoadedStatus(std::string_view fileName, std::string_view notice) {
    return WithNotice("Loaded " + std::string(fileName) + ".", notice);
}

std::string ProjectLoader::OpenedStatus(std::string_view fileName, std::string_view notice) {
    return WithNotice("Opened " + std::string(fileName), notice);
}

// Takes the first that is not blank: the current stem, the model's name, then the fixed default.
// The chosen text is returned as it stands, with any outer spaces, whereas SaveAsName trims.
std::string DefaultProjectStem(const std::optional<std::string>& currentProjectStem, const CeramicModel& model) {
    if (currentProjectStem && !IsBlank(*currentProjectStem)) return *currentProjectStem;
    if (!IsBlank(model.Name)) return model.Name;
    return std::string(DefaultModelName);
}

// May return an empty text when the name is blank; unlike DefaultProjectStem it has no fallback.
std::string SaveAsName(const CeramicModel& model) {
    // The document's name is never none here (an absent name reads as empty).
    return std::string(TrimWhite(model.Name));
}

// ---------------------------------------------------------------------------

std::string DecodeUtf8Lossy(std::span<const uint8_t> bytes) {
    std::string out;
    // Valid input is copied byte for byte, so this is the exact size unless something has to be
    // replaced.
    out.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        uint8_t b0 = bytes[i];
        if (b0 < 0x80) {
            // Runs of ASCII are the common case.
            size_t j = i + 1;
            while (j < n && bytes[j] < 0x80) ++j;
            out.append(reinterpret_cast<const char*>(bytes.data() + i), j - i);
            i = j;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0, min = 0;
        // The lead byte gives the length, the first bits of the code point and the smallest value
        // that needs this length. A stray continuation byte or a lead from 0xF8 upward matches
        // none of these and keeps len at 0, which makes it invalid.
        if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
        // The length test comes first so that a sequence cut off at the end of the input is not
        // read past the end.
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        // Refuses forms that decode but are not legal UTF-8. C0 AF gives 0x2F, below the minimum
        // of 0x80 for two bytes; ED A0 80 gives 0xD800, a surrogate.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        } else {
            // These three bytes are U+FFFD, the Unicode replacement character.
            out += "\xEF\xBF\xBD";
            // Skip the lead byte and any continuation bytes that belonged to it.
            ++i;
            // Skips at most len - 1 bytes, and only continuation bytes, so valid text after the
            // damage survives: E2 82 41 yields one mark and then "A". With len 0 nothing more is
            // skipped, so two stray continuation bytes give two marks.
            while (i < n && (bytes[i] & 0xC0) == 0x80 && len > 1) {
                ++i;
                --len;
            }
        }
    }
    return out;
}

}  // namespace Kelmora::Services
