/*
 * Checks the printability rules, which compare a model's walls, floor, texture, surface effect and
 * loft layers with the limits of a printer family. Plain builds a model whose wall and floor are
 * the main variables; a test adds one feature, runs Check and compares the titles. Issues come
 * back in rule order, so the expected lists fix both which rules fire and their sequence. The
 * family is passed in or, if left out, taken from the model's build plate.
 */
#include "printing/Printability.h"

#include <gtest/gtest.h>

using namespace Kelmora;
using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

// The default floor of 4 mm just meets the clay minimum, so tests that vary only the wall get no
// floor issue.
CeramicModel Plain(double wall, double bottom = 4) {
    CeramicModel m;
    m.WallThickness = wall;
    m.BottomThickness = bottom;
    // The wall and floor rules apply to closed solids only; without this flag even a 0.1 mm wall
    // raises nothing.
    m.ClosedSolid = true;
    m.OpenTop = true;
    return m;
}

// Keeps the order of the issues, so comparing the result also checks the rule order.
std::vector<std::string> Titles(const std::vector<PrintabilityIssue>& issues) {
    std::vector<std::string> t;
    for (const auto& i : issues) t.push_back(i.Title);
    return t;
}

// The primitives are left at their defaults, since the loft rule under test compares only how many
// each layer has.
DrawnCrossSection Layer(double h, int primitives) {
    DrawnCrossSection l;
    l.HeightRatio = h;
    l.Primitives.resize(static_cast<size_t>(primitives));
    return l;
}

}  // namespace

TEST(PrintabilityProfile, BuiltInProfiles) {
    // Compares addresses, not contents: Generic has no profile of its own and shares the clay
    // object. The next line expects the same for a value outside the enumeration.
    EXPECT_EQ(&PrintabilityProfile::For(PrinterFamily::Generic), &PrintabilityProfile::For(PrinterFamily::Clay));
    EXPECT_EQ(&PrintabilityProfile::For(static_cast<PrinterFamily>(42)), &PrintabilityProfile::For(PrinterFamily::Clay));
    const auto& clay = PrintabilityProfile::For(PrinterFamily::Clay);
    EXPECT_EQ(clay.NozzleMm, 2);
    EXPECT_EQ(clay.MinWallMm, 3);
    EXPECT_EQ(clay.MinFloorMm, 4);
    EXPECT_EQ(clay.MaxOverhangDeg, 45);
    EXPECT_EQ(clay.MaxHeightDiameterRatio, 4);
    EXPECT_EQ(PrintabilityProfile::For(PrinterFamily::SmallNozzle).MaxOverhangDeg, 55);
    EXPECT_EQ(PrintabilityProfile::For(PrinterFamily::Fine).NozzleMm, 0.05);
    PrintabilityProfile copy = clay;
    EXPECT_EQ(copy, clay);
    // Flipping a single flag must make the copies unequal, which shows that the comparison
    // includes this field.
    copy.BridgingViable = !copy.BridgingViable;
    EXPECT_NE(copy, clay);
    PrintabilityIssue fresh;
    EXPECT_EQ(fresh.Severity, WarningSeverity::Warning);
    EXPECT_EQ(fresh.TargetFamily, PrinterFamily::Generic);
    EXPECT_FALSE(fresh.Suggestion.has_value());
}

// Rule thresholds per family: which titles fire, in rule order.
TEST(PrintabilityCheck, RulesAndThresholds) {
    struct Case {
        const char* name;
        PrinterFamily family;
        double wall, bottom;
        std::vector<std::string> titles;
    };
    // Limits are exclusive: a clay wall of exactly 3 mm is no longer too thin but still narrow,
    // and at 4 mm both issues are gone. Zero, negative and NaN walls count as not set and raise no
    // wall issue.
    const Case cases[] = {
        {"clay 2.5 mm: thin and narrow", PrinterFamily::Clay, 2.5, 4, {"Wall too thin", "Narrow wall"}},
        {"clay exactly 3 mm: narrow only", PrinterFamily::Clay, 3, 4, {"Narrow wall"}},
        {"clay 4 mm: fine", PrinterFamily::Clay, 4, 4, {}},
        {"clay defaults", PrinterFamily::Clay, 2.5, 3, {"Wall too thin", "Floor too thin", "Narrow wall"}},
        {"small nozzle defaults", PrinterFamily::SmallNozzle, 2.5, 3, {}},
        {"small nozzle 0.3 mm", PrinterFamily::SmallNozzle, 0.3, 3, {"Wall too thin"}},
        {"small nozzle 0.5 mm", PrinterFamily::SmallNozzle, 0.5, 0.5, {"Floor too thin", "Narrow wall"}},
        {"fine 0.07 mm", PrinterFamily::Fine, 0.07, 1, {"Wall too thin", "Narrow wall"}},
        {"generic uses clay limits", PrinterFamily::Generic, 2.5, 4, {"Wall too thin", "Narrow wall"}},
        {"zero wall raises nothing", PrinterFamily::Clay, 0, 4, {}},
        {"negative wall raises nothing", PrinterFamily::Clay, -1, 4, {}},
        {"NaN wall raises nothing", PrinterFamily::Clay, std::nan(""), 4, {}},
    };
    PrintabilityCheck check;
    for (const auto& c : cases) {
        CeramicModel m = Plain(c.wall, c.bottom);
        auto issues = check.Check(&m, c.family);
        EXPECT_EQ(Titles(issues), c.titles) << c.name;
        // The issue carries the family that was asked for, so Generic stays Generic although clay
        // limits were applied.
        for (const auto& i : issues) EXPECT_EQ(i.TargetFamily, c.family) << c.name;
    }
}

