/*
 * Converts a foreign JSON project into a CeramicModel with a list of warnings. Import drives the
 * work: StripCommentsAndTrailingCommas turns the lenient text into plain JSON, OrderedBuilder
 * makes the tree, and the sections are applied in a fixed order (general, profile, loft, printer,
 * shape design), because later ones use the height, mode and diameter set by earlier ones. An
 * unusable single value falls back to a default, while broken JSON or a general, printer or shape
 * section of the wrong type refuses the whole file. AdoptDesign merges a result with the current
 * design; ImportedStatus and FailureOf describe the outcome.
 */
#include "files/ForeignImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include "files/FileNames.h"
#include "files/InvariantNumbers.h"
#include "model/AsciiCase.h"
#include "model/BuildPlate.h"
#include "model/Numeric.h"

namespace Kelmora::Services {
namespace {

using Json = VantrelImportService::Json;

constexpr std::string_view NotJsonPrefix = "The file is not valid JSON (";
constexpr std::string_view NotJsonSuffix = ").";
constexpr std::string_view TooDeepMessage = "it is nested deeper than 64 levels";
constexpr std::string_view RootMessage = "The file is not a Vantrel project: its root is not a JSON object.";
constexpr std::string_view TooLargeMessage = "The file is too large to import (more than 20 MiB).";
// FailureOf recognises a refused section by this text at the start of the message, so no other
// refusal may begin with it.
constexpr std::string_view NotObjectPrefix = "The section \"";
constexpr std::string_view NotObjectSuffix = "\" is not a JSON object.";
constexpr std::string_view ProfileWarning = "The profile has fewer than two points; it was not imported.";
constexpr std::string_view LoftWarning =
    "The loft has no layer with at least three points; the design is imported as a revolution body.";
constexpr std::string_view PrinterPrefix = "Printer ";
constexpr std::string_view CustomPlateSuffix = " is not a known preset; its plate size is used.";
constexpr std::string_view UnchangedPlateSuffix = " is not a known preset; the build plate is unchanged.";
// Prefix and suffix: 66 characters for the one-dimensional map, 69 for the two-dimensional one.
constexpr std::string_view Unknown1DPrefix = "Unknown one-dimensional pattern number ";
constexpr std::string_view Unknown1DSuffix = " (using Fine Sine instead).";
constexpr std::string_view Unknown2DPrefix = "Unknown two-dimensional pattern number ";
constexpr std::string_view Unknown2DSuffix = " (using the Hexagons instead).";

// The three texts of the several-warnings form are 28 characters together.
constexpr std::string_view ImportedPrefix = "Imported from ";
constexpr std::string_view ImportedSuffix = ".";
constexpr std::string_view ImportedSeparator = ": ";
constexpr std::string_view CountOpen = " (";
constexpr std::string_view CountClose = " warnings): ";

constexpr std::string_view OverflowWarning = "A number in the file is too large to read; its setting keeps its default.";
constexpr std::string_view OverflowsSuffix = " numbers in the file are too large to read; their settings keep their defaults.";
// Indexed by the file's pattern number, counted from 0; the value is this program's type number.
// The two differ by one up to 7, which gives 8, and then by more: 8 gives 10 and 9 gives 12.
constexpr int32_t Map1D[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12};
// The same scheme for two dimensions: 1 gives 2, 2 gives 4, and near the end the order changes
// too, 19 giving 25 and 20 giving 23. The position is the lookup key, so an entry inserted in the
// middle would shift the patterns after it.
constexpr int32_t Map2D[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 23, 24};

std::string RemoveAll(std::string_view text, std::string_view piece) {
    std::string out;
    // An empty piece would match at each position and advance i by 0, so the loop below would
    // never end.
    if (piece.empty()) return std::string(text);
    size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, piece.size()) == piece) i += piece.size();
        else out += text[i++];
    }
    return out;
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// True when the number token is well formed but beyond the double range: the JSON reader
// would refuse the whole file for it. A token too small for a double is not: it reads as zero.
bool OverflowsDouble(std::string_view token) {
    double v = 0;
    const char* end = token.data() + token.size();
    auto r = std::from_chars(token.data(), end, v);
    // The pointer must have reached the end as well: a token with a rest that is no number, such
    // as "1e999-", is left for the parser to refuse.
    if (r.ec != std::errc::result_out_of_range || r.ptr != end) return false;
    // Out of range one way or the other: the position of the first significant digit decides.
    size_t e = token.find_first_of("eE");
    std::string_view mantissa = token.substr(0, e);
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = token.substr(e + 1);
        bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // Capped, so that an exponent of any length cannot overflow the 64-bit arithmetic here or
        // in the sum at the end.
        for (char c : digits) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    int64_t position = 0;  // decimal position of the first significant digit, 1 for 1.x
    bool seenPoint = false, significant = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!significant && c != '0') significant = true;
            if (significant && !seenPoint) ++position;
            if (!significant && seenPoint) --position;
        }
    }
    // "1e400" gives 1 + 400 and is too large; "0.001e-400" gives -2 - 400 and is too small. Zero
    // suffices as the border, because a value outside the double range lies hundreds of decimal
    // places away from it on one side or the other.
    return significant && position + exponent > 0;
}

