/*
 * Checks how a design's stability score is built up and put into words. A score starts at 1,
 * checks take fixed amounts off it and add warnings for what they find, and a summary turns the
 * score and the warnings of one printer family into a sentence. Some tests call a single check
 * with a hand-made shape, so a wrong deduction shows where it arises; others run the whole
 * analysis or look at how a finding's texts are joined.
 */
#include "printing/AnalysisService.h"
#include "printing/FindingTexts.h"

#include <gtest/gtest.h>

using namespace Kelmora;
using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

// A straight-walled cylinder: no overhang, no printability findings for clay.
CeramicModel Cylinder(double height, double diameter) {
    CeramicModel m;
    m.Height = height;
    m.Diameter = diameter;
    m.WallThickness = 5;
    m.BottomThickness = 5;
    m.RevolutionProfile = {ProfilePoint{1, 0}, ProfilePoint{1, 1}};
    return m;
}

// Works out the printed size that AnalyzeForFamily expects, scaling included. The 1.0 is the
// widest X of the Cylinder profile, so for a profile that bulges further the diameter would come
// out too small. The caller may leave out the list of warnings.
double FamilyScore(const CeramicModel& m, PrinterFamily f, std::vector<AnalysisWarning>* out = nullptr) {
    AnalysisService a;
    std::vector<AnalysisWarning> w;
    double heightMm = m.Height * m.ScaleY * m.ScaleUniform;
    double diameterMm = 2 * 1.0 * m.Diameter * 0.5 * m.ScaleX * m.ScaleUniform;
    double s = a.AnalyzeForFamily(m, f, heightMm, diameterMm, w);
    if (out) *out = w;
    return s;
}

}  // namespace

TEST(Analysis, HeightOverDiameterBands) {
    struct Case { double ratio; double score; int warnings; };
    // The limits belong to the milder band: ratio 3 costs nothing, above 3 up to 4 costs 0.1, and
    // 4.5 costs 0.3 and turns the warning critical. The height is 100 times the ratio, so 4.5 is a
    // pot of 450 mm on 100 mm.
    const Case cases[] = {{3, 1, 0}, {3.2, 0.9, 1}, {4, 0.9, 1}, {4.5, 0.7, 1}};
    for (const auto& c : cases) {
        std::vector<AnalysisWarning> w;
        EXPECT_NEAR(FamilyScore(Cylinder(100 * c.ratio, 100), PrinterFamily::Clay, &w), c.score, 1e-12) << c.ratio;
        ASSERT_EQ(static_cast<int>(w.size()), c.warnings) << c.ratio;
        if (!w.empty()) {
            EXPECT_EQ(w[0].Severity, c.ratio > 4 ? WarningSeverity::Critical : WarningSeverity::Warning);
        }
    }
}

TEST(Analysis, OverhangAngles) {
    struct Case { double deg; double score; WarningSeverity severity; };
    // From 50 to 61 degrees the deduction stays 0.15 and just the severity rises. The Info of the
    // first row is not compared, as a full score skips the severity check.
    const Case cases[] = {{44.9, 1, WarningSeverity::Info}, {50, 0.85, WarningSeverity::Warning},
                          {59.9, 0.85, WarningSeverity::Warning}, {61, 0.85, WarningSeverity::Critical}};
    for (const auto& c : cases) {
        // One segment leaning c.deg from the vertical over a 100 mm height (diameter 100 mm).
        CeramicModel m = Cylinder(100, 100);
        double dx = std::tan(c.deg * Pi / 180) * 100 / 100;  // as a fraction of the diameter
        m.RevolutionProfile = {ProfilePoint{0.5, 0}, ProfilePoint{0.5 + dx, 1}};
        AnalysisService a;
        std::vector<AnalysisWarning> w;
        double s = 1;
        a.AnalyzeProfileOverhangsForFamily(m, 100, 100, PrinterFamily::Clay, PrintabilityProfile::For(PrinterFamily::Clay),
                                           w, s);
        EXPECT_NEAR(s, c.score, 1e-12) << c.deg;
        if (c.score < 1) {
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].Severity, c.severity) << c.deg;
            EXPECT_DOUBLE_EQ(w[0].HeightPosition, 0.5);
        }
    }
    // A flat step (height span under 0.001 mm) is ignored.
    CeramicModel flat = Cylinder(100, 100);
    // The step is 0.000001 of 100 mm, or 0.0001 mm, while X doubles. Its angle would be close to
    // 90 degrees and cost points if such a step were measured.
    flat.RevolutionProfile = {ProfilePoint{0.5, 0.5}, ProfilePoint{1, 0.500001}};
    AnalysisService a;
    std::vector<AnalysisWarning> w;
    double s = 1;
    a.AnalyzeProfileOverhangsForFamily(flat, 100, 100, PrinterFamily::Clay, PrintabilityProfile::For(PrinterFamily::Clay), w, s);
    EXPECT_EQ(s, 1);
}

