/*
 * Checks how the settings service combines its preference store, its settings.json and an older
 * file that is copied when the first is absent. Making a service loads the file and applies its
 * values to the preferences; getters then read the preferences within their ranges. An ordinary
 * assignment stores the value, writes the whole file and raises Changed. Tests therefore prepare
 * the files before calling Make, and a second Make in one test plays the next program start.
 */
#include "app/settings/AppSettingsService.h"
#include "app/settings/Preferences.h"
#include "model/BuildPlate.h"
#include "app/AppTestHome.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>

namespace Kelmora::Testing {
namespace {

using Services::AppSettingsService;
using Services::MemoryPreferences;
using Services::SettingsTextSet;
namespace K = Services::SettingsKeys;

class SettingsStoreTest : public AppHomeTest {
protected:
    // Shared by the services that Make builds in one test, so stored values outlast a single
    // service, as they do between program runs.
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    // Built from home, which the base class must have set by the time this member is initialised.
    std::filesystem::path file = home / "Documents" / "Kelmora" / "settings.json";
    std::filesystem::path legacy = home / "data" / "settings.json";
    // Does not create the file. A test that wants a start with existing settings writes it first.
    std::unique_ptr<AppSettingsService> Make() { return std::make_unique<AppSettingsService>(prefs, file, legacy); }
    // nlohmann's parse throws on text that is not JSON, so this is for use after the service has
    // written the file.
    nlohmann::json FileJson() { return nlohmann::json::parse(Read(file)); }
};

// These defaults come back in later tests as the sign that a value was missing or lost, such as
// the height of 200.
TEST_F(SettingsStoreTest, EmptyStoreReadsTheDefaults) {
    auto s = Make();
    EXPECT_EQ(s->DefaultMeshQuality(), Models::MeshQuality::Medium);
    EXPECT_EQ(s->DefaultExportQuality(), Models::MeshQuality::High);
    EXPECT_EQ(s->DefaultHeightMm(), 200);
    EXPECT_EQ(s->DefaultDiameterMm(), 150);
    EXPECT_EQ(s->DefaultWallThicknessMm(), 2.5);
    EXPECT_EQ(s->DefaultBottomThicknessMm(), 3);
    EXPECT_TRUE(s->DefaultClosedSolid());
    EXPECT_TRUE(s->DefaultOpenTop());
    EXPECT_EQ(s->DefaultPrinterPreset(), Models::GenericPlateKey);
    EXPECT_EQ(s->DefaultSurfaceColorHex(), AppSettingsService::DefaultSurfaceColor);
    EXPECT_EQ(s->UiTextScale(), 1);
    EXPECT_FALSE(s->ExperimentalPotteryWheel());
    EXPECT_TRUE(s->EnabledStampPatterns().empty());
    // The template sets start filled, whereas the stamp patterns start empty.
    EXPECT_EQ(s->EnabledProfileTemplates().size(), 10u);
    EXPECT_EQ(s->EnabledCrossSectionTemplates().size(), 9u);
    EXPECT_EQ(s->AcceptedEulaVersion(), "");
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing written until the first assignment
    // The generic plate of the default key is the last preset row.
    EXPECT_EQ(Models::BuildPlatePresets::All().back().Key, s->DefaultPrinterPreset());
}

TEST_F(SettingsStoreTest, AssignmentsClamp) {
    auto s = Make();
    // Each row pairs a setter with its getter through member pointers, so a new limit needs only
    // one more row.
    struct Case {
        void (AppSettingsService::*set)(double);
        double (AppSettingsService::*get)() const;
        // in is assigned and out must be read back: a height of 5000 becomes 3000 and 1 becomes
        // 10, while a text scale of 1.15 lies between 0.85 and 1.5 and stays.
        double in, out;
    };
    const Case cases[] = {
        {&AppSettingsService::SetDefaultHeightMm, &AppSettingsService::DefaultHeightMm, 5000, 3000},
        {&AppSettingsService::SetDefaultHeightMm, &AppSettingsService::DefaultHeightMm, 1, 10},
        {&AppSettingsService::SetDefaultDiameterMm, &AppSettingsService::DefaultDiameterMm, 9999, 2000},
        {&AppSettingsService::SetDefaultWallThicknessMm, &AppSettingsService::DefaultWallThicknessMm, 0.1, 0.5},
        {&AppSettingsService::SetDefaultBottomThicknessMm, &AppSettingsService::DefaultBottomThicknessMm, -4, 0},
        {&AppSettingsService::SetUiTextScale, &AppSettingsService::UiTextScale, 2, 1.5},
        {&AppSettingsService::SetUiTextScale, &AppSettingsService::UiTextScale, 0.5, 0.85},
        {&AppSettingsService::SetUiTextScale, &AppSettingsService::UiTextScale, 1.15, 1.15},
    };
    for (const Case& c : cases) {
        ((*s).*c.set)(c.in);
        // Exact comparison works because clamping gives back either the limit or the input, with
        // no arithmetic on it.
        EXPECT_EQ(((*s).*c.get)(), c.out) << c.in;
    }
}

TEST_F(SettingsStoreTest, ColoursQualitiesAndTextRules) {
    auto s = Make();
    s->SetDefaultSurfaceColorHex(std::string("#12ABef"));
    // The letters keep their case; the text is checked but not normalised.
    EXPECT_EQ(s->DefaultSurfaceColorHex(), "#12ABef");
    // The four are a digit that is not hexadecimal, seven characters without the #, no value at
    // all, and one digit too few.
    for (std::optional<std::string> bad : {std::optional<std::string>("#12ABEG"), std::optional<std::string>("12ABEF0"),
                                           std::optional<std::string>(), std::optional<std::string>("#12ABE")}) {
        // A bad colour does not leave the earlier one in place: #12ABef gives way to the default.
        s->SetDefaultSurfaceColorHex(bad);
        EXPECT_EQ(s->DefaultSurfaceColorHex(), AppSettingsService::DefaultSurfaceColor);
    }
    // A stored text that is not a colour reads as the default.
    prefs->SetString(K::DefaultSurfaceColorHex, "red");
    EXPECT_EQ(s->DefaultSurfaceColorHex(), AppSettingsService::DefaultSurfaceColor);
    // Qualities: member names or numbers; anything else falls back to levels 1 and 2.
    prefs->SetString(K::DefaultMeshQuality, "3");
    // A number counts from 0 through the levels, so 3 is VeryHigh.
    EXPECT_EQ(s->DefaultMeshQuality(), Models::MeshQuality::VeryHigh);
    prefs->SetString(K::DefaultMeshQuality, "ultra");
    EXPECT_EQ(s->DefaultMeshQuality(), Models::MeshQuality::Medium);
    prefs->SetString(K::DefaultExportQuality, "7");
    // 7 lies beyond the last level, and the export quality falls back to its own default, not to
    // that of the mesh quality.
    EXPECT_EQ(s->DefaultExportQuality(), Models::MeshQuality::High);
    // The printer preset: null stores the default key, the empty text is kept.
    s->SetDefaultPrinterPreset(std::string(""));
    EXPECT_EQ(s->DefaultPrinterPreset(), "");
    s->SetDefaultPrinterPreset(std::nullopt);
    EXPECT_EQ(s->DefaultPrinterPreset(), Models::GenericPlateKey);
    // Sets: trimmed, blanks dropped, duplicates collapse.
    EXPECT_EQ(AppSettingsService::ParseCsvSet(" a, ,b,a "), (SettingsTextSet{"a", "b"}));
    EXPECT_EQ(AppSettingsService::JoinCsvSet({}), "");
}

TEST_F(SettingsStoreTest, LibraryFolderMustBeAnExistingAbsoluteFolder) {
    auto s = Make();
    s->SetLibraryFolderPath("   ");
    // The fallback "?" would show if nothing had been stored, so this proves that a blank path
    // stores the default one.
    EXPECT_EQ(prefs->GetString(K::LibraryFolderPath, "?"), AppSettingsService::DefaultLibraryFolderPath());
    // A blank path is a choice of the default, not a mistake, and leaves no problem to report.
    EXPECT_TRUE(s->LibraryFolderProblem().empty());
    std::filesystem::create_directories(home / "clay");
    // Blanks around the path are trimmed before the folder is looked up.
    s->SetLibraryFolderPath(" " + (home / "clay").string() + " ");
    EXPECT_EQ(s->LibraryFolderPath(), (home / "clay").string());
    // Either kind of bad path puts the default folder in force and keeps the rejected text, so it
    // can be shown to the user.
    for (std::string bad : {std::string("relative/folder"), (home / "missing").string()}) {
        s->SetLibraryFolderPath(bad);
        EXPECT_EQ(s->LibraryFolderPath(), AppSettingsService::DefaultLibraryFolderPath()) << bad;
        EXPECT_EQ(s->LibraryFolderProblem(), bad);
    }
}

TEST_F(SettingsStoreTest, EveryAssignmentWritesTheWholeFileInItsOrderAndAnnounces) {
    auto s = Make();
    int changes = 0;
    s->Changed.Connect([&] { ++changes; });
    s->SetDefaultHeightMm(250);
    EXPECT_EQ(changes, 1);
    std::string text = Read(file);
    // The properties in file order. A new one has to be added here at the place where the service
    // writes it.
    const char* order[] = {"DefaultMeshQuality", "DefaultExportQuality", "DefaultHeightMm", "DefaultDiameterMm",
                           "DefaultWallThicknessMm", "DefaultBottomThicknessMm", "DefaultClosedSolid", "DefaultOpenTop",
                           "DefaultPrinterPreset", "DefaultSurfaceColorHex", "AutoConfirmExitWithUnsaved",
                           "LibraryFolderPath", "UiTextScale", "ExperimentalPotteryWheel", "ExperimentalPrinterSimulation",
                           "ExperimentalMultiObjectLoft", "ExperimentalVantrelImport", "EnabledStampPatterns",
                           "EnabledRollerPatterns", "EnabledProfileTemplates", "EnabledCrossSectionTemplates",
                           "AcceptedEulaVersion", "AcceptedEulaTimestamp", "AcceptedEulaAppVersion"};
    size_t at = 0;
    for (const char* name : order) {
        // The quotes are part of the search, so a name cannot match inside a longer one.
        size_t next = text.find(std::string("\"") + name + "\"");
        ASSERT_NE(next, std::string::npos) << name;
        // The opening brace stands at position 0, so even the first name is found past the
        // starting value of at.
        EXPECT_GT(next, at) << name;
        at = next;
    }
    auto j = FileJson();
    // The file has all the properties after a single assignment: the changed height next to
    // defaults that were never set.
    EXPECT_EQ(j["DefaultHeightMm"], 250);
    EXPECT_EQ(j["DefaultMeshQuality"], "Medium");
    EXPECT_EQ(j["LibraryFolderPath"], AppSettingsService::DefaultLibraryFolderPath());  // the effective path
    EXPECT_EQ(j["EnabledProfileTemplates"].get<std::string>().empty(), false);        // the default set, not a sentinel
    // The agreement stays out of the file; its acceptance announces three times.
    changes = 0;
    s->RecordEulaAcceptance(std::string("v9"), std::string("1.2"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(s->AcceptedEulaVersion(), "v9");
    EXPECT_EQ(s->AcceptedEulaAppVersion(), "1.2");
    // The Z marks the time as UTC in ISO 8601.
    EXPECT_EQ(s->AcceptedEulaTimestamp().back(), 'Z');
    // The property is still written, but empty, although the service itself returns v9.
    EXPECT_EQ(FileJson()["AcceptedEulaVersion"], "");
}

TEST_F(SettingsStoreTest, TheFileWinsAtTheNextStartWithItsOwnReadRules) {
    Write(file, R"({"DefaultDiameterMm": 120, "UiTextScale": 1.2, "DefaultSurfaceColorHex": "nope",
                    "DefaultMeshQuality": "", "ExperimentalPotteryWheel": true, "Unknown": [1,2]})");
    // Both stored values must give way: a property missing from the file counts as its default,
    // not as "keep what is stored".
    prefs->SetDouble(K::DefaultHeightMm, 999);
    prefs->SetString(K::EnabledProfileTemplates, "");
    auto s = Make();
    EXPECT_EQ(s->DefaultHeightMm(), 200);        // missing: the store's default
    EXPECT_EQ(s->DefaultDiameterMm(), 120);
    EXPECT_EQ(s->UiTextScale(), 1.2);
    EXPECT_EQ(s->DefaultSurfaceColorHex(), AppSettingsService::DefaultSurfaceColor);
    EXPECT_TRUE(s->ExperimentalPotteryWheel());
    EXPECT_EQ(s->EnabledProfileTemplates(), AppSettingsService::DefaultProfileTemplateSet());  // missing set: the default
    // An unknown property, a bad colour and an empty quality are passed over without a report.
    EXPECT_EQ(s->LoadIssue().What, Services::SettingsLoadIssue::Kind::None);
    // A text scale of 0 is not applied.
    Write(file, R"({"UiTextScale": 0})");
    prefs->SetDouble(K::UiTextScale, 1.3);
    // Unlike a missing height, a scale of 0 leaves the stored 1.3 in force.
    EXPECT_EQ(Make()->UiTextScale(), 1.3);
    // Names differing in case match nothing: every property reads its default.
    Write(file, R"({"defaultdiametermm": 500})");
    EXPECT_EQ(Make()->DefaultDiameterMm(), 150);
}

// An empty object is a readable file with its properties missing, so the stored 171 gives way to
// 200. An unreadable file, in the next test, leaves the stored value alone.
TEST_F(SettingsStoreTest, AnEmptyFileGivesNewDesignsTheStoreDefaults) {
    Write(file, "{}");
    prefs->SetDouble(K::DefaultHeightMm, 171);
    auto s = Make();
    Models::CeramicModel m;
    s->ApplyDefaultsToNewModel(&m);
    EXPECT_EQ(m.Height, 200);
    EXPECT_EQ(m.Diameter, 150);
    EXPECT_EQ(m.WallThickness, 2.5);
    EXPECT_EQ(m.BottomThickness, 3);
    EXPECT_EQ(s->LoadIssue().What, Services::SettingsLoadIssue::Kind::None);
}

TEST_F(SettingsStoreTest, BadFilesApplyNothingAreReportedAndStayInPlace) {
    // Several of these hold a valid height of 150 ahead of the damage, which shows that a file is
    // applied as a whole or not at all.
    const std::string bad[] = {
        R"({"DefaultHeightMm": 150, "DefaultDiameterMm": "90"})",  // a string in a number
        R"({"DefaultHeightMm": null})",
        R"({"DefaultHeightMm": 150,)",                             // cut short
        "not json at all",
        std::string(40, '[') + std::string(40, ']'),               // too deep
        R"([1, 2, 3])",
        "{\"DefaultHeightMm\": 150} // comment",
    };
    for (const std::string& text : bad) {
        Write(file, text);
        // 222 is neither the file's 150 nor the default 200, so reading it back proves that the
        // load changed nothing.
        prefs->SetDouble(K::DefaultHeightMm, 222);
        auto s = Make();
        EXPECT_EQ(s->DefaultHeightMm(), 222) << text;
        EXPECT_EQ(s->LoadIssue().What, Services::SettingsLoadIssue::Kind::Unreadable) << text;
        // The file is left exactly as it was, so the user can still mend it.
        EXPECT_EQ(Read(file), text);
    }
    // Larger than 1 MiB: refused before it is read.
    std::string big = "{\"EnabledStampPatterns\": \"" + std::string(std::size_t(1) << 20, 'a') + "\"}";
    // The value alone is 1 MiB long, so the braces and the name push the file just over the limit.
    Write(file, big);
    auto s = Make();
    EXPECT_EQ(s->LoadIssue().What, Services::SettingsLoadIssue::Kind::Unreadable);
    // The text is well-formed JSON, so only its size can be the reason that the patterns stay
    // empty.
    EXPECT_TRUE(s->EnabledStampPatterns().empty());
    // A JSON null ends the load quietly.
    Write(file, "null");
    EXPECT_EQ(Make()->LoadIssue().What, Services::SettingsLoadIssue::Kind::None);
}

TEST_F(SettingsStoreTest, NumbersOutsideTheDialogsRangesAreBroughtIntoThemAndReported) {
    struct Case {
        const char* Json;
        std::string_view Key;
        // The text the report must contain. For 1e-6 and 1e300 it is the name alone, which leaves
        // open how such numbers are printed.
        const char* Name;
        double Read;
    } cases[] = {
        {R"({"DefaultWallThicknessMm": -1000})", K::DefaultWallThicknessMm, "DefaultWallThicknessMm -1000", 0.5},
        {R"({"DefaultBottomThicknessMm": -50})", K::DefaultBottomThicknessMm, "DefaultBottomThicknessMm -50", 0},
        {R"({"DefaultHeightMm": 999999})", K::DefaultHeightMm, "DefaultHeightMm 999999", 3000},
        {R"({"DefaultHeightMm": 1e-6})", K::DefaultHeightMm, "DefaultHeightMm", 10},
        {R"({"DefaultHeightMm": 1e300})", K::DefaultHeightMm, "DefaultHeightMm", 3000},
        {R"({"DefaultDiameterMm": 5000})", K::DefaultDiameterMm, "DefaultDiameterMm 5000", 2000},
        {R"({"UiTextScale": 4})", K::UiTextScale, "UiTextScale 4", 1.5},
    };
    for (const Case& c : cases) {
        Write(file, c.Json);
        auto s = Make();
        Models::CeramicModel m;
        s->ApplyDefaultsToNewModel(&m);
        // Reads the value where a new design gets it. The text scale is no part of a model, so it
        // comes from the service.
        const double read = c.Key == K::DefaultWallThicknessMm     ? m.WallThickness
                            : c.Key == K::DefaultBottomThicknessMm ? m.BottomThickness
                            : c.Key == K::DefaultHeightMm          ? m.Height
                            : c.Key == K::DefaultDiameterMm        ? m.Diameter
                                                                   : s->UiTextScale();
        EXPECT_EQ(read, c.Read) << c.Json;
        // The corrected number is stored too, not just corrected on reading. The fallback -1 lies
        // outside the ranges and would reveal a missing entry.
        EXPECT_EQ(prefs->GetDouble(c.Key, -1), c.Read) << c.Json;
        EXPECT_EQ(s->LoadIssue().What, Services::SettingsLoadIssue::Kind::OddValues) << c.Json;
        EXPECT_NE(s->LoadIssue().Detail.find(c.Name), std::string::npos) << s->LoadIssue().Detail;
    }
    // Values within the ranges stay as they are; a preference stored by another route is read within them.
    Write(file, R"({"DefaultHeightMm": 10, "DefaultWallThicknessMm": 50})");
    auto s = Make();
    // The limits belong to the ranges: a height of 10 and a wall of 50 pass without a report.
    EXPECT_EQ(s->DefaultHeightMm(), 10);
    EXPECT_EQ(s->DefaultWallThicknessMm(), 50);
    EXPECT_EQ(s->LoadIssue().What, Services::SettingsLoadIssue::Kind::None);
    // Stored after the load, so only the getters can correct it: -1000 becomes the lower limit of
    // 0.5.
    prefs->SetDouble(K::DefaultWallThicknessMm, -1000);
    // NaN has no nearest limit, and comparisons with it are false, so a plain clamp would let it
    // through; the getter gives the default instead.
    prefs->SetDouble(K::DefaultHeightMm, std::nan(""));
    EXPECT_EQ(s->DefaultWallThicknessMm(), 0.5);
    EXPECT_EQ(s->DefaultHeightMm(), 200);
}

TEST_F(SettingsStoreTest, LegacyFileIsCopiedOnceAndNeverOverAnExistingOne) {
    // With no settings.json yet, the older file is copied into its place and then loaded.
    Write(legacy, R"({"DefaultDiameterMm": 111})");
    EXPECT_EQ(Make()->DefaultDiameterMm(), 111);
    EXPECT_TRUE(std::filesystem::exists(file));
    Write(legacy, R"({"DefaultDiameterMm": 222})");
    // Both files exist now, with different values: 333 shows that the current one wins and is not
    // overwritten.
    Write(file, R"({"DefaultDiameterMm": 333})");
    EXPECT_EQ(Make()->DefaultDiameterMm(), 333);
    EXPECT_EQ(Read(file), R"({"DefaultDiameterMm": 333})");
}

TEST_F(SettingsStoreTest, FailingPreferencesReadDefaultsAndStillAnnounce) {
    auto s = Make();
    // Set after Make, so the start itself is not affected.
    prefs->FailWrites(true);
    int changes = 0;
    s->Changed.Connect([&] { ++changes; });
    s->SetDefaultHeightMm(500);
    // The 500 never reached the store, so the getter finds nothing and gives the default.
    // Listeners are told all the same.
    EXPECT_EQ(s->DefaultHeightMm(), 200);
    EXPECT_EQ(changes, 1);
}

TEST_F(SettingsStoreTest, ASliderWritesTheFileThroughTheDeferredSaver) {
    auto s = Make();
    int requests = 0;
    // Takes over the file write for live changes. It only counts here, so no file may appear.
    s->SetDeferredSaver([&] { ++requests; });
    // Eight ticks, from 1.0 in steps of 0.05 to 1.35, each of which asks for one save.
    for (double v = 1.0; v < 1.4; v += 0.05) s->SetUiTextScaleLive(v);
    EXPECT_EQ(requests, 8);
    EXPECT_FALSE(std::filesystem::exists(file));  // no write per tick
    // Adding 0.05 repeatedly gathers rounding errors, hence the tolerance.
    EXPECT_NEAR(s->UiTextScale(), 1.35, 1e-9);
}

TEST_F(SettingsStoreTest, ExplicitSaveReportsAFailure) {
    auto s = Make();
    std::string error;
    // Saving needs no assignment first and leaves the error text empty on success.
    EXPECT_TRUE(s->SaveToFile(error));
    EXPECT_TRUE(error.empty());
    // A file where the folder should be.
    std::filesystem::remove_all(home / "blocked");
    Write(home / "blocked", "x");
    AppSettingsService blocked(prefs, home / "blocked" / "settings.json", legacy);
    EXPECT_FALSE(blocked.SaveToFile(error));
    EXPECT_FALSE(error.empty());
    // The path on display is the configured one, even though nothing can be written there.
    EXPECT_EQ(blocked.GetSettingsFilePathDisplay(), (home / "blocked" / "settings.json").string());
}

TEST_F(SettingsStoreTest, NewModelsTakeTheDefaults) {
    auto s = Make();
    s->SetDefaultHeightMm(260);
    s->SetDefaultOpenTop(false);
    s->SetDefaultPrinterPreset(std::string(Models::DefaultPlateKey));
    Models::CeramicModel m;
    // Values unlike the defaults, to show which parts of the plate the defaults replace.
    m.BuildPlate.Visible = false;
    m.BuildPlate.PresetKey = "x";
    s->ApplyDefaultsToNewModel(&m);
    EXPECT_EQ(m.Height, 260);
    EXPECT_FALSE(m.OpenTop);
    EXPECT_EQ(m.BuildPlate.PresetKey, Models::DefaultPlateKey);
    EXPECT_FALSE(m.BuildPlate.Visible);  // visibility kept
    // The setter stores an unknown key as it is. Applying it finds no such plate and leaves the
    // model's own alone, so the width stays 77.
    s->SetDefaultPrinterPreset(std::string("no such plate"));
    Models::CeramicModel n;
    n.BuildPlate.WidthMm = 77;
    s->ApplyDefaultsToNewModel(&n);
    EXPECT_EQ(n.BuildPlate.WidthMm, 77);
    // A null model is allowed and does nothing.
    s->ApplyDefaultsToNewModel(nullptr);
}

}  // namespace
}  // namespace Kelmora::Testing

namespace Kelmora::Testing {
namespace {

TEST_F(SettingsStoreTest, WithoutUserFoldersFilesGoToAPrivateTemporaryFolder) {
    const char* oldHome = std::getenv("HOME");
    // Copied before the environment changes, because unsetenv and setenv may invalidate the
    // pointer from getenv.
    std::string savedHome = oldHome ? oldHome : "";
    unsetenv("KELMORA_HOME");
    unsetenv("HOME");
    // Both paths are fetched while the variables are unset, and the environment is put back before
    // the first expectation, so a failure cannot leave it changed for later tests.
    const std::string library = AppSettingsService::DefaultLibraryFolderPath();
    const auto settingsPath = AppSettingsService::DefaultSettingsFilePath();
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    setenv("KELMORA_HOME", home.c_str(), 1);
    const std::string privateName = "kelmora-" + std::to_string(::getuid());
    // The folder name carries the user id, so users who share a temporary directory get separate
    // folders.
    EXPECT_NE(library.find(privateName + "/Kelmora/Library"), std::string::npos) << library;
    EXPECT_NE(settingsPath.string().find(privateName), std::string::npos) << settingsPath;
    // Two steps up from kelmora-1000/Kelmora/Library, for user id 1000, lead to kelmora-1000, the
    // folder whose permissions count.
    auto folder = std::filesystem::path(library).parent_path().parent_path();
    auto perms = std::filesystem::status(folder).permissions();
    // Only the owner may have rights here: a mode of 0700 passes and 0750 does not.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
}

}  // namespace
}  // namespace Kelmora::Testing