// The pointer leads into the object and holds only while that object is neither changed nor
// destroyed.
const Json* Member(const Json& object, std::string_view key) {
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

// Strings, booleans and null give none here; ReadDouble and ReadInt decide for themselves what to
// make of those.
std::optional<double> FiniteNumber(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

int32_t ClampToInt32(double v) {
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    const double r = RoundHalfEven(v);
    // The limits are tested before the cast, since casting a double outside the int32 range is
    // undefined. 3e9 gives 2147483647, and 2.5 rounds to the even 2.
    if (r >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648, which the compiler reads before the minus sign,
    // does not fit a 32-bit int.
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(r);
}

Error Refuse(std::string message) { return Fail(ErrorKind::InvalidData, std::move(message)); }

// Builds the document like the library's own parser (members in document order;
// a repeated key keeps its first place and takes the last value), but finds
// repeated keys through an index: the library's ordered objects look every new
// key up by a linear search, so an object of many members costs quadratic time.
class OrderedBuilder {
public:
    Json root;
    std::string error;

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(Json::number_integer_t v) { return Put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(v); }
    bool string(Json::string_t& v) { return Put(std::move(v)); }
    bool binary(Json::binary_t& v) {
        *Slot() = Json::binary(std::move(v));
        return true;
    }
    bool start_object(std::size_t) {
        Json* s = Slot();
        *s = Json::object();
        // The frame keeps the address of the open container. It stays valid because the parent
        // takes no further element or member until this container is closed and its frame popped.
        stack_.push_back({s, {}});
        return true;
    }
    bool key(Json::string_t& k) {
        Frame& f = stack_.back();
        auto& members = f.Value->get_ref<Json::object_t&>();
        // The index holds positions and not addresses, because the members move when their vector
        // grows. try_emplace copies k here, so the text is still whole for the move on the next
        // line.
        auto [it, fresh] = f.Index.try_emplace(k, members.size());
        if (fresh) members.emplace_back(std::move(k), nullptr);
        // Taken after the insertion, which may have moved the members. For a repeated key this is
        // the earlier member, and the next value replaces the old one entirely; two objects under
        // the same key are not merged.
        slot_ = &(members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Json* s = Slot();
        *s = Json::array();
        stack_.push_back({s, {}});
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Import puts this text into its refusal message; returning false makes the parser stop.
        error = e.what();
        return false;
    }

private:
    struct Frame {
        Json* Value;
        std::unordered_map<std::string, size_t> Index;
    };
    std::vector<Frame> stack_;
    Json* slot_ = nullptr;

    // Where the next value goes: the root, the next element of an array, or the member named last.
    Json* Slot() {
        if (stack_.empty()) return &root;
        Json* top = stack_.back().Value;
        if (top->is_array()) {
            auto& elements = top->get_ref<Json::array_t&>();
            elements.emplace_back();
            return &elements.back();
        }
        // key() sets this before each member value, so an address left over from an inner object
        // that has since closed is not used again.
        return slot_;
    }
    template <class V>
    bool Put(V&& v) {
        *Slot() = std::forward<V>(v);
        return true;
    }
};

Error SectionFail(std::string_view key) {
    return Refuse(std::string(NotObjectPrefix) + std::string(key) + std::string(NotObjectSuffix));
}

}  // namespace

std::optional<std::string> VantrelImportService::StripCommentsAndTrailingCommas(std::string_view text, int* overflows) {
    std::string out;
    out.reserve(text.size());
    size_t pendingComma = std::string::npos;  // output position of a comma not yet followed by a value
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // Strings are handled before everything else, so that slashes, commas and brackets
            // inside them are not taken for syntax. A backslash takes the next character along,
            // which keeps an escaped quote from ending the string.
            const size_t start = i++;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            // Steps past the closing quote. The limit is for a string that is never closed, where
            // i may already lie beyond the end after a final backslash.
            i = std::min(i + 1, text.size());
            out.append(text.substr(start, i - start));
            pendingComma = std::string::npos;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += ' ';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {  // left for the parser to refuse
                out.append(text.substr(i));
                break;
            }
            i = end + 2;
            out += ' ';
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // Neither blanks nor comments reset pendingComma, so a comma is still recognised as
            // trailing when they stand between it and the bracket.
            out += c;
            ++i;
            continue;
        }
        // The comma has already been written, so it is overwritten in place; a blank keeps the
        // positions in the output unchanged.
        if ((c == '}' || c == ']') && pendingComma != std::string::npos) out[pendingComma] = ' ';
        pendingComma = std::string::npos;
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() && IsNumberChar(text[end])) ++end;
            const std::string_view token = text.substr(i, end - i);
            if (overflows != nullptr && OverflowsDouble(token)) {
                // The readers treat null like a missing member, so a number such as 1e999 costs
                // one setting and not the whole import.
                out += "null";
                ++*overflows;
            } else {
                out.append(token);
            }
            i = end;
            continue;
        }
        if (c == '{' || c == '[') {
            // Counted here, so that text nested too deeply is turned away before the parser builds
            // anything from it.
            if (++depth > MaxNestingDepth) return std::nullopt;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            pendingComma = out.size();
        }
        out += c;
        ++i;
    }
    return out;
}

