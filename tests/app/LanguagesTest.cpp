/*
 * Checks the text tables of the four languages and how the localization service chooses, stores
 * and announces a culture. Each table is held against the English one by key and placeholder.
 * Several services share one preference store where a test plays successive program starts. The
 * last tests run the printing analysis in each language and show that a comma culture leaves the
 * process locale, the project file and the G-code alone.
 */
#include "app/localization/LocalizationService.h"
#include "app/settings/Preferences.h"
#include "app/strings/StringTable.h"
#include "files/ProjectFile.h"
#include "meshing/ModelingService.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "printing/Printability.h"
#include "printing/PrinterConfigService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <map>
#include <set>

namespace Kelmora::Testing {
namespace {

using Services::LocalizationService;
using Services::MemoryPreferences;
using Services::StringTable;

// Collects placeholders of one digit, {0} to {9}. A multiset ignores order but keeps counts, so
// "{1} of {0}" equals "{0} of {1}", while a text that uses {0} twice differs from one that uses it
// once.
std::multiset<std::string> Slots(std::string_view text) {
    std::multiset<std::string> out;
    // Adding 2 to i, rather than subtracting it from the unsigned size, keeps texts shorter than
    // three characters from wrapping round.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && std::isdigit(static_cast<unsigned char>(text[i + 1])) && text[i + 2] == '}')
            out.insert(std::string(text.substr(i, 3)));
    return out;
}

TEST(StringTables, EveryLanguageHasEveryTextAndNothingUnfinished) {
    const std::pair<const char*, StringTable> tables[] = {{"de", Services::GermanStrings()},
                                                          {"fr", Services::FrenchStrings()},
                                                          {"es", Services::SpanishStrings()}};
    std::map<std::string_view, std::string_view> english;
    for (const auto& e : Services::EnglishStrings()) EXPECT_TRUE(english.emplace(e.Key, e.Text).second) << "twice: " << e.Key;
    const char* markers[] = {"TODO", "FIXME", "XXX", "TBD", "[MT]", "machine transl", "translate me", "untranslated", "lorem"};
    auto clean = [&](std::string_view lang, std::string_view key, std::string_view text) {
        EXPECT_FALSE(text.empty()) << lang << " " << key;
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* m : markers) {
            std::string lm(m);
            std::transform(lm.begin(), lm.end(), lm.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_EQ(lower.find(lm), std::string::npos) << lang << " " << key << " carries " << m;
        }
    };
    for (const auto& [key, text] : english) clean("en", key, text);
    for (const auto& [lang, table] : tables) {
        std::map<std::string_view, std::string_view> own;
        for (const auto& e : table) {
            EXPECT_TRUE(own.emplace(e.Key, e.Text).second) << lang << " twice: " << e.Key;
            // Together with the loop over the English keys below, this makes the two key sets
            // equal.
            EXPECT_TRUE(english.count(e.Key)) << lang << " has a key English lacks: " << e.Key;
            clean(lang, e.Key, e.Text);
        }
        for (const auto& [key, text] : english) {
            auto it = own.find(key);
            if (it == own.end()) {
                // ADD_FAILURE lets the loop go on, so one run lists all the missing keys; the
                // continue keeps the end iterator from being dereferenced.
                ADD_FAILURE() << lang << " lacks " << key;
                continue;
            }
            EXPECT_EQ(Slots(it->second), Slots(text)) << lang << " " << key;
        }
    }
}

TEST(Languages, StartsInThePlatformCultureUntilOneIsChosen) {
    auto prefs = std::make_shared<MemoryPreferences>();
    LocalizationService loc(prefs, "de-AT");
    EXPECT_EQ(loc.CurrentCulture(), "de-AT");
    // There is no table for de-AT itself; the language part "de" is enough to find the German
    // texts.
    EXPECT_EQ(loc.Text("help.title"), "Hilfe");
    // The first service only started in de-AT and stored nothing, so this one on the same store
    // takes its own platform culture.
    LocalizationService other(prefs, "ja-JP");
    EXPECT_EQ(other.Text("help.title"), "Help");  // no table: English
    // An unknown key comes back as its own text; the lookup in the analysis test relies on this.
    EXPECT_EQ(other.Text("no.such.key"), "no.such.key");
}

TEST(Languages, SetCultureAppliesStoresAndAnnounces) {
    auto prefs = std::make_shared<MemoryPreferences>();
    LocalizationService loc(prefs, "en-US");
    // Never reset, so each expected number includes the announcements of the earlier steps.
    int announced = 0;
    loc.CultureChanged.Connect([&] { ++announced; });
    loc.SetCulture("fr");
    EXPECT_EQ(loc.CurrentCulture(), "fr");
    EXPECT_EQ(prefs->GetString(LocalizationService::LanguageKey, ""), "fr");
    // The culture carries number formats as well as texts.
    EXPECT_EQ(loc.Culture().DecimalSeparator, ',');
    EXPECT_EQ(announced, 1);
    loc.SetCulture("fr");  // the current one again: applied, stored and announced again
    EXPECT_EQ(announced, 2);
    loc.SetCulture("   ");  // blank: nothing at all
    EXPECT_EQ(announced, 2);
    loc.SetCulture("not a culture!");  // unknown: announced, neither applied nor stored
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(loc.CurrentCulture(), "fr");
    EXPECT_EQ(prefs->GetString(LocalizationService::LanguageKey, ""), "fr");
    // The next start re-applies the stored choice; an unknown stored code is ignored and kept.
    EXPECT_EQ(LocalizationService(prefs, "en-US").CurrentCulture(), "fr");
    prefs->SetString(LocalizationService::LanguageKey, "??");
    EXPECT_EQ(LocalizationService(prefs, "en-US").CurrentCulture(), "en-US");
    EXPECT_EQ(prefs->GetString(LocalizationService::LanguageKey, ""), "??");
    // A failing preference store: the language is applied for this run anyway.
    prefs->FailWrites(true);
    loc.SetCulture("es");
    EXPECT_EQ(loc.CurrentCulture(), "es");
}

TEST(Languages, MenuMarksTheEntryWhoseCodeStartsTheCulture) {
    // The code must be a prefix of the culture, whatever the case. The pair "es" and "e" covers a
    // culture shorter than the code.
    struct Case {
        const char* code;
        const char* culture;
        bool current;
    } cases[] = {{"de", "de", true},  {"de", "de-CH", true}, {"de", "DE-ch", true},
                 {"fr", "de-CH", false}, {"en", "en-GB", true}, {"es", "e", false}};
    for (const Case& c : cases) EXPECT_EQ(LocalizationService::IsCurrentEntry(c.code, c.culture), c.current) << c.code << " " << c.culture;
    LocalizationService loc(std::make_shared<MemoryPreferences>(), "ja-JP");
    int marked = 0;
    // Adds 1 for each marked entry. A Japanese culture marks none, although its texts fall back to
    // English.
    for (const auto& l : loc.Available()) marked += LocalizationService::IsCurrentEntry(l.Code, loc.CurrentCulture());
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(loc.Available().size(), 4u);
}

TEST(Languages, AnalysisFindingsJoinMessageAndSuggestionWithoutDoubledPunctuation) {
    for (const char* lang : {"en", "de", "fr", "es"}) {
        LocalizationService loc(std::make_shared<MemoryPreferences>(), "en-US");
        loc.SetCulture(lang);
        // Text returns the key itself when it has no entry; the lookup turns that into an empty
        // text, so a raw key never passes for a translation.
        auto lookup = [&loc](std::string_view key) {
            const std::string_view text = loc.Text(key);
            return text == key ? std::string() : std::string(text);
        };
        Models::CeramicModel model = Services::ModelingService().CreateNewModel("Vase");
        model.BuildPlate.PresetKey = "tower-r200";  // clay
        // With the clay plate, a wall of 1.0 and a bottom of 0.5 must yield at least the two
        // suggestions demanded below.
        model.WallThickness = 1.0;
        model.BottomThickness = 0.5;
        Services::AnalysisService analysis(loc.Culture());
        // The analysis and the check need the same lookup and culture, or the sentences compared
        // below could not match.
        analysis.SetTexts(lookup);
        Services::PrintabilityCheck check(loc.Culture());
        check.SetTexts(lookup);
        const auto result = analysis.Analyze(model);
        // The last two variants have a narrow and a plain no-break space before the semicolon, as
        // French typography sets it.
        for (const auto& w : result.Warnings)
            for (std::string_view doubled : {".;", ". ;", ".\u202F;", ".\u00A0;"})
                EXPECT_EQ(w.Message.find(doubled), std::string::npos) << lang << ": " << w.Message;
        // Each finding with a suggestion reads: title, message, then the suggestion as a sentence.
        int suggested = 0;
        for (const auto& issue : check.Check(&model, Models::PrinterFamily::Clay)) {
            if (!issue.Suggestion || issue.Suggestion->empty()) continue;
            ++suggested;
            // Rebuilds the joined sentence from the check's own finding, so title, message and
            // suggestion must appear in the warning unchanged and in this order.
            const std::string expected = issue.Title + ": " + issue.Message + " " + *issue.Suggestion;
            EXPECT_TRUE(std::any_of(result.Warnings.begin(), result.Warnings.end(),
                                    [&](const auto& w) { return w.Message == expected; }))
                << lang << ": " << expected;
        }
        // Without a minimum, a model with no suggestions would pass the loop unchecked.
        EXPECT_GE(suggested, 2) << lang;
    }
}

TEST(Languages, ACommaLanguageLeavesFilesInvariant) {
    // A null argument only asks for the current locale. The answer is copied into a string because
    // a later setlocale call may overwrite it.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    const std::string cppBefore = std::locale().name();
    LocalizationService loc(std::make_shared<MemoryPreferences>(), "en-US");
    loc.SetCulture("de");
    EXPECT_EQ(loc.Culture().DecimalSeparator, ',');
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), cBefore);
    EXPECT_EQ(std::locale().name(), cppBefore);

    Services::ModelingService modeling;
    Models::CeramicModel model = modeling.CreateNewModel("Vase");
    // Values with a fraction are needed, since a whole number would show no decimal separator at
    // all.
    model.Height = 123.5;
    model.WallThickness = 2.75;
    auto written = Services::ProjectFile::Serialize(model);
    ASSERT_TRUE(written);
    const std::string& json = *written;
    EXPECT_NE(json.find("123.5"), std::string::npos);
    EXPECT_EQ(json.find("123,5"), std::string::npos);

    Services::GCodeService gcode;
    auto printer = Services::PrinterConfigService().GetPresets().front();
    auto result = gcode.GenerateGCode(model, printer);
    ASSERT_TRUE(result) << result.Message();
    const std::string& text = *result;
    // Makes sure there are moves to look at before the search for commas.
    EXPECT_NE(text.find("G1 "), std::string::npos);
    // Every coordinate uses a decimal point: no digit, comma, digit anywhere.
    for (size_t i = 1; i + 1 < text.size(); ++i)
        ASSERT_FALSE(text[i] == ',' && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                     std::isdigit(static_cast<unsigned char>(text[i + 1])))
            << text.substr(i - 10, 20);
}

}  // namespace
}  // namespace Kelmora::Testing
