/*
 * Turns a design and a printer configuration into G-code: an optional skirt, optional base rings,
 * then a wall that rises as one continuous spiral. Plan checks the inputs and fixes the ring
 * counts before anything is written, and the other steps rely on those checks. Program collects
 * the text and the running extrusion total, which must go through the rings in print order. A
 * number that cannot be written sets a flag, and GenerateGCode then returns an error instead of
 * partial text. EstimatePrintTime uses the same plan and the same ring radii.
 */
#include "printing/GCodeService.h"

#include "files/FileNames.h"
#include "model/Enums.h"
#include "model/Numeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Kelmora::Services {
using Models::CeramicModel;
using Models::PrinterConfig;

namespace {

constexpr std::string_view TitleLine = "; Kelmora G-code: one continuous spiral";
constexpr std::string_view ModelPrefix = "; Model: ";            // 9 characters
constexpr std::string_view GeneratedPrefix = "; Generated: ";    // 13
constexpr std::string_view PrinterPrefix = "; Printer: ";        // 11 + 2 + 1
constexpr std::string_view ArchOpen = " (";
constexpr std::string_view ArchClose = ")";
constexpr std::string_view LineWidthPrefix = "; LineWidth: ";    // 13 + 18 + 3
constexpr std::string_view LayerHeightText = " mm, LayerHeight: ";
constexpr std::string_view MmClose = " mm";
constexpr std::string_view SpeedPrefix = "; PrinterSpeed: ";     // 16 + 20
constexpr std::string_view RatioText = " mm/min, Extrusion: ";
constexpr std::string_view SkirtPrefix = "; SkirtOffset: ";      // 15 + 3
constexpr std::string_view CenterPrefix = "; PrinterCenter: X";  // 18 + 3
constexpr std::string_view CenterY = ", Y";

// Every move that follows uses absolute positions and a running extrusion total from 0. Custom
// start code replaces all of these lines, so it has to leave the printer in the same modes.
constexpr std::string_view BuiltInStart[] = {
    "G21 ; millimetres",
    "G90 ; absolute positioning",
    "M82 ; absolute extrusion",
    "G92 E0 ; extrusion counted from zero",
};
// The lift is relative so that it raises the nozzle 10 mm from wherever the print ended. Absolute
// mode is restored afterwards, and the motors go off only once the nozzle is clear.
constexpr std::string_view BuiltInEnd[] = {
    "G91 ; relative positioning",
    "G0 Z10 ; lift the nozzle",
    "G90 ; absolute positioning",
    "M84 ; motors off",
    "; End of print",
};
constexpr std::string_view CustomStartIntro = "; Start code of the printer configuration";
constexpr std::string_view CustomEndIntro = "; End code of the printer configuration";

constexpr std::string_view SkirtSection = "; Skirt";
constexpr std::string_view BaseSection = "; Base layers";
constexpr std::string_view BodySection = "; Spiral body";
constexpr std::string_view BaseRingPrefix = "; Base layer ";  // 13 + 1
constexpr std::string_view RingSeparator = "/";
constexpr std::string_view BodyRingPrefix = "; Layer ";       // 8 + 1 + 3
constexpr std::string_view BodyHeightText = " Z=";
constexpr std::string_view ZMoveWord = "G0";

// Numbers past this magnitude are refused: no printer moves that far, and fixed
// notation of a larger double could overrun the conversion buffer.
constexpr double MaxMagnitude = GCodeService::MaxNumber;

bool Writable(double v) { return std::isfinite(v) && std::fabs(v) <= MaxMagnitude; }

// Appends nothing and returns false for a number that cannot be written.
bool AppendFixed(std::string& out, double v, int decimals) {
    // Infinity, NaN and oversized numbers are refused before conversion, so out is left as it was.
    if (!Writable(v)) return false;
    char buf[64];
    // to_chars ignores the locale and writes a decimal point everywhere, which G-code requires.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return false;
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    // "-0.000" is written as "0.000".
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
    out.append(s);
    return true;
}

// Writes the fewest digits that read back as the same number, so 0.4 stays "0.4". Used for the
// settings in the header, not for moves.
bool AppendShortest(std::string& out, double v) {
    if (!Writable(v)) return false;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (r.ec != std::errc{}) return false;
    out.append(buf, r.ptr);
    return true;
}

// 24 characters hold any 64-bit integer with its sign (at most 20), so the conversion cannot fail.
void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void Line(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\n');
}

// Custom code as stored, ending with a line feed.
void Custom(std::string& out, std::string_view code) {
    out.append(code);
    // The empty test comes first because back() needs at least one character. The line feed keeps
    // the next generated line from running into the custom code.
    if (code.empty() || code.back() != '\n') out.push_back('\n');
}

std::string ArchitectureName(Models::PrinterArchitecture a) {
    for (const auto& m : Models::EnumMembers<Models::PrinterArchitecture>())
        if (m.Value == a) return std::string(m.Name);
    return Models::EnumName(Models::PrinterArchitecture{});  // a value without a member: the default's name
}

// cos and sin of the 65 ring angles 2 pi j / 64: the same for every ring.
struct RingAngles {
    double Cos[GCodeService::SegmentsPerRing + 1];
    double Sin[GCodeService::SegmentsPerRing + 1];
    RingAngles() {
        // Includes j = 64, the full turn, so that the last segment closes the ring.
        for (int j = 0; j <= GCodeService::SegmentsPerRing; ++j) {
            const double a = TwoPi * j / GCodeService::SegmentsPerRing;
            Cos[j] = std::cos(a);
            Sin[j] = std::sin(a);
        }
    }
};

// Built at the first call and then shared; the language makes this initialization happen once even
// with several threads.
const RingAngles& Angles() {
    static const RingAngles angles;
    return angles;
}

// Writes moves and keeps the extrusion total e. Since e is absolute, it runs on through skirt,
// base and wall, and the rings must be written in the order they are printed.
class Program {
public:
    // Only a reference is kept, so the configuration must outlive this object.
    explicit Program(const PrinterConfig& config) : c_(config) {}