// None comes back only when `object` is not a JSON object, so callers that have tested this
// dereference the result directly. A missing, null, boolean or unreadable member gives the
// fallback; a number written as a string is accepted.
std::optional<double> VantrelImportService::ReadDouble(const Json& object, std::string_view key, double fallback) {
    if (!object.is_object()) return std::nullopt;
    const Json* v = Member(object, key);
    if (v == nullptr) return fallback;
    if (auto d = FiniteNumber(*v)) return *d;
    if (v->is_string()) {
        double d;
        if (ParseFiniteInvariant(v->get_ref<const std::string&>(), d)) return d;
    }
    return fallback;
}

std::optional<int32_t> VantrelImportService::ReadInt(const Json& object, std::string_view key, int32_t fallback) {
    if (!object.is_object()) return std::nullopt;
    const Json* v = Member(object, key);
    if (v == nullptr) return fallback;
    // The library's is_number_integer is true for unsigned values too, so these are tested first.
    // A whole number outside the int32 range returns from neither branch and goes on to the clamp:
    // 3000000000 gives 2147483647.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        if (u <= 2147483647u) return static_cast<int32_t>(u);
    } else if (v->is_number_integer()) {
        const auto s = v->get<int64_t>();
        if (s >= -2147483648LL && s <= 2147483647LL) return static_cast<int32_t>(s);
    }
    if (v->is_number()) {
        // Fractions round half to even; values past the 32-bit range saturate.
        return ClampToInt32(*ReadDouble(object, key, static_cast<double>(fallback)));
    }
    // Flags may be written as true or false as well as 1 or 0; ReadDouble, by contrast, gives its
    // fallback for a boolean.
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) {
        int32_t n;
        if (ParseInvariantInt32(v->get_ref<const std::string&>(), n)) return n;
    }
    return fallback;
}