TEST(Analysis, PrinterIndependentChecks) {
    struct Case { int baseCount; double ratio; double sx, sy, sz; double score; size_t warnings; };
    // The last row adds up: no base layer costs 0.05, a ratio of 400 another 0.05 and the uneven
    // scale 0.1, which leaves 0.8 with three warnings. A ratio of 301 is already too much, and an
    // X scale of 0 costs as much as a fourfold stretch.
    const Case cases[] = {{1, 100, 1, 1, 1, 1, 0},       {0, 100, 1, 1, 1, 0.95, 1},
                          {1, 301, 1, 1, 1, 0.95, 1},    {1, 100, 1, 1, 4, 0.9, 1},
                          {1, 100, 0, 1, 1, 0.9, 1},     {0, 400, 1, 1, 3.5, 0.8, 3}};
    AnalysisService a;
    for (const auto& c : cases) {
        CeramicModel m;
        m.BaseLayerCount = c.baseCount;
        m.BaseLayersRatio = c.ratio;
        m.ScaleX = c.sx;
        m.ScaleY = c.sy;
        m.ScaleZ = c.sz;
        std::vector<AnalysisWarning> w;
        double s = 1;
        a.AddFamilyAgnosticChecks(m, w, s);
        EXPECT_NEAR(s, c.score, 1e-12);
        EXPECT_EQ(w.size(), c.warnings);
        for (const auto& x : w) EXPECT_EQ(x.TargetFamily, PrinterFamily::Generic);
    }
}

TEST(Analysis, SummaryBands) {
    AnalysisService a;
    auto warn = [](WarningSeverity s, PrinterFamily f) {
        AnalysisWarning w;
        w.Severity = s;
        w.TargetFamily = f;
        return w;
    };
    // One warning for clay, one for another family and a critical one tagged Generic. The count
    // takes in clay alone, so the summaries say 1 warning and 0 serious issues even though the
    // list holds a critical entry.
    std::vector<AnalysisWarning> one = {warn(WarningSeverity::Warning, PrinterFamily::Clay),
                                        warn(WarningSeverity::Warning, PrinterFamily::SmallNozzle),
                                        warn(WarningSeverity::Critical, PrinterFamily::Generic)};
    EXPECT_EQ(a.GenerateSummary(0.8, one, PrinterFamily::Clay), "Stable: this design should print well in clay.");
    EXPECT_EQ(a.GenerateSummary(0.7, one, PrinterFamily::Clay), "Mostly stable in clay: 1 warning worth a look.");
    EXPECT_EQ(a.GenerateSummary(0.7, {}, PrinterFamily::Clay), "Mostly stable in clay: 0 warnings worth a look.");
    EXPECT_EQ(a.GenerateSummary(0.4, one, PrinterFamily::Clay), "Risky in clay: 0 serious issues to fix first.");
    // NaN fails each comparison with a band limit and so lands in the worst band.
    EXPECT_EQ(a.GenerateSummary(std::nan(""), {warn(WarningSeverity::Critical, PrinterFamily::Fine)}, PrinterFamily::Fine),
              "Likely to collapse in resin with 1 serious issue to fix first.");
    EXPECT_EQ(std::string(AnalysisService::PrinterNoun(PrinterFamily::Fine)),
              PrintabilityProfile::For(PrinterFamily::Fine).MaterialNoun);
}