    std::string out;
    double e = 0;
    bool outOfRange = false;  // a number could not be written; the text is incomplete

    // A failed number leaves a gap in the line but does not stop the writing; the caller has to
    // test outOfRange before using the text.
    void Fixed(double v, int decimals) {
        if (!AppendFixed(out, v, decimals)) outOfRange = true;
    }
    void Shortest(double v) {
        if (!AppendShortest(out, v)) outOfRange = true;
    }

    // Moves only in height, at half the print speed, before a flat ring starts on its own level.
    void ZMove(double z) {
        out.append(ZMoveWord);
        out.append(" Z");
        Fixed(z, 3);
        out.append(" F");
        Fixed(c_.PrinterSpeed / 2, 0);
        out.push_back('\n');
    }

    // A flat ring: a travel to point 0, then 64 extrusion moves.
    void FlatRing(double radius, double beadHeight, double ratio) {
        // A mirrored design has negative radii; the ring is as long either way.
        const double arc = TwoPi * std::fabs(radius) / GCodeService::SegmentsPerRing;
        // The ratio is a fraction here, 1 for 100 %; callers divide the percentage by 100. All 64
        // segments are equally long, so one step serves the whole ring.
        const double step = GCodeService::CalculateExtrusion(arc, beadHeight, c_.LineWidth, ratio);
        const RingAngles& ring = Angles();
        for (int j = 0; j <= GCodeService::SegmentsPerRing; ++j) {
            out.append(j == 0 ? "G0 X" : "G1 X");
            Fixed(c_.PrinterCenterX + radius * ring.Cos[j], 3);
            out.append(" Y");
            Fixed(c_.PrinterCenterY + radius * ring.Sin[j], 3);
            // Point 0 is only a travel to the start, so it neither extrudes nor carries an E word.
            if (j > 0) {
                e += step;
                out.append(" E");
                Fixed(e, 5);
            }
            out.append(" F");
            Fixed(c_.PrinterSpeed, 0);
            out.push_back('\n');
        }
    }