std::vector<std::pair<double, double>> VantrelImportService::ExtractIndexedXY(const Json& object) {
    // Sorted by number, so that point 2 comes before point 10 whatever the order in the file. In a
    // key such as "10x" the last letter is the axis and the rest the index, and the two halves of
    // a point may stand apart.
    std::map<int32_t, std::pair<std::optional<double>, std::optional<double>>> byIndex;
    if (!object.is_object()) return {};
    for (const auto& [key, value] : object.items()) {
        if (key.size() < 2) continue;
        const char letter = key.back();
        if (letter != 'x' && letter != 'y' && letter != 'X' && letter != 'Y') continue;
        int32_t index;
        if (!ParseInvariantInt32(std::string_view(key).substr(0, key.size() - 1), index)) continue;
        auto number = FiniteNumber(value);
        if (!number) continue;
        auto& slot = byIndex[index];
        (letter == 'x' || letter == 'X' ? slot.first : slot.second) = *number;
    }
    std::vector<std::pair<double, double>> out;
    // An index with only one usable coordinate is dropped, and gaps close up: complete points 0, 1
    // and 5 give a list of three.
    for (const auto& [index, xy] : byIndex)
        if (xy.first && xy.second) out.emplace_back(*xy.first, *xy.second);
    return out;
}

std::vector<std::vector<Models::DrawnPoint>> VantrelImportService::ExtractLoftSections(const Json& section) {
    if (!section.is_object()) return {};
    const double w = *ReadDouble(section, VantrelKeys::CanvasWidth, 1000);
    const double d = *ReadDouble(section, VantrelKeys::CanvasDepth, 1000);
    const double cx = w / 2, cz = d / 2;
    // One scale for both axes, the larger half, keeps the outline's proportions. On a canvas of
    // 1000 by 600 half is 500, so x = 750 gives 0.5 and y = 600 gives (600 - 300) / 500 = 0.6.
    double half = std::max(cx, cz);
    // A canvas size of zero or less would otherwise divide by zero or mirror the outline.
    if (half < 1) half = 1;
    std::map<int32_t, std::vector<Models::DrawnPoint>> byNumber;
    const auto& prefix = VantrelKeys::LayerPrefix;
    for (const auto& [key, value] : section.items()) {
        if (!StartsWithIgnoreCase(key, prefix)) continue;
        int32_t number;
        if (!ParseInvariantInt32(std::string_view(key).substr(prefix.size()), number)) continue;
        if (!value.is_object()) continue;
        const Json* points = Member(value, VantrelKeys::Points);
        if (points == nullptr || !points->is_object()) continue;
        auto pairs = ExtractIndexedXY(*points);
        // Fewer than three points enclose no area, so the layer is left out; the others keep their
        // order by number.
        if (pairs.size() < 3) continue;
        std::vector<Models::DrawnPoint> layer;
        layer.reserve(pairs.size());
        for (auto [x, y] : pairs) {
            Models::DrawnPoint p;
            p.X = std::clamp((x - cx) / half, -1.0, 1.0);
            p.Z = std::clamp((y - cz) / half, -1.0, 1.0);
            layer.push_back(p);
        }
        // When two keys carry the same number, such as prefixes that differ only in case, the
        // later layer replaces the earlier.
        byNumber[number] = std::move(layer);
    }
    std::vector<std::vector<Models::DrawnPoint>> out;
    out.reserve(byNumber.size());
    for (auto& [n, layer] : byNumber) out.push_back(std::move(layer));
    return out;
}

