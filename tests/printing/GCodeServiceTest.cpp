/*
 * Runs the G-code generator on small designs and reads the program it returns line by line. A
 * program is a header, start code, an optional skirt, optional base rings, the spiral body and end
 * code, and the extrusion value E keeps counting from the first ring to the last. The plain
 * cylinder has easy numbers, so positions, heights and E can be worked out by hand. Other tests
 * feed in broken or oversized input, which must give an error and no program, or compare the
 * single walk for ring radii with the lookup by height.
 */
#include "printing/GCodeService.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace Kelmora::Models;
using Kelmora::ErrorKind;
using namespace Kelmora::Services;

namespace {

constexpr double TwoPi = 6.283185307179586;

// A cylinder of diameter 100 and height 10: foot radius 50 everywhere.
CeramicModel Cylinder() {
    CeramicModel m;
    m.Name = "Cyl";
    m.Diameter = 100;
    m.Height = 10;
    m.RevolutionProfile = {{1, 0, false, PointInterpolation::Smooth}, {1, 1, false, PointInterpolation::Smooth}};
    return m;
}

std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 5;
    t.tm_mday = 1;
    t.tm_hour = 9;
    t.tm_min = 8;
    t.tm_sec = 7;
    return t;
}

// A newline at the very end adds no empty entry, so back() is the last line written; a carriage
// return stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Matches whole lines. A miss gives npos, and npos + 1 wraps round to 0, so an unchecked miss
// reads the first line of the header.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return std::string::npos;
}

// The blank before the letter keeps the search to the start of a word. A missing word gives NaN,
// which fails the comparisons made with it, so the expectation around it fails too.
double ValueOf(const std::string& line, char word) {
    size_t p = line.find(std::string(" ") + word);
    return p == std::string::npos ? std::nan("") : std::stod(line.substr(p + 2));
}

// The helper returns a value, so it has to use EXPECT and not ASSERT: after an error it hands back
// an empty text and the test carries on with no lines.
std::string Generate(const CeramicModel& m, const PrinterConfig& c) {
    GCodeResult r = GCodeService().GenerateGCode(m, c, FixedTime());
    EXPECT_TRUE(r.Ok()) << r.Message();
    return r.ValueOr("");
}

}  // namespace

TEST(GCode, HeaderAndStartCode) {
    PrinterConfig c;
    // A line break inside a name would end the comment and make the rest a command of its own.
    // Control characters are therefore dropped from the printer's name and from the model's name
    // below.
    c.Name = "My\r\nPrinter";
    CeramicModel m = Cylinder();
    m.Name = "Evil\nname\x07";
    const auto lines = Lines(Generate(m, c));
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[0], "; Kelmora G-code: one continuous spiral");
    EXPECT_EQ(lines[1], "; Model: Evilname");
    EXPECT_EQ(lines[2], "; Generated: 2025-06-01 09:08:07");
    EXPECT_EQ(lines[3], "; Printer: MyPrinter (Cartesian)");
    EXPECT_EQ(lines[4], "; LineWidth: 1.5 mm, LayerHeight: 1 mm");
    EXPECT_EQ(lines[5], "; PrinterSpeed: 1500 mm/min, Extrusion: 100");
    EXPECT_EQ(lines[6], "; SkirtOffset: 25 mm");
    EXPECT_EQ(lines[7], "; PrinterCenter: X75, Y75");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "G21 ; millimetres");
    EXPECT_EQ(lines[12], "G92 E0 ; extrusion counted from zero");
    EXPECT_EQ(lines[13], "");
    // The character counts of the fixed header texts.
    EXPECT_EQ(lines[4].size() - 3 - 1, 34u);
    // Taking off the digits of the values, 4 for 1500 and 3 for 100, leaves the length of the
    // fixed text.
    EXPECT_EQ(lines[5].size() - 4 - 3, 36u);
    EXPECT_EQ(lines[6].size() - 2, 18u);
    EXPECT_EQ(lines[7].size() - 4, 21u);
    // A value without a member writes the default architecture's name.
    c.Architecture = static_cast<PrinterArchitecture>(9);
    EXPECT_EQ(Lines(Generate(m, c))[3], "; Printer: MyPrinter (Cartesian)");
    c.Architecture = PrinterArchitecture::Delta;
    EXPECT_EQ(Lines(Generate(m, c))[3], "; Printer: MyPrinter (Delta)");
}