TEST(PrintabilityCheck, TextureEffectAndCutThrough) {
    PrintabilityCheck check;
    CeramicModel m = Plain(4);
    m.OpenTop = false;
    m.Texture = TextureSettings{};
    m.Texture->Dimension = TextureDimension::OneDimensional;
    m.Texture->Type1D = Texture1DType::FineSine;
    m.Texture->TextureAmplitude = 2.5;  // room = 4 - max(3, 3.2) = 0.8 < nozzle 2
    // The same amplitude is accepted when the texture displaces to one side only, as the second
    // check shows.
    m.Texture->SymmetricDisplacement = true;
    EXPECT_EQ(Titles(check.Check(&m, PrinterFamily::Clay)), std::vector<std::string>{"Texture too deep"});
    m.Texture->SymmetricDisplacement = false;
    EXPECT_TRUE(check.Check(&m, PrinterFamily::Clay).empty());
    // Removed so that the checks below see the surface effect alone.
    m.Texture.reset();

    m.SurfaceEffect = SurfaceEffectSettings{};
    m.SurfaceEffect->Type = SurfaceEffectType::Voronoi;
    m.SurfaceEffect->Depth = 3.2;  // exactly 0.8 x wall
    m.SurfaceEffect->CutThrough = true;
    m.WallThickness = 4;
    EXPECT_TRUE(check.Check(&m, PrinterFamily::Clay).empty());
    // Just over the limit of 0.8 * 4 = 3.2 mm, which itself still passes.
    m.SurfaceEffect->Depth = 3.3;
    EXPECT_EQ(Titles(check.Check(&m, PrinterFamily::Clay)), std::vector<std::string>{"Effect too deep"});
    m.WallThickness = 2.6;  // below 2.7 for clay: rule 4 as well as 1 and 3
    // Below 0.8 * 2.6 = 2.08 mm, so the depth rule stays silent and only the wall rules can fire.
    m.SurfaceEffect->Depth = 1;
    EXPECT_EQ(Titles(check.Check(&m, PrinterFamily::Clay)),
              (std::vector<std::string>{"Wall too thin", "Openings in a thin wall"}));
}

TEST(PrintabilityCheck, OpenDesignsOnlyCheckLoftLayers) {
    PrintabilityCheck check;
    // Wall and floor are far below the clay limits, so an empty result shows that those rules are
    // skipped for open designs.
    CeramicModel m = Plain(0.1, 0.1);
    m.ClosedSolid = false;
    EXPECT_TRUE(check.Check(&m, PrinterFamily::Clay).empty());
    m.Mode = ModelingMode::Loft;
    m.LoftingMode = LoftingMode::Primitives;
    // Given out of order and with an empty layer on purpose. Sorted by height and without the
    // empty one, the counts run 2, 3, 2 at 20%, 50% and 80%. Each change gives one issue, placed
    // midway: (20 + 50) / 2 = 35% and (50 + 80) / 2 = 65%.
    m.DrawnLayers = {Layer(0.5, 3), Layer(0.2, 2), Layer(0.6, 0), Layer(0.8, 2)};
    auto issues = check.Check(&m, PrinterFamily::Clay);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].Message,
              "The layer at 20% has 2 primitives and the layer at 50% has 3; the shapes split or merge around 35% of "
              "the height.");
    EXPECT_NE(issues[1].Message.find("50% has 3"), std::string::npos);
    EXPECT_NE(issues[1].Message.find("80% has 2"), std::string::npos);
    EXPECT_NE(issues[1].Message.find("65%"), std::string::npos);
    EXPECT_EQ(issues[0].Severity, WarningSeverity::Info);
}

TEST(PrintabilityCheck, FamilyFromPlateAndFieldLookup) {
    PrintabilityCheck check;
    // A missing model is valid input and gives no issues, here and in the field lookup.
    EXPECT_TRUE(check.Check(nullptr).empty());
    EXPECT_FALSE(check.FirstIssueForField(nullptr, PrintabilityFields::Wall).has_value());
    CeramicModel m = Plain(2.5);
    m.BuildPlate.PresetKey = "no such plate";  // unknown plates are clay printers
    // No family is passed, so the plate decides it. A 2.5 mm wall also counts as narrow for clay,
    // but the lookup returns the first issue in rule order.
    auto first = check.FirstIssueForField(&m, PrintabilityFields::Wall);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Title, "Wall too thin");
    EXPECT_FALSE(check.FirstIssueForField(&m, PrintabilityFields::Bottom).has_value());
}

TEST(PrintabilityCheck, MessagesFollowTheInterfaceLanguage) {
    PrintabilityCheck check(NumberCulture::ForLanguage("de"));
    CeramicModel m = Plain(2.5);
    auto issues = check.Check(&m, PrinterFamily::Clay);
    ASSERT_FALSE(issues.empty());
    // Only the number format follows the culture, here with a decimal comma; the sentence itself
    // stays the same.
    EXPECT_EQ(issues[0].Message, "A wall of 2,50 mm is thinner than clay prints reliably (at least 3 mm).");
    // The culture can be changed on an existing checker and takes effect at the next Check.
    check.SetCulture(NumberCulture::Invariant());
    EXPECT_EQ(check.Check(&m, PrinterFamily::Clay)[0].Message,
              "A wall of 2.50 mm is thinner than clay prints reliably (at least 3 mm).");
}