bool VantrelImportService::ApplyPrinterSettings(const Json& section, Models::CeramicModel& model,
                                                std::vector<std::string>& warnings) {
    if (!section.is_object()) return false;
    const Json* printer = nullptr;
    // The printer is the first member object that has a printer name, whatever key it stands
    // under.
    for (const auto& [key, value] : section.items()) {
        if (value.is_object() && Member(value, VantrelKeys::PrinterName) != nullptr) {
            printer = &value;
            break;
        }
    }
    // Still a success with the plate untouched: false is reserved for a section that is not an
    // object, which makes Import refuse the file.
    if (printer == nullptr) return true;
    const Json& nameMember = *Member(*printer, VantrelKeys::PrinterName);
    const std::string name = nameMember.is_string() ? nameMember.get<std::string>() : std::string();
    const bool named = !IsBlank(name);
    if (named) {
        // The separators are removed from both sides and case is ignored, so that differing
        // spellings of a name still meet the preset's model or key.
        const std::string normalised = RemoveAll(name, VantrelKeys::ModelSeparator);
        for (const auto& preset : Models::BuildPlatePresets::All()) {
            if (EqualsIgnoreCase(RemoveAll(preset.Model, VantrelKeys::ModelSeparator), normalised) ||
                EqualsIgnoreCase(RemoveAll(preset.Key, VantrelKeys::KeySeparator), normalised)) {
                // A known preset wins over the plate sizes in the file, which are then not read at
                // all.
                Models::BuildPlatePresets::ApplyTo(model.BuildPlate, preset);
                return true;
            }
        }
    }
    // The fallback 0 marks a missing size. Width and depth count only as a pair, while the height
    // is optional and, when missing, leaves the plate's present height.
    const double w = *ReadDouble(*printer, VantrelKeys::PlateWidth, 0);
    const double d = *ReadDouble(*printer, VantrelKeys::PlateDepth, 0);
    const double h = *ReadDouble(*printer, VantrelKeys::PlateHeight, 0);
    const std::string shown = StripControlCharacters(name);
    if (w > 0 && d > 0) {
        auto& plate = model.BuildPlate;
        plate.PresetKey = std::string(Models::GenericPlateKey);
        plate.Shape = Models::BuildPlateShape::Rectangular;
        plate.WidthMm = std::min(w, MaxPlateMm);
        plate.DepthMm = std::min(d, MaxPlateMm);
        plate.DiameterMm = 0;
        if (h > 0) plate.HeightMm = std::min(h, MaxPlateMm);
        if (named) warnings.push_back(std::string(PrinterPrefix) + shown + std::string(CustomPlateSuffix));
    } else if (named) {
        warnings.push_back(std::string(PrinterPrefix) + shown + std::string(UnchangedPlateSuffix));
    }
    return true;
}

int32_t VantrelImportService::MapDorvik1DPattern(int32_t number, std::optional<std::string>& warning) {
    warning.reset();
    // The valid numbers are 0 to 9; 10 or a negative number gives type 1 and a warning that names
    // the number.
    if (number >= 0 && number < static_cast<int32_t>(std::size(Map1D))) return Map1D[number];
    warning = std::string(Unknown1DPrefix) + std::to_string(number) + std::string(Unknown1DSuffix);
    return 1;
}

int32_t VantrelImportService::MapDorvik2DPattern(int32_t number, std::optional<std::string>& warning) {
    warning.reset();
    // The valid numbers are 0 to 21; outside them the result is type 2, with a warning.
    if (number >= 0 && number < static_cast<int32_t>(std::size(Map2D))) return Map2D[number];
    warning = std::string(Unknown2DPrefix) + std::to_string(number) + std::string(Unknown2DSuffix);
    return 2;
}