TEST(GCode, SkirtWorkedValues) {
    const PrinterConfig c;  // line 1.5, layer 1, speed 1500, ratio 100, skirt 25, centre 75, 75
    const auto lines = Lines(Generate(Cylinder(), c));
    size_t s = IndexOf(lines, "; Skirt");
    ASSERT_NE(s, std::string::npos);
    // Moves in Z alone run at half the printer speed, here 750 of 1500.
    EXPECT_EQ(lines[s + 1], "G0 Z1.000 F750");
    // R = 50 + 25; the first travel goes to (75 + R, 75).
    EXPECT_EQ(lines[s + 2], "G0 X150.000 Y75.000 F1500");
    // A ring is 64 steps. One step of the skirt is 2 pi 75 / 64 = 7.363 mm long, and a bead 1 mm
    // high and 1.5 mm wide makes that 11.045 cubic mm; divided by 2.405 this is E 4.59184.
    const double step = GCodeService::CalculateExtrusion(TwoPi * 75 / 64, 1, 1.5, 1);
    EXPECT_NEAR(step, 1.0 * 1.5 * (TwoPi * 75 / 64) / 2.405281875404685, 1e-15);
    EXPECT_EQ(lines[s + 3].substr(0, 28), "G1 X149.639 Y82.351 E4.59184");
    EXPECT_EQ(lines[s + 3].substr(28), " F1500");
    // Point 64 closes the ring; E after the skirt is 64 steps.
    EXPECT_EQ(lines[s + 66].substr(0, 25), "G1 X150.000 Y75.000 E293.");
    // E is absolute, so the closing point shows the sum, 64 times 4.59184 or about 293.88.
    EXPECT_NEAR(ValueOf(lines[s + 66], 'E'), 64 * step, 1e-5);
    EXPECT_EQ(lines[s + 67], "");
}

TEST(GCode, BaseRingsAndSpiralBody) {
    PrinterConfig c;
    c.SkirtOffset = 0;
    CeramicModel m = Cylinder();
    m.BaseLayerCount = 2;
    m.BaseLayerHeight = 0.8;
    m.BaseLayerOffset = -0.25;  // under the wall's centre (the half-ratio bead is 0.75 wide): the body starts on the base
    m.BaseLayersRatio = 50;
    const auto lines = Lines(Generate(m, c));
    EXPECT_EQ(IndexOf(lines, "; Skirt"), std::string::npos);
    size_t b = IndexOf(lines, "; Base layers");
    ASSERT_EQ(b, 14u);  // right after the start code's empty line: no skirt, no extra empty line
    EXPECT_EQ(lines[b + 1], "; Base layer 1/2");
    EXPECT_EQ(lines[b + 2], "G0 Z0.800 F750");
    EXPECT_EQ(lines[b + 3], "G0 X124.750 Y75.000 F1500");  // 75 + (50 - 0.25)
    // The base uses its own layer height and ratio: 0.8 mm high at half the clay over 4.884 mm
    // gives about 1.2184 a step.
    const double baseStep = GCodeService::CalculateExtrusion(TwoPi * 49.75 / 64, 0.8, 1.5, 0.5);
    EXPECT_NEAR(ValueOf(lines[b + 4], 'E'), baseStep, 1e-5);
    // A base ring takes 67 lines: its label, the rise in Z, the travel and 64 steps.
    EXPECT_EQ(lines[b + 68], "; Base layer 2/2");
    EXPECT_EQ(lines[b + 69], "G0 Z1.600 F750");
    EXPECT_NEAR(ValueOf(lines[b + 134], 'E'), 128 * baseStep, 1e-4);
    EXPECT_EQ(lines[b + 135], "");

    size_t body = IndexOf(lines, "; Spiral body");
    ASSERT_EQ(body, b + 136);
    // 10 rings; ring 1 starts at base top + one layer, z rising through the ring.
    EXPECT_EQ(lines[body + 1], "; Layer 1/10 Z=2.60");
    EXPECT_EQ(lines[body + 2], "G0 X125.000 Y75.000 Z2.600 F1500");
    // Z climbs by 1/64 mm at each step, here from 2.6 to 2.616, so a ring ends at the height where
    // the next one starts.
    EXPECT_EQ(lines[body + 3].substr(0, 32), "G1 X124.759 Y79.901 Z2.616 E159.");
    const double bodyStep = GCodeService::CalculateExtrusion(TwoPi * 50 / 64, 1, 1.5, 1);
    EXPECT_NEAR(ValueOf(lines[body + 3], 'E'), 128 * baseStep + bodyStep, 1e-5);
    // Point 0 of ring 2 lies where ring 1 ended (the radius does not change): it extrudes nothing.
    EXPECT_EQ(lines[body + 67], "; Layer 2/10 Z=3.60");
    EXPECT_EQ(lines[body + 68].substr(0, 28), "G1 X125.000 Y75.000 Z3.600 E");
    EXPECT_NEAR(ValueOf(lines[body + 68], 'E'), 128 * baseStep + 64 * bodyStep, 1e-4);
    // The last ring ends one layer above its start: base top + 11 layers.
    size_t last = IndexOf(lines, "; Layer 10/10 Z=11.60");
    ASSERT_NE(last, std::string::npos);
    // Behind the label come point 0 and 64 steps, so offset 65 is the ring's last point.
    EXPECT_EQ(ValueOf(lines[last + 65], 'Z'), 12.6);
    EXPECT_EQ(lines[last + 66], "");
    EXPECT_EQ(lines[last + 67], "G91 ; relative positioning");
    EXPECT_EQ(lines[last + 69], lines[10]);  // the third end line is the second start line
    EXPECT_EQ(lines.back(), "; End of print");
    EXPECT_EQ(lines.size(), last + 72);
}

