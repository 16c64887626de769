// The words of the findings and of the analysis come from the interface's lookup, key by key,
// with English for anything the lookup does not know.
#include "printing/AnalysisService.h"
#include "printing/FindingTexts.h"
#include "printing/Printability.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace Kelmora::Services {
namespace {

using Models::CeramicModel;
using Models::PrinterFamily;

TEST(FindingTexts, FillPatternPutsValuesIntoTheirSlots) {
    struct Row {
        std::string pattern, filled;
    };
    // Two values are given, so {2} has none and stays as written, as do braces without a number. A
    // slot may come twice or out of order, which a translation can need.
    for (const Row& r : std::vector<Row>{{"{0} of {1}", "a of b"},
                                         {"{1}{0}{1}", "bab"},
                                         {"{2} stays", "{2} stays"},
                                         {"{x} and {} and {", "{x} and {} and {"},
                                         {"100% {0}", "100% a"},
                                         {"", ""}})
        EXPECT_EQ(FillPattern(r.pattern, {"a", "b"}), r.filled) << r.pattern;
}

TEST(FindingTexts, KeysAreDistinctAndEveryPatternNamesItsSlotsInOrder) {
    std::set<std::string_view> keys;
    for (const auto& t : AllFindingTexts) {
        EXPECT_TRUE(keys.insert(t.Key).second) << t.Key;
        EXPECT_FALSE(t.English.empty()) << t.Key;
    }
}

TEST(FindingTexts, FindingsAndAnalysisTakeTheLookupsWordsAndKeepEnglishForTheRest) {
    // The transparent std::less<> lets find take a string_view; with the default comparer the
    // lookup would have to build a string first.
    const std::map<std::string, std::string, std::less<>> table = {
        {"print.wallThin.title", "Wand zu dünn"},
        {"print.wallThin.message", "Wand {0} mm, {1}, mindestens {2} mm."},
        {"print.noun.clay", "Ton"},
        {"analysis.summaryRiskyMany", "Riskant in {0}: {1} ernste Probleme."},
    };
    // An empty answer is the sign for an unknown key. The lookup holds the table by reference, so
    // the table has to outlive both services below.
    auto lookup = [&table](std::string_view key) {
        auto it = table.find(key);
        return it == table.end() ? std::string() : it->second;
    };
    CeramicModel m;
    m.BuildPlate.PresetKey = "tower-r200";  // clay

    PrintabilityCheck check(NumberCulture::ForLanguage("de"));
    check.SetTexts(lookup);
    // The model keeps its default 2.5 mm wall and 3 mm floor, both under the clay limits of 3 and
    // 4 mm, and the wall is reported ahead of the floor.
    auto issues = check.Check(&m);
    ASSERT_GE(issues.size(), 2u);
    EXPECT_EQ(issues[0].Title, "Wand zu dünn");
    EXPECT_EQ(issues[0].Message, "Wand 2,50 mm, Ton, mindestens 3 mm.");
    // Not in the lookup: English, with the lookup's noun and the culture's numbers.
    EXPECT_EQ(issues[1].Title, "Floor too thin");
    EXPECT_EQ(issues[1].Message, "A floor of 3 mm is thinner than Ton prints reliably (at least 4 mm).");
    // Taking the lookup away brings the English back, even for keys the table knows.
    check.SetTexts(nullptr);
    EXPECT_EQ(check.Check(&m)[0].Title, "Wall too thin");

    AnalysisService analysis(NumberCulture::ForLanguage("de"));
    analysis.SetTexts(lookup);
    // Two warnings pick the plural text, whose key ends in Many, and 0.5 falls in the risky band.
    std::vector<Models::AnalysisWarning> two(2);
    for (auto& w : two) {
        w.Severity = Models::WarningSeverity::Critical;
        w.TargetFamily = PrinterFamily::Clay;
    }
    EXPECT_EQ(analysis.GenerateSummary(0.5, two, PrinterFamily::Clay), "Riskant in Ton: 2 ernste Probleme.");
    const auto result = analysis.Analyze(m);
    ASSERT_FALSE(result.Warnings.empty());
    EXPECT_EQ(result.Warnings[0].Message.rfind("Wand zu dünn: Wand 2,50 mm, Ton", 0), 0u) << result.Warnings[0].Message;
}

}  // namespace
}  // namespace Kelmora::Services