bool VantrelImportService::ApplyShapeDesign(const Json& section, Models::CeramicModel& model,
                                            std::vector<std::string>& warnings) {
    if (!section.is_object()) return false;
    using K = VantrelKeys;
    const int32_t kind = *ReadInt(section, K::TextureKind, 0);
    const int32_t pattern1D = *ReadInt(section, K::Pattern1D, 0);
    const int32_t pattern2D = *ReadInt(section, K::Pattern2D, 0);
    const int32_t scopeStart = *ReadInt(section, K::ScopeStart, 0);
    const int32_t scopeEnd = *ReadInt(section, K::ScopeEnd, 0);
    const int32_t around = *ReadInt(section, K::PatternsAround, 0);
    const int32_t aroundAlt = *ReadInt(section, K::PatternsAroundAlt, 0);
    const int32_t rows = *ReadInt(section, K::PatternRows, 0);
    const int32_t size = *ReadInt(section, K::PatternSize, 0);
    const int32_t rotateGroup = *ReadInt(section, K::RotateGroup, 0);
    const double rotateAngle = *ReadDouble(section, K::RotateAngle, 0);
    const double rotateEffect = *ReadDouble(section, K::RotateEffect, 0);
    const int32_t spacingLayer = *ReadInt(section, K::SpacingLayer, 0);
    const int32_t textureLayer = *ReadInt(section, K::TextureLayer, 0);
    const int32_t inverted = *ReadInt(section, K::Inverted, 0);
    const int32_t doubleDeck = *ReadInt(section, K::DoubleDeck, 0);
    const int32_t cross = *ReadInt(section, K::CrossArrangement, 0);
    // Kind 0 means that the file has no texture; the model's Texture stays as it was.
    if (kind == 0) return true;

    Models::TextureSettings t;
    t.Dimension = kind == 1 ? Models::TextureDimension::OneDimensional : Models::TextureDimension::TwoDimensional;
    t.Inverted = inverted != 0;
    t.DoubleDeck = doubleDeck != 0;
    t.CrossArrangement = cross != 0;
    t.RotateGroup = rotateGroup;
    t.RotateAngle = rotateAngle;
    t.RotateEffect = rotateEffect;
    t.SpacingLayer = spacingLayer;
    t.TextureLayer = textureLayer;

    const double s = std::max(1.0, model.Height);
    // Scope limits become fractions of the height, so Height must already be set: with 200, a
    // start of 50 and an end of 120 give 0.25 and 0.6. An end that is not above the start is put
    // 0.05 past it, at most at 1, so start 50 with end 0 gives 0.25 to 0.3. With neither limit
    // positive the default scope stays.
    if (scopeStart > 0 || scopeEnd > 0) {
        t.TextureScopeStart = std::clamp(scopeStart / s, 0.0, 1.0);
        t.TextureScopeEnd = std::clamp(scopeEnd / s, 0.0, 1.0);
        if (!(t.TextureScopeEnd > t.TextureScopeStart)) t.TextureScopeEnd = std::min(1.0, t.TextureScopeStart + 0.05);
    }
    const int32_t count = around > 0 ? around : aroundAlt;
    // The circumference divided by the number of patterns: a diameter of 100 with 20 patterns
    // gives about 15.7 mm. Testing count first also rules out a division by zero.
    if (count > 0) t.SpacingMmX = std::min(Pi * std::max(1.0, model.Diameter) / count, MaxSpacingMm);
    // The height divided by the number of rows: 200 with 40 rows gives 5 mm.
    if (rows > 0) t.SpacingMmY = std::min(std::max(1.0, model.Height) / rows, MaxSpacingMm);
    if (size > 0) {
        // Size 4 is the neutral factor 1; size 1 gives 0.25, and 16 or more gives the upper limit
        // of 4.
        const double f = std::clamp(size / 4.0, 0.25, 4.0);
        t.RowPatternSize = f;
        t.ColumnPatternSize = f;
    }
    std::optional<std::string> warning;
    if (kind == 2 || (kind == 1 && !(pattern1D > 0)))
        t.Type2D = static_cast<Models::Texture2DType>(MapDorvik2DPattern(pattern2D, warning));
    else
        t.Type1D = static_cast<Models::Texture1DType>(MapDorvik1DPattern(pattern1D, warning));
    if (warning) warnings.push_back(std::move(*warning));
    // The settings are replaced as a whole, so what the file leaves out takes the default of
    // TextureSettings and not a value the model had before.
    model.Texture = std::move(t);
    return true;
}