TEST(GCode, BodyStartsOnWhatLiesUnderItsFirstRing) {
    // The cylinder's wall (radius 50, bead 1.5 wide) over the skirt and three base rings 0.8 high.
    struct Case {
        const char* what;
        double baseOffset, baseRatio, skirtOffset;
        int baseCount;
        double start;  // Z of the body's first point
    };
    // The body starts one layer above the highest thing under the wall's centre line at radius 50.
    // A base bead carries it when the offset is within half that bead's own width: 0.7 is inside
    // 0.75 but 0.8 is not; ratio 300 widens the half to 2.25 and lets 2 count, ratio 50 narrows it
    // to 0.375 and rules 0.7 out. A skirt below adds one layer, which gives 2, but three base
    // rings of 0.8 reach 2.4 and win.
    const Case cases[] = {
        {"base right under the wall", 0, 100, 25, 3, 2.4 + 1},
        {"base half a bead off", 0.7, 100, 25, 3, 2.4 + 1},
        {"base a little more than half a bead off", 0.8, 100, 25, 3, 1},
        {"base overlapping the wall's side only", -1.4, 100, 25, 3, 1},
        {"base just clear of the wall", 1.5, 100, 25, 3, 1},
        {"base outside the wall", 5, 100, 25, 3, 1},
        {"base inside the wall", -3, 100, 25, 3, 1},
        {"a wider base bead reaches under the wall", 2, 300, 25, 3, 2.4 + 1},
        {"a narrower base bead does not", 0.7, 50, 25, 3, 1},
        {"a base of no clay carries nothing", 0, 0, 25, 3, 1},
        {"no base", 0, 100, 25, 0, 1},
        {"skirt under the wall", 5, 100, 0.5, 3, 1 + 1},
        {"skirt and base under the wall", 0, 100, 0.5, 3, 2.4 + 1},
    };
    for (const Case& k : cases) {
        CeramicModel m = Cylinder();
        m.BaseLayerCount = k.baseCount;
        m.BaseLayerHeight = 0.8;
        m.BaseLayerOffset = k.baseOffset;
        m.BaseLayersRatio = k.baseRatio;
        PrinterConfig c;
        c.SkirtOffset = k.skirtOffset;
        const auto lines = Lines(Generate(m, c));
        const size_t body = IndexOf(lines, "; Spiral body");
        ASSERT_NE(body, std::string::npos) << k.what;
        EXPECT_NEAR(ValueOf(lines[body + 2], 'Z'), k.start, 1e-9) << k.what;
        // The last ring still ends one layer above its own start.
        EXPECT_NE(IndexOf(lines, "; Layer 10/10 Z=" + GCodeService::FormatHeight(k.start - 1 + 10)), std::string::npos)
            << k.what;
    }
}