    // One rising ring of the body; only the very first point of the body travels.
    // previousRadius is the radius of the ring before (ignored for the first).
    void SpiralRing(double radius, double previousRadius, double z0, bool first) {
        // The ring's own radius sets the length of its segments, while the previous radius matters
        // only for the seam at point 0.
        const double ratio = c_.ExtrusionRatio / 100;
        const double arc = TwoPi * std::fabs(radius) / GCodeService::SegmentsPerRing;
        const double step = GCodeService::CalculateExtrusion(arc, c_.LayerHeight, c_.LineWidth, ratio);
        // Point 0 of a later ring lies straight out (or in) from the end of the ring
        // before: it moves by the radial step only, so it extrudes for that distance.
        const double seamStep =
            GCodeService::CalculateExtrusion(std::fabs(radius - previousRadius), c_.LayerHeight, c_.LineWidth, ratio);
        const RingAngles& ring = Angles();
        for (int j = 0; j <= GCodeService::SegmentsPerRing; ++j) {
            // Rises by one layer height over the turn: with z0 = 2 and a layer height of 2, point
            // 32 is at 3 and point 64 at 4, exactly where the next ring begins.
            const double z = z0 + (static_cast<double>(j) / GCodeService::SegmentsPerRing) * c_.LayerHeight;
            // The nozzle travels to the start of the wall once. All later rings join on while
            // extruding, which keeps the spiral continuous.
            const bool travel = first && j == 0;
            out.append(travel ? "G0 X" : "G1 X");
            Fixed(c_.PrinterCenterX + radius * ring.Cos[j], 3);
            out.append(" Y");
            Fixed(c_.PrinterCenterY + radius * ring.Sin[j], 3);
            out.append(" Z");
            Fixed(z, 3);
            if (!travel) {
                e += j == 0 ? seamStep : step;
                out.append(" E");
                Fixed(e, 5);
            }
            out.append(" F");
            Fixed(c_.PrinterSpeed, 0);
            out.push_back('\n');
        }
    }

private:
    const PrinterConfig& c_;
};

// Body ring count, or a refusal text.
struct RingPlan {
    // Anything but an empty text means refusal; the counts below are then not to be used.
    std::string Error;
    ErrorKind Kind = ErrorKind::OutOfRange;
    int64_t Layers = 0;
    int64_t BaseRings = 0;
    bool Skirt = false;
};

// Checks in a fixed order: first that each number is finite and writable, then the ranges, then
// the ring count. The later steps divide and convert without checks of their own because of this.
RingPlan Plan(const CeramicModel& m, const PrinterConfig& c) {
    RingPlan p;
    // Keeps the first problem found, so later calls do not overwrite its text or kind.
    auto finite = [&](double v, const char* what) {
        if (!p.Error.empty()) return;
        if (!std::isfinite(v)) {
            p.Error = std::string("The ") + what + " is not a finite number.";
            p.Kind = ErrorKind::InvalidData;
        } else if (!Writable(v)) {
            p.Error = std::string("The ") + what + " is out of range for G-code.";
        }
    };
    finite(c.LineWidth, "line width of the printer configuration");
    finite(c.ExtrusionRatio, "extrusion ratio of the printer configuration");
    finite(c.SkirtOffset, "skirt offset of the printer configuration");
    finite(c.PrinterCenterX, "printer centre X");
    finite(c.PrinterCenterY, "printer centre Y");
    finite(c.LayerHeight, "layer height of the printer configuration");
    finite(c.PrinterSpeed, "print speed of the printer configuration");
    finite(m.Height, "height of the design");
    finite(m.ScaleY, "height scale of the design");
    finite(m.ScaleUniform, "uniform scale of the design");
    finite(m.BaseLayerHeight, "base layer height of the design");
    finite(m.BaseLayerOffset, "base layer offset of the design");
    finite(m.BaseLayersRatio, "base layer extrusion ratio of the design");
    if (!p.Error.empty()) return p;
    // Must come before the division by the layer height below. Very thin layers would also drive
    // up the ring count.
    if (!(c.LayerHeight >= GCodeService::MinLayerHeight)) {
        p.Error = "The layer height of the printer configuration must be at least 0.05 mm.";
        return p;
    }
    // The speed is the divisor in EstimatePrintTime and the feed of every move.
    if (!(c.PrinterSpeed > 0)) {
        p.Error = "The print speed of the printer configuration must be greater than 0.";
        return p;
    }
    // A negative width or ratio would run the extruder backwards for the whole print.
    if (c.LineWidth < 0) {
        p.Error = "The line width of the printer configuration must not be negative.";
        return p;
    }
    if (c.ExtrusionRatio < 0) {
        p.Error = "The extrusion ratio of the printer configuration must not be negative.";
        return p;
    }
    // 100 mm at scales of 1 and a layer height of 1.5 gives 66.67, so 66 full rings; the remainder
    // is not printed. A negative height gives no wall rings.
    const double layers = m.Height * m.ScaleY * m.ScaleUniform / c.LayerHeight;
    p.Skirt = c.SkirtOffset > 0;
    // A negative count is taken as no base at all.
    p.BaseRings = m.BaseLayerCount > 0 ? m.BaseLayerCount : 0;
    // Added up as doubles, so even an enormous height cannot overflow before it is compared with
    // the limit.
    const double total = (layers > 0 ? std::trunc(layers) : 0) + static_cast<double>(p.BaseRings) + (p.Skirt ? 1 : 0);
    // Each factor is finite by now, but their product can still overflow to infinity.
    if (!std::isfinite(layers) || total > static_cast<double>(GCodeService::MaxRings)) {
        p.Error = "The print would need more than " + std::to_string(GCodeService::MaxRings) +
                  " rings; raise the layer height or lower the height of the design or its base layer count.";
        p.Kind = ErrorKind::TooLarge;
        return p;
    }
    // Base rings below the minimum height would put later rings into the plate.
    if (p.BaseRings > 0 && !(m.BaseLayerHeight >= GCodeService::MinLayerHeight)) {
        p.Error = "The base layer height of the design must be at least 0.05 mm.";
        return p;
    }
    // Base settings are tested only when there are base rings, so unused values do not block a
    // print.
    if (p.BaseRings > 0 && m.BaseLayersRatio < 0) {
        p.Error = "The base layer extrusion ratio of the design must not be negative.";
        return p;
    }
    // This conversion relies on the limit above: turning a double too large for int64_t into one
    // is undefined.
    p.Layers = layers > 0 ? static_cast<int64_t>(layers) : 0;  // truncated toward zero
    return p;
}

// A flat ring printed before the wall (the skirt or the base): where it lies and how wide its bead is.
struct FlatBead {
    double Radius = 0;
    double Top = 0;
    double Width = 0;
};

// The ratio scales the width of the bead: a 5 mm line at 80 % counts as 4 mm wide. A negative
// ratio gives 0, and WallSeat ignores such a bead.
double BeadWidth(double lineWidth, double ratioPercent) { return lineWidth * std::max(0.0, ratioPercent) / 100; }

// The height the wall's first ring rests on: the top of the highest flat ring printed before it
// whose bead lies under the ring's centre line, else the plate. A ring beside the wall (a base
// ring with a large offset, the skirt) leaves the wall on the plate, where at most it leans on
// that ring's side; one under it carries the wall.
double WallSeat(const CeramicModel& m, const PrinterConfig& c, const RingPlan& p, double foot, double firstRing) {
    // Keeps rounding from deciding the case where the centre line lies exactly on the edge of the
    // bead.
    constexpr double Eps = 1e-9;
    double seat = 0;
    // Radii are compared by size because a mirrored design has negative ones. With a first ring at
    // 40.5 and a bead 4 mm wide at 40, the distance of 0.5 is within 2, so the ring rests on the
    // bead.
    auto consider = [&](const FlatBead& b) {
        if (b.Width > 0 && std::fabs(std::fabs(firstRing) - std::fabs(b.Radius)) <= b.Width / 2 + Eps)
            seat = std::max(seat, b.Top);
    };
    // The skirt is a single ring at one layer height. At an offset of 5 with a 4 mm bead it does
    // not reach under a wall that starts at the foot radius.
    if (p.Skirt) consider({foot + c.SkirtOffset, c.LayerHeight, BeadWidth(c.LineWidth, c.ExtrusionRatio)});
    if (p.BaseRings > 0)
        consider({foot + m.BaseLayerOffset, static_cast<double>(p.BaseRings) * m.BaseLayerHeight,
                  BeadWidth(c.LineWidth, m.BaseLayersRatio)});
    // Three base rings of 1.5 mm under the wall give 4.5; with nothing under it the wall starts
    // from 0.
    return seat;
}

constexpr std::string_view OutOfRange =
    "The design or printer configuration gives a position, extrusion or speed too large to write as G-code.";
constexpr std::string_view BadRadius = "The design's profile or size gives a ring radius that is not a finite number.";
constexpr std::string_view HugeRadius = "The design's profile or size gives a ring radius out of range for G-code.";

// The refusal for a ring radius, or empty when it can be written.
std::string_view RadiusError(double r) {
    // Tested first because Writable also refuses these values, and the two cases need different
    // texts.
    if (!std::isfinite(r)) return BadRadius;
    if (!Writable(r)) return HugeRadius;
    return {};
}

// Derives the error kind from the text, so it must be given one of the two constants that
// RadiusError returns.
Error RadiusFailure(std::string_view text) {
    return Fail(text == BadRadius ? ErrorKind::InvalidData : ErrorKind::OutOfRange, std::string(text));
}

}  // namespace