std::optional<std::string> VantrelImportService::SafeFileStem(std::string_view name) {
    if (IsBlank(name)) return std::nullopt;
    // The folder part goes first, so that a dot in it is not taken for an extension: "v1.2/vase"
    // gives "vase". Both kinds of slash count, whatever the platform.
    const size_t slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    // Only the last extension is removed, so "vase.v2.json" gives "vase.v2". A name such as
    // ".json" leaves nothing, and Import then uses DefaultImportName.
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    else if (dot == 0) file = {};
    std::string stem = StripControlCharacters(file);
    if (IsBlank(stem)) return std::nullopt;
    return stem;
}

Models::CeramicModel VantrelImportService::AdoptDesign(VantrelImportResult result,
                                                      const Models::CeramicModel& current,
                                                      const std::vector<Models::ProfilePoint>& defaultProfile) {
    Models::CeramicModel design = std::move(result.Model);
    // Import sets neither of these two, so they are carried over from the design that is being
    // replaced.
    design.PrintSimulation = current.PrintSimulation;
    design.SurfaceEffect = current.SurfaceEffect;
    // A body of revolution needs at least two profile points. Here and for the texture below a
    // substitute is put in, so the returned design has a texture in each case.
    if (design.RevolutionProfile.size() < 2) design.RevolutionProfile = defaultProfile;
    if (!design.Texture) design.Texture = Models::TextureSettings{};
    return design;
}

// Gives one of three forms: "Imported from a.json.", "Imported from a.json: " with the only
// warning, or "Imported from a.json (3 warnings): " with the first one. Further warnings are
// counted but not shown.
std::string VantrelImportService::ImportedStatus(std::string_view fileName, const std::vector<std::string>& warnings) {
    std::string out(ImportedPrefix);
    out += StripControlCharacters(fileName);
    if (warnings.empty()) {
        out += ImportedSuffix;
    } else if (warnings.size() == 1) {
        out += ImportedSeparator;
        out += warnings[0];
    } else {
        out += CountOpen;
        out += std::to_string(warnings.size());
        out += CountClose;
        out += warnings[0];
    }
    return out;
}