TEST(GCode, ProfileAndRadius) {
    CeramicModel m;
    m.Diameter = 0;  // the default diameter 80
    m.ScaleX = 2;
    m.ScaleUniform = 0.5;
    // The factor is 1 without a usable profile, which leaves half the diameter times both scales:
    // 40 x 2 x 0.5 = 40.
    EXPECT_EQ(GCodeService::InterpolateRadiusAtHeight(m, 0.5), 40);  // fewer than two points
    m.RevolutionProfile = {{0.5, 0.2, false, {}}, {1.0, 0.6, false, PointInterpolation::Linear}, {0.75, 1, false, {}}};
    EXPECT_DOUBLE_EQ(GCodeService::InterpolateRadiusAtHeight(m, 0.4), 0.75 * 40);
    EXPECT_DOUBLE_EQ(GCodeService::InterpolateRadiusAtHeight(m, 0.8), 0.875 * 40);
    // Below the first point: the last point's radius (also for skirt and base).
    EXPECT_DOUBLE_EQ(GCodeService::InterpolateRadiusAtHeight(m, 0), 0.75 * 40);
    // The first segment is just 0.0005 of the height and takes its lower point's radius as it is.
    // Blending would give a factor of 1.7 at 0.0004 instead of 0.5.
    m.RevolutionProfile = {{0.5, 0, false, {}}, {2, 0.0005, false, {}}, {1, 1, false, {}}};
    EXPECT_DOUBLE_EQ(GCodeService::InterpolateRadiusAtHeight(m, 0.0004), 0.5 * 40);  // flat segment guard
}