double GCodeService::InterpolateRadiusAtHeight(const CeramicModel& model, double t) {
    const double diameter = model.Diameter > 0 ? model.Diameter : DefaultDiameter;
    const double base = diameter * 0.5 * model.ScaleX * model.ScaleUniform;
    const auto& p = model.RevolutionProfile;
    // Fewer than two points describe no curve, so the wall is a plain cylinder.
    if (p.size() < 2) return base;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i].Y <= t && t <= p[i + 1].Y) {
            const double span = p[i + 1].Y - p[i].Y;
            // A level segment has almost no height to divide by; its first point is used instead.
            const double f = span > FlatSegmentGuard ? (t - p[i].Y) / span : 0;
            return (p[i].X + (p[i + 1].X - p[i].X) * f) * base;
        }
    }
    // Reached when no segment holds t; the last point then sets the radius.
    return p.back().X * base;
}

// Gives the same radii as calling InterpolateRadiusAtHeight for each ring height, without
// searching the whole profile for every ring. A change to the interpolation must be made in both
// places.
std::vector<double> GCodeService::RingRadii(const CeramicModel& model, int64_t layers) {
    std::vector<double> radii(layers > 0 ? static_cast<size_t>(layers) : 0);
    if (radii.empty()) return radii;
    const double diameter = model.Diameter > 0 ? model.Diameter : DefaultDiameter;
    const double base = diameter * 0.5 * model.ScaleX * model.ScaleUniform;
    const auto& p = model.RevolutionProfile;
    const size_t n = radii.size();
    if (p.size() < 2) {
        std::fill(radii.begin(), radii.end(), base);
        return radii;
    }
    // Each ring takes the first segment that holds its height, as the single
    // lookup does; the profile need not be sorted. Segments are visited once,
    // each claims the rings of its height range not yet claimed, and the
    // claimed rings are skipped through a next-free chain.
    const double count = static_cast<double>(layers);
    // Ring 0 lies at 1/n and the last ring at exactly 1, so with 4 rings the heights are 0.25,
    // 0.5, 0.75 and 1. The searches and the final interpolation share this function, so rounding
    // cannot make them disagree.
    auto heightOf = [&](size_t ring) { return static_cast<double>(ring + 1) / count; };
    // Heights rise with the ring index, which allows a binary search. The result is n when all
    // rings lie lower.
    auto firstAtLeast = [&](double y) {  // first ring whose height is >= y
        size_t lo = 0, hi = n;
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            if (heightOf(mid) >= y) hi = mid; else lo = mid + 1;
        }
        return lo;
    };
    auto firstAbove = [&](double y) {  // first ring whose height is > y
        size_t lo = 0, hi = n;
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            if (heightOf(mid) > y) hi = mid; else lo = mid + 1;
        }
        return lo;
    };
    // Marks a ring that no segment has claimed.
    constexpr size_t None = static_cast<size_t>(-1);
    std::vector<size_t> segment(n, None);
    // The extra entry n always points to itself and ends the chain, so looking past the last ring
    // stays within the vector.
    std::vector<size_t> nextFree(n + 1);
    for (size_t i = 0; i <= n; ++i) nextFree[i] = i;
    // Follows the chain to the first unclaimed ring at or after k, shortening it on the way so
    // that later searches take fewer steps.
    auto findFree = [&](size_t k) {
        while (nextFree[k] != k) {
            nextFree[k] = nextFree[nextFree[k]];
            k = nextFree[k];
        }
        return k;
    };
    size_t unclaimed = n;
    for (size_t i = 0; i + 1 < p.size() && unclaimed > 0; ++i) {
        const double lo = p[i].Y, hi = p[i + 1].Y;
        // A falling segment cannot hold a height under the single lookup's test, and a NaN end
        // fails here as well.
        if (!(lo <= hi)) continue;
        // The range is a up to but not including b. With 4 rings, Y from 0.5 to 0.75 gives a = 1
        // and b = 3, so rings 1 and 2; if an earlier segment took ring 1, only ring 2 is left.
        const size_t a = firstAtLeast(lo), b = firstAbove(hi);
        for (size_t k = findFree(a); k < b; k = findFree(k + 1)) {
            segment[k] = i;
            // Takes the ring out of the chain, so a later segment cannot claim it again.
            nextFree[k] = k + 1;
            --unclaimed;
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t i = segment[k];
        // Matches the fallback of the single lookup: the last point's radius.
        if (i == None) {
            radii[k] = p.back().X * base;
            continue;
        }
        const double t = heightOf(k);
        const double span = p[i + 1].Y - p[i].Y;
        const double f = span > FlatSegmentGuard ? (t - p[i].Y) / span : 0;
        radii[k] = (p[i].X + (p[i + 1].X - p[i].X) * f) * base;
    }
    return radii;
}