VantrelImportOutcome VantrelImportService::Import(std::string_view json, std::string_view fileName) {
    // Tested before the cleaning, which makes a second copy of the text.
    if (json.size() > MaxFileBytes) return Fail(ErrorKind::TooLarge, std::string(TooLargeMessage));
    int overflows = 0;
    auto plain = StripCommentsAndTrailingCommas(json, &overflows);
    if (!plain)
        return Refuse(std::string(NotJsonPrefix) + std::string(TooDeepMessage) + std::string(NotJsonSuffix));
    OrderedBuilder builder;
    try {
        // A syntax error ends in a false result with its text in the builder; an exception thrown
        // on the way becomes the same kind of refusal below.
        if (!Json::sax_parse(*plain, &builder))
            return Refuse(std::string(NotJsonPrefix) + builder.error + std::string(NotJsonSuffix));
    } catch (const std::exception& e) {
        return Refuse(std::string(NotJsonPrefix) + e.what() + std::string(NotJsonSuffix));
    }
    // The tree owns its strings, so the cleaned text can be released before the model is built.
    plain.reset();
    Json root = std::move(builder.root);
    if (!root.is_object()) return Refuse(std::string(RootMessage));

    VantrelImportResult result;
    // A reference into the result, so filling the model fills what is returned.
    Models::CeramicModel& model = result.Model;
    model.Name = SafeFileStem(fileName).value_or(std::string(DefaultImportName));
    model.Mode = Models::ModelingMode::Revolution;
    // Numbers past the double range read as missing.
    if (overflows == 1) result.Warnings.emplace_back(OverflowWarning);
    else if (overflows > 1)
        result.Warnings.push_back(std::to_string(overflows) + std::string(OverflowsSuffix));

    if (const Json* general = Member(root, VantrelKeys::General)) {
        if (!general->is_object()) return SectionFail(VantrelKeys::General);
        model.Height = std::clamp(*ReadDouble(*general, VantrelKeys::Height, 200), MinSizeMm, MaxSizeMm);
        // Mode 1 is a loft; another number, or none, means a revolution body.
        const int32_t mode = *ReadInt(*general, VantrelKeys::Mode, 0);
        model.Mode = mode == 1 ? Models::ModelingMode::Loft : Models::ModelingMode::Revolution;
    }

    // Here and for the loft a member that is not an object is passed over, whereas the general,
    // printer and shape sections then refuse the file.
    if (const Json* profile = Member(root, VantrelKeys::Profile); profile != nullptr && profile->is_object()) {
        auto pairs = ExtractIndexedXY(*profile);
        if (pairs.size() < 2) {
            result.Warnings.emplace_back(ProfileWarning);
        } else {
            const double h = std::max(1.0, model.Height);
            double r = 0;
            // The file's y is the radius and its x the height. The largest radius sets the
            // diameter and scales the profile: at height 200 the points (0, 40) and (200, 50) give
            // r = 50, a diameter of 100 and the profile points (0.8, 0) and (1, 1).
            for (auto [x, y] : pairs) r = std::max(r, std::fabs(y));
            // With all radii close to zero the division below would blow up or fail, so 1 is used
            // instead.
            if (r < 0.01) r = 1;
            model.Diameter = std::clamp(2 * r, MinSizeMm, MaxSizeMm);
            model.RevolutionProfile.clear();
            model.RevolutionProfile.reserve(pairs.size());
            for (auto [x, y] : pairs) {
                Models::ProfilePoint p;
                // The axes swap here: X takes the radius and Y the height. A negative radius
                // counts towards r by its size but is clamped to 0 as a point.
                p.X = std::clamp(y / r, 0.0, 1.0);
                p.Y = std::clamp(x / h, 0.0, 1.0);
                p.Interpolation = Models::PointInterpolation::Smooth;
                model.RevolutionProfile.push_back(p);
            }
        }
    }

    if (model.Mode == Models::ModelingMode::Loft) {
        if (const Json* loft = Member(root, VantrelKeys::Loft); loft != nullptr && loft->is_object()) {
            auto sections = ExtractLoftSections(*loft);
            if (!sections.empty()) {
                model.DrawnLayers.clear();
                const size_t n = sections.size();
                for (size_t i = 0; i < n; ++i) {
                    Models::DrawnCrossSection layer;
                    // Layers are spread evenly from bottom to top, three of them at 0, 0.5 and 1.
                    // A single layer goes to the middle, since n - 1 would be a division by zero.
                    layer.HeightRatio = n == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1);
                    layer.Mode = Models::DrawMode::Free;
                    layer.Style = Models::DrawShapeStyle::Smooth;
                    layer.Points = std::move(sections[i]);
                    model.DrawnLayers.push_back(std::move(layer));
                }
            } else {
                result.Warnings.emplace_back(LoftWarning);
                // Without a usable layer the design falls back to the profile, so the mode must
                // change along with the warning.
                model.Mode = Models::ModelingMode::Revolution;
            }
        }
    }

    if (const Json* printer = Member(root, VantrelKeys::Printer)) {
        if (!ApplyPrinterSettings(*printer, model, result.Warnings)) return SectionFail(VantrelKeys::Printer);
    }
    // Applied after the general and profile sections, because the texture's scope and spacing are
    // worked out from the final Height and Diameter.
    if (const Json* shape = Member(root, VantrelKeys::ShapeDesign)) {
        if (!ApplyShapeDesign(*shape, model, result.Warnings)) return SectionFail(VantrelKeys::ShapeDesign);
    }

    result.SourceFileName = std::string(fileName);
    return result;
}

VantrelImportFailure VantrelImportService::FailureOf(const VantrelImportOutcome& outcome) {
    if (outcome) return VantrelImportFailure::None;
    // The error kind cannot tell a refused section from broken JSON, as both are InvalidData, so
    // the start of the message decides. A file that is too large counts as InvalidData here too.
    return outcome.Message().starts_with(NotObjectPrefix) ? VantrelImportFailure::Other : VantrelImportFailure::InvalidData;
}

}  // namespace Kelmora::Services