TEST(GCode, CustomCodeAndInvariantNumbers) {
    PrinterConfig c;
    // The head code lacks a last newline and gets one, the end code has it and gets no second; the
    // CR LF inside is passed on untouched.
    c.HeadGCode = "G28\r\nM104 S0";
    c.EndGCode = "M2\n";
    c.LineWidth = 1.25;
    // setlocale returns a pointer whose text a later call may overwrite, so the name is copied
    // before the switch.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    // The German locale may not be installed. The call then changes nothing and the test still
    // checks the text.
    bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const std::string text = Generate(Cylinder(), c);
    // Put back ahead of the checks so that the tests after this one run in the usual locale.
    std::setlocale(LC_ALL, saved.c_str());
    (void)comma;
    EXPECT_NE(text.find("\n\n; Start code of the printer configuration\nG28\r\nM104 S0\n\n"), std::string::npos);
    EXPECT_NE(text.find("\n; End code of the printer configuration\nM2\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\nM2\n");
    EXPECT_NE(text.find("LineWidth: 1.25 mm"), std::string::npos);
    // No decimal commas, no grouping, in any language.
    for (const auto& l : Lines(text))
        if (!l.empty() && l[0] == 'G') { EXPECT_EQ(l.find(','), std::string::npos) << l; }
}

TEST(GCode, RefusesNonsense) {
    struct Case { const char* what; void (*change)(CeramicModel&, PrinterConfig&); const char* inError; ErrorKind kind; };
    // A row spoils one value. NaN and infinity are InvalidData, a finite value past its limit is
    // OutOfRange, and counts that would make far too long a program are TooLarge. At 1 mm a layer,
    // a height of 1e6 mm asks for a million rings.
    const Case cases[] = {
        {"layer height under 0.05", [](CeramicModel&, PrinterConfig& c) { c.LayerHeight = 0.049; }, "layer height", ErrorKind::OutOfRange},
        {"layer height zero", [](CeramicModel&, PrinterConfig& c) { c.LayerHeight = 0; }, "layer height", ErrorKind::OutOfRange},
        {"layer height NaN", [](CeramicModel&, PrinterConfig& c) { c.LayerHeight = std::nan(""); }, "layer height", ErrorKind::InvalidData},
        {"speed zero", [](CeramicModel&, PrinterConfig& c) { c.PrinterSpeed = 0; }, "speed", ErrorKind::OutOfRange},
        {"speed negative", [](CeramicModel&, PrinterConfig& c) { c.PrinterSpeed = -1; }, "speed", ErrorKind::OutOfRange},
        {"infinite diameter", [](CeramicModel& m, PrinterConfig&) { m.Diameter = INFINITY; }, "radius", ErrorKind::InvalidData},
        {"NaN profile", [](CeramicModel& m, PrinterConfig&) { m.RevolutionProfile[1].X = NAN; }, "radius", ErrorKind::InvalidData},
        {"NaN scale", [](CeramicModel& m, PrinterConfig&) { m.ScaleX = NAN; }, "radius", ErrorKind::InvalidData},
        {"NaN height", [](CeramicModel& m, PrinterConfig&) { m.Height = NAN; }, "height", ErrorKind::InvalidData},
        {"NaN centre", [](CeramicModel&, PrinterConfig& c) { c.PrinterCenterX = NAN; }, "centre", ErrorKind::InvalidData},
        {"too many rings", [](CeramicModel& m, PrinterConfig&) { m.Height = 1e6; }, "rings", ErrorKind::TooLarge},
        {"huge base count", [](CeramicModel& m, PrinterConfig&) { m.BaseLayerCount = 2000000000; }, "rings", ErrorKind::TooLarge},
        {"flat base rings", [](CeramicModel& m, PrinterConfig&) { m.BaseLayerHeight = 0; }, "base layer height", ErrorKind::OutOfRange},
        {"negative line width", [](CeramicModel&, PrinterConfig& c) { c.LineWidth = -1.5; }, "line width", ErrorKind::OutOfRange},
        {"negative extrusion ratio", [](CeramicModel&, PrinterConfig& c) { c.ExtrusionRatio = -100; }, "extrusion ratio", ErrorKind::OutOfRange},
        {"negative base ratio", [](CeramicModel& m, PrinterConfig&) { m.BaseLayersRatio = -1; }, "base layer extrusion ratio", ErrorKind::OutOfRange},
    };
    for (const auto& c : cases) {
        CeramicModel m = Cylinder();
        PrinterConfig p;
        c.change(m, p);
        GCodeResult r = GCodeService().GenerateGCode(m, p, FixedTime());
        EXPECT_EQ(r.Kind(), c.kind) << c.what;
        EXPECT_NE(r.Message().find(c.inError), std::string::npos) << c.what << ": " << r.Message();
        // The estimate has no way to return an error, so 0 stands for a refused design.
        EXPECT_EQ(GCodeService().EstimatePrintTime(m, p), 0) << c.what;
    }
}

TEST(GCode, ExtrusionNeverRunsBackwards) {
    // Whatever the design and configuration, E written is never below the E before it.
    struct Case { const char* what; void (*change)(CeramicModel&, PrinterConfig&); };
    // A negative scale or X puts the ring at a negative radius, and a base offset of -80 does the
    // same with 50 - 80 = -30. The length of a step has to be taken as positive, or E would fall.
    const Case cases[] = {
        {"mirrored design", [](CeramicModel& m, PrinterConfig&) { m.ScaleX = -1; }},
        {"mirrored by the uniform scale", [](CeramicModel& m, PrinterConfig&) { m.ScaleUniform = -0.5; }},
        {"mirrored profile", [](CeramicModel& m, PrinterConfig&) { for (auto& p : m.RevolutionProfile) p.X = -p.X; }},
        {"base ring past the axis", [](CeramicModel& m, PrinterConfig&) { m.BaseLayerOffset = -80; }},
        {"skirt on a mirrored design", [](CeramicModel& m, PrinterConfig& c) { m.ScaleX = -1; c.SkirtOffset = 70; }},
        {"no clay at all", [](CeramicModel& m, PrinterConfig& c) { c.LineWidth = 0; c.ExtrusionRatio = 0; m.BaseLayersRatio = 0; }},
        {"negative line width", [](CeramicModel&, PrinterConfig& c) { c.LineWidth = -1.5; }},
        {"negative extrusion ratio", [](CeramicModel&, PrinterConfig& c) { c.ExtrusionRatio = -100; }},
        {"negative base ratio", [](CeramicModel& m, PrinterConfig&) { m.BaseLayersRatio = -50; }},
    };
    for (const auto& c : cases) {
        CeramicModel m = Cylinder();
        m.BaseLayerCount = 2;
        // The wall narrows and widens again, so the step from one ring to the next also covers a
        // change of radius.
        m.RevolutionProfile = {{1, 0, false, {}}, {0.6, 0.5, false, {}}, {1.2, 1, false, {}}};
        PrinterConfig p;
        c.change(m, p);
        GCodeResult r = GCodeService().GenerateGCode(m, p, FixedTime());
        if (!r.Ok()) continue;  // refused: nothing written
        // Counting starts at 0 because the start code resets E, and equal values are fine for
        // steps that lay no clay.
        double e = 0;
        size_t moves = 0;
        for (const auto& l : Lines(*r)) {
            if (l.rfind("G1 ", 0) != 0) continue;
            const double next = ValueOf(l, 'E');
            EXPECT_GE(next, e) << c.what << ": " << l;
            e = next;
            ++moves;
        }
        // Guards against a loop that checked nothing; ten rings of 64 steps give 640 moves in the
        // body alone.
        EXPECT_GT(moves, 100u) << c.what;
        EXPECT_GE(GCodeService().EstimatePrintTime(m, p), 0) << c.what;
    }
    // A mirrored design is as long to print as the design itself.
    CeramicModel mirrored = Cylinder();
    mirrored.ScaleX = -1;
    EXPECT_DOUBLE_EQ(GCodeService().EstimatePrintTime(mirrored, PrinterConfig{}),
                     GCodeService().EstimatePrintTime(Cylinder(), PrinterConfig{}));
}

TEST(GCode, RefusesNumbersTooLargeToWrite) {
    // Numbers whose fixed notation would not fit any buffer: refused with a
    // message, and no partial text.
    struct Case { const char* what; void (*change)(CeramicModel&, PrinterConfig&); const char* inError; };
    // The limit for a written number is 1e12. In the last row 1e11 percent is below it but means a
    // factor of 1e9: a skirt step of 4.59 becomes 4.6e9, the skirt sums to 2.9e11, and E passes
    // the limit while the body is added.
    const Case cases[] = {
        {"diameter 1e100", [](CeramicModel& m, PrinterConfig&) { m.Diameter = 1e100; }, "radius out of range"},
        {"speed 1e70", [](CeramicModel&, PrinterConfig& c) { c.PrinterSpeed = 1e70; }, "speed"},
        {"centre 1e60", [](CeramicModel&, PrinterConfig& c) { c.PrinterCenterY = -1e60; }, "centre Y"},
        {"line width 1e300", [](CeramicModel&, PrinterConfig& c) { c.LineWidth = 1e300; }, "line width"},
        {"skirt 1e200", [](CeramicModel&, PrinterConfig& c) { c.SkirtOffset = 1e200; }, "skirt"},
        {"profile radius 1e80", [](CeramicModel& m, PrinterConfig&) { m.RevolutionProfile[1].X = 1e80; },
         "radius out of range"},
        // Each input is in range, but the extrusion they add up to is not.
        {"extrusion 1e11 %", [](CeramicModel&, PrinterConfig& c) { c.ExtrusionRatio = 1e11; }, "too large"},
    };
    for (const auto& c : cases) {
        CeramicModel m = Cylinder();
        PrinterConfig p;
        c.change(m, p);
        GCodeResult r = GCodeService().GenerateGCode(m, p, FixedTime());
        EXPECT_TRUE(r.Is(ErrorKind::OutOfRange)) << c.what;
        EXPECT_NE(r.Message().find(c.inError), std::string::npos) << c.what << ": " << r.Message();
    }
    // The shared formatters never hand out a failed conversion.
    for (double v : {1e60, -1e100, 1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        // A too large or non-finite value gives the fixed UnwritableNumber text, not a cut-off
        // number that a printer would take for a real one.
        EXPECT_EQ(GCodeService::FormatCoordinate(v), GCodeService::UnwritableNumber) << v;
        EXPECT_EQ(GCodeService::FormatExtrusion(v), GCodeService::UnwritableNumber) << v;
        EXPECT_EQ(GCodeService::FormatShortest(v), GCodeService::UnwritableNumber) << v;
    }
    EXPECT_EQ(GCodeService::FormatCoordinate(-GCodeService::MaxNumber), "-1000000000000.000");
}

TEST(GCode, RingRadiiMatchTheLookupOfEachRing) {
    using P = ProfilePoint;
    auto pt = [](double x, double y) { return P{x, y, false, PointInterpolation::Smooth}; };
    const double nan = std::nan("");
    const std::vector<std::vector<P>> profiles = {
        {},
        {pt(0.7, 0)},
        {pt(1, 0), pt(0.5, 0.5), pt(0.8, 1)},
        {pt(1, 0), pt(0.6, 0.3), pt(0.6, 0.3), pt(0.9, 0.3005), pt(0.4, 1)},  // repeated and near-flat steps
        {pt(1, 0.2), pt(0.5, 0.9)},                                            // heights outside the profile
        {pt(1, 0), pt(0.5, 0.8), pt(0.7, 0.4), pt(0.2, 1), pt(0.9, 0.1)},      // unsorted: first segment wins
        {pt(1, 0), pt(nan, 0.5), pt(0.3, 1)},
        {pt(1, 1), pt(0.5, 0)},                                                // falling only
    };
    for (size_t c = 0; c < profiles.size(); ++c) {
        CeramicModel m = Cylinder();
        m.RevolutionProfile = profiles[c];
        // RingRadii answers for a whole set of rings at once and the lookup for one height at a
        // time, yet both must give exactly the same double, even on unsorted or repeated points.
        for (int64_t layers : {1, 7, 64, 1000}) {
            const auto radii = GCodeService::RingRadii(m, layers);
            ASSERT_EQ(radii.size(), static_cast<size_t>(layers));
            for (int64_t k = 1; k <= layers; ++k) {
                // Rings count from 1, and ring k is judged at height k / layers, so the last is at
                // 1 and none at 0.
                const double want = GCodeService::InterpolateRadiusAtHeight(m, static_cast<double>(k) / layers);
                const double got = radii[static_cast<size_t>(k - 1)];
                // NaN is not equal to itself, so EXPECT_EQ would fail even where both sides agree.
                if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << c << " " << k;
                else EXPECT_EQ(got, want) << c << " " << layers << " " << k;
            }
        }
    }
}

TEST(GCode, ProfileOfAMillionPointsIsWalkedOnce) {
    // A ring-by-ring search of this profile took seconds per program.
    CeramicModel m = Cylinder();
    m.Height = 400;  // 200 rings at 2 mm
    const size_t n = 1'000'000;
    m.RevolutionProfile.resize(n);
    // Heights run evenly from 0 to exactly 1 and the factor swings between 0.9 and 1.1. Searching
    // from the start for each of the 200 rings would visit about 100 million points.
    for (size_t i = 0; i < n; ++i)
        m.RevolutionProfile[i] = {1 + 0.1 * std::sin(i * 0.01), static_cast<double>(i) / (n - 1), false,
                                  PointInterpolation::Smooth};
    PrinterConfig c;
    c.LayerHeight = 2;
    const GCodeResult r = GCodeService().GenerateGCode(m, c, FixedTime());
    ASSERT_TRUE(r.Ok()) << r.Message();
    EXPECT_NE(r->find("; Layer 200/200 Z="), std::string::npos);
    EXPECT_GT(GCodeService().EstimatePrintTime(m, c), 0);
}

TEST(GCode, EdgeCasesThatStillGenerate) {
    // No rings at all: the body has its section line only.
    CeramicModel m = Cylinder();
    m.Height = -5;
    m.BaseLayerCount = -3;  // no base, and the body is not lowered
    PrinterConfig c;
    c.SkirtOffset = -1;
    const auto lines = Lines(Generate(m, c));
    size_t body = IndexOf(lines, "; Spiral body");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(lines[body + 1], "");
    EXPECT_EQ(IndexOf(lines, "; Base layers"), std::string::npos);
    EXPECT_EQ(IndexOf(lines, "; Skirt"), std::string::npos);
    // A negative base count leaves the body on the plate.
    m.Height = 2;
    const auto two = Lines(Generate(m, c));
    EXPECT_EQ(two[IndexOf(two, "; Spiral body") + 1], "; Layer 1/2 Z=1.00");
}

TEST(GCode, PrintTimeEstimate) {
    const CeramicModel m = Cylinder();
    PrinterConfig c;
    // At 1000 mm/min the sum is easy: ten times 314.16 mm takes 3.1416 minutes. The skirt that
    // this configuration has is not counted.
    c.PrinterSpeed = 1000;
    // 10 rings of 2 pi 50 mm each.
    EXPECT_NEAR(GCodeService().EstimatePrintTime(m, c), 10 * TwoPi * 50 / 1000, 1e-12);
    EXPECT_EQ(GCodeService::FormatFeed(59.6), "60");
    // Rounding gives minus zero, and the sign is dropped.
    EXPECT_EQ(GCodeService::FormatCoordinate(-0.0001), "0.000");
    EXPECT_EQ(GCodeService::FormatExtrusion(1.0 / 3), "0.33333");
}