TEST(Analysis, WholeAnalysis) {
    AnalysisService a;
    CeramicModel good = Cylinder(150, 100);  // ratio 1.5, thick walls
    good.BuildPlate.PresetKey = "no such plate";  // judged as a clay printer
    auto r = a.Analyze(good);
    EXPECT_EQ(r.StabilityScore, 1);
    EXPECT_FALSE(r.WillCollapse);
    EXPECT_EQ(r.Summary, "Stable: this design should print well in clay.");

    // Many faults at once take off more than 1, and the score has to stop at exactly 0 instead of
    // going negative.
    CeramicModel bad = Cylinder(2000, 50);
    bad.WallThickness = 0.5;
    bad.BottomThickness = 0.5;
    bad.ScaleZ = 10;
    bad.BaseLayerCount = 0;
    bad.BaseLayersRatio = 400;
    bad.RevolutionProfile = {ProfilePoint{0.2, 0}, ProfilePoint{1, 0.01}, ProfilePoint{0.2, 0.02}, ProfilePoint{1, 0.03}};
    r = a.Analyze(bad);
    EXPECT_EQ(r.StabilityScore, 0);
    EXPECT_TRUE(r.WillCollapse);
    // The result lists findings for three families, not just for the one that the build plate
    // points to. The test for values under 3 keeps the index inside the array.
    bool sawEveryFamily[3] = {false, false, false};
    for (const auto& w : r.Warnings)
        if (static_cast<int>(w.TargetFamily) < 3) sawEveryFamily[static_cast<int>(w.TargetFamily)] = true;
    EXPECT_TRUE(sawEveryFamily[0] && sawEveryFamily[1] && sawEveryFamily[2]);

    // Diameter 0 uses 80 mm; a zero scale skips the slenderness check.
    CeramicModel zero = Cylinder(100, 0);
    zero.ScaleX = 0;
    r = a.Analyze(zero);
    for (const auto& w : r.Warnings) EXPECT_EQ(w.Message.find("times as tall"), std::string::npos);
}

TEST(Analysis, IssuesBecomeWarningsWithSeparators) {
    AnalysisService a;
    CeramicModel m = Cylinder(100, 100);
    m.WallThickness = 2.5;
    std::vector<AnalysisWarning> w;
    double s = a.AnalyzeForFamily(m, PrinterFamily::Clay, 100, 100, w);
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0].Message.rfind("Wall too thin: A wall of 2.50 mm", 0), 0u);
    // The message ends its sentence, so the suggestion follows as one of its own.
    EXPECT_NE(w[0].Message.find("mm). Thicken the wall"), std::string::npos) << w[0].Message;
    EXPECT_EQ(w[0].Message.find(".;"), std::string::npos) << w[0].Message;
    EXPECT_NEAR(s, 1 - 0.2 - 0.02, 1e-12);
}

TEST(Analysis, SuggestionFollowsTheMessageWithoutDoubledPunctuation) {
    struct Row {
        std::string message, joined;
    };
    // A sentence mark at the end of the message is followed by a blank, a plain ending by a
    // semicolon. The ellipsis takes several bytes in UTF-8, so looking at the last char alone
    // would miss it.
    for (const Row& r : std::vector<Row>{{"Thin wall.", "Wall too thin: Thin wall. Grow it."},
                                         {"Thin wall!", "Wall too thin: Thin wall! Grow it."},
                                         {"Thin wall?", "Wall too thin: Thin wall? Grow it."},
                                         {"Thin wall\u2026", "Wall too thin: Thin wall\u2026 Grow it."},
                                         {"Thin wall", "Wall too thin: Thin wall; Grow it."}}) {
        AnalysisService a;
        a.SetTexts([&r](std::string_view key) -> std::string {
            if (key == FindingTextKeys::WallThinMessage.Key) return r.message;
            if (key == FindingTextKeys::WallThinSuggestClay.Key) return "Grow it.";
            return {};
        });
        CeramicModel m = Cylinder(100, 100);
        m.WallThickness = 2.5;
        std::vector<AnalysisWarning> w;
        a.AnalyzeForFamily(m, PrinterFamily::Clay, 100, 100, w);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0].Message, r.joined);
    }
}