// Reads the clock and leaves the rest to the overload that takes the time, whose text depends only
// on its arguments.
GCodeResult GCodeService::GenerateGCode(const CeramicModel& model, const PrinterConfig& config) const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return GenerateGCode(model, config, local);
}

// Any failure returns an error and drops the text written so far, so the caller gets either a
// complete program or none.
GCodeResult GCodeService::GenerateGCode(const CeramicModel& model, const PrinterConfig& config,
                                        const std::tm& localTime) const {
    RingPlan plan = Plan(model, config);
    if (!plan.Error.empty()) return Fail(plan.Kind, std::move(plan.Error));
    // The radius at height 0 is the reference for the offsets of both the skirt and the base.
    const double foot = InterpolateRadiusAtHeight(model, 0);
    if (auto bad = RadiusError(foot); !bad.empty()) return RadiusFailure(bad);

    Program g(config);
    std::string& out = g.out;
    const int64_t rings = plan.Layers + plan.BaseRings + (plan.Skirt ? 1 : 0);
    // Each ring writes 65 points, estimated at 56 characters each, so 100 rings reserve 365,024
    // bytes. The plan has already limited the ring count.
    out.reserve(static_cast<size_t>(rings) * 65 * 56 + 1024);

    // Header.
    Line(out, TitleLine);
    out.append(ModelPrefix);
    // A line feed inside the name would end the comment, and the printer would read the rest as a
    // command.
    Line(out, StripControlCharacters(model.Name));
    char date[96];
    // tm counts years from 1900 and months from 0.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    out.append(GeneratedPrefix);
    Line(out, date);
    out.append(PrinterPrefix);
    out.append(StripControlCharacters(config.Name));
    out.append(ArchOpen);
    out.append(ArchitectureName(config.Architecture));
    Line(out, ArchClose);
    out.append(LineWidthPrefix);
    g.Shortest(config.LineWidth);
    out.append(LayerHeightText);
    g.Shortest(config.LayerHeight);
    Line(out, MmClose);
    out.append(SpeedPrefix);
    g.Shortest(config.PrinterSpeed);
    out.append(RatioText);
    g.Shortest(config.ExtrusionRatio);
    out.push_back('\n');
    out.append(SkirtPrefix);
    g.Shortest(config.SkirtOffset);
    Line(out, MmClose);
    out.append(CenterPrefix);
    g.Shortest(config.PrinterCenterX);
    out.append(CenterY);
    g.Shortest(config.PrinterCenterY);
    out.push_back('\n');
    out.push_back('\n');

    // Start code.
    if (IsBlank(config.HeadGCode)) {
        // Blank start code means the built-in lines; otherwise the stored code is used in their
        // place, not in addition.
        for (auto l : BuiltInStart) Line(out, l);
    } else {
        Line(out, CustomStartIntro);
        Custom(out, config.HeadGCode);
    }
    out.push_back('\n');

    if (plan.Skirt) {
        const double r = foot + config.SkirtOffset;
        // Adding the offset can push a valid foot radius out of range, so the sum is tested again.
        if (auto bad = RadiusError(r); !bad.empty()) return RadiusFailure(bad);
        Line(out, SkirtSection);
        // The height is set before the ring because the moves of a flat ring carry no Z.
        g.ZMove(config.LayerHeight);
        g.FlatRing(r, config.LayerHeight, config.ExtrusionRatio / 100);
        out.push_back('\n');
    }

    if (plan.BaseRings > 0) {
        const double r = foot + model.BaseLayerOffset;
        if (auto bad = RadiusError(r); !bad.empty()) return RadiusFailure(bad);
        Line(out, BaseSection);
        for (int64_t i = 1; i <= plan.BaseRings; ++i) {
            out.append(BaseRingPrefix);
            AppendInt(out, i);
            out.append(RingSeparator);
            AppendInt(out, plan.BaseRings);
            out.push_back('\n');
            // Ring i is printed with the nozzle at i base layer heights, so the top of the last
            // ring is the count times that height, as WallSeat assumes.
            g.ZMove(static_cast<double>(i) * model.BaseLayerHeight);
            g.FlatRing(r, model.BaseLayerHeight, model.BaseLayersRatio / 100);
        }
        out.push_back('\n');
    }

    // Stops before the wall is computed when the header, skirt or base already failed.
    if (g.outOfRange) return Fail(ErrorKind::OutOfRange, std::string(OutOfRange));
    Line(out, BodySection);
    const std::vector<double> radii = RingRadii(model, plan.Layers);
    // Without wall rings front() would have nothing to return.
    const double seat = radii.empty() ? 0 : WallSeat(model, config, plan, foot, radii.front());
    double previousRadius = 0;
    for (int64_t k = 1; k <= plan.Layers; ++k) {
        // The wall's first ring starts one layer height above its seat and climbs from there. Seat
        // 4.5 and layer height 1.5 put it at 6.
        const double z0 = seat + static_cast<double>(k) * config.LayerHeight;
        // Rings are numbered from 1 in the text, but the vector starts at 0.
        const double r = radii[static_cast<size_t>(k - 1)];
        if (auto bad = RadiusError(r); !bad.empty() || !std::isfinite(z0)) return RadiusFailure(bad.empty() ? BadRadius : bad);
        out.append(BodyRingPrefix);
        AppendInt(out, k);
        out.append(RingSeparator);
        AppendInt(out, plan.Layers);
        out.append(BodyHeightText);
        g.Fixed(z0, 2);
        out.push_back('\n');
        g.SpiralRing(r, previousRadius, z0, k == 1);
        previousRadius = r;
        // Ends the loop at once, since the remaining rings would only add text that is thrown
        // away.
        if (g.outOfRange) break;
    }
    if (g.outOfRange) return Fail(ErrorKind::OutOfRange, std::string(OutOfRange));
    out.push_back('\n');

    if (IsBlank(config.EndGCode)) {
        for (auto l : BuiltInEnd) Line(out, l);
    } else {
        Line(out, CustomEndIntro);
        Custom(out, config.EndGCode);
    }
    // out is a reference into g, so without the move the whole program text would be copied.
    return std::move(out);
}

// Adds up the circumferences of the wall rings and divides by the speed in mm per minute, which
// gives minutes. Skirt, base and travel moves are not counted. A refused plan or a result that is
// not finite gives 0.
double GCodeService::EstimatePrintTime(const CeramicModel& model, const PrinterConfig& config) const {
    RingPlan plan = Plan(model, config);
    if (!plan.Error.empty()) return 0;
    double sum = 0;
    for (double r : RingRadii(model, plan.Layers)) sum += TwoPi * std::fabs(r);
    const double minutes = sum / config.PrinterSpeed;
    return std::isfinite(minutes) ? minutes : 0;
}

namespace {
// Replaces a number that cannot be written with a fixed text, since there is no outOfRange flag
// for the caller to read here.
std::string Formatted(double v, int decimals) {
    std::string s;
    if (!AppendFixed(s, v, decimals)) return std::string(GCodeService::UnwritableNumber);
    return s;
}
}  // namespace

// These formatters use the same number of decimals as the generated moves: 3 for positions, 5 for
// extrusion, 0 for feed, and 2 for the height in the layer comments. Keep them in step with the
// Fixed calls above.
std::string GCodeService::FormatCoordinate(double v) { return Formatted(v, 3); }
std::string GCodeService::FormatExtrusion(double v) { return Formatted(v, 5); }
std::string GCodeService::FormatFeed(double v) { return Formatted(v, 0); }
std::string GCodeService::FormatHeight(double v) { return Formatted(v, 2); }
std::string GCodeService::FormatShortest(double v) {
    std::string s;
    if (!AppendShortest(s, v)) return std::string(UnwritableNumber);
    return s;
}

}  // namespace Kelmora::Services
