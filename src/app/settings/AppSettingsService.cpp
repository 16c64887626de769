/*
 * Keeps the application's settings in a preference store and mirrors them in a JSON file. A typed
 * setter cleans its value, stores it under its key, then goes through AfterWrite, which rewrites
 * the file and raises Changed; the getters clean what they read again, because preferences can
 * also be filled from the file without passing the typed setters. The constructor loads the file
 * once: a legacy file is copied first if needed, the whole file is checked, and only then are its
 * values put into the preferences. From then on the preferences are the source, and the file is
 * built from the getters.
 */
#include "app/settings/AppSettingsService.h"

#include "app/settings/AppFolders.h"
#include "app/settings/BoundedJson.h"
#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/UserFolders.h"
#include "model/BuildPlate.h"
#include "model/CrossSectionTemplates.h"
#include "model/DateTime.h"
#include "model/NumberFormat.h"
#include "model/ProfileTemplates.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <set>
#include <cmath>
#include <system_error>

namespace Kelmora::Services {
namespace K = SettingsKeys;
using Models::MeshQuality;

namespace {

// The position of a name is the numeric value of its MeshQuality, since ParseQuality and
// QualityName cast between the two. The texts are stored in preferences and files, so a new
// quality goes at the end together with the upper limit of 4 in ParseQuality.
constexpr std::string_view QualityNames[] = {"Low", "Medium", "High", "VeryHigh", "Ultra"};

// Used by the setters. NaN is caught first because its comparisons are all false and std::clamp
// would hand it back unchanged; it becomes the low end, while an infinity goes to the end on its
// side. SetDefaultHeightMm(5000) stores 3000.
double Clamp(double v, double lo, double hi) {
    if (std::isnan(v)) return lo;
    return std::clamp(v, lo, hi);
}

// The ranges of the number settings: the setters and the dialog use them, and so do reads, so a
// value from a hand-edited file or preference never reaches a new design outside them.
struct NumberRange {
    // Must equal the property's name in FileProps letter for letter, since the loader pairs the
    // two tables by this text.
    std::string_view FileName;
    double Default, Lo, Hi;
};
// Takes both ends from the shared limits, so that the dialog, the setters and the reads cannot
// drift apart; only the fallback is given here.
constexpr NumberRange Range(std::string_view name, double fallback, const NumberLimits& l) { return {name, fallback, l.Min, l.Max}; }
constexpr NumberRange HeightRange = Range("DefaultHeightMm", 200, SettingsLimits::DefaultHeightMm);
constexpr NumberRange DiameterRange = Range("DefaultDiameterMm", 150, SettingsLimits::DefaultDiameterMm);
constexpr NumberRange WallRange = Range("DefaultWallThicknessMm", 2.5, SettingsLimits::DefaultWallThicknessMm);
constexpr NumberRange BottomRange = Range("DefaultBottomThicknessMm", 3, SettingsLimits::DefaultBottomThicknessMm);
constexpr NumberRange TextScaleRange{"UiTextScale", 1, 0.85, 1.5};
// The loader searches this list for the range of a number property. A number setting left out is
// still held in range by its getter, but its odd value is not reported at start. The entries are
// pointers so that the loader can recognise TextScaleRange by its address.
constexpr const NumberRange* NumberRanges[] = {&HeightRange, &DiameterRange, &WallRange, &BottomRange, &TextScaleRange};

// Used by reads. Unlike Clamp, it turns NaN and both infinities into the default, not an end of
// the range: a stored height of infinity reads as 200, while a stored 5000 reads as 3000.
double InRange(double v, const NumberRange& r) {
    if (!std::isfinite(v)) return r.Default;
    return std::clamp(v, r.Lo, r.Hi);
}

// Serves the getter's fallback, the setter's answer to no key, and the file's default, so the
// three agree.
std::string DefaultPlate() { return std::string(Models::GenericPlateKey); }

// The settings file's properties, in the file's order.
struct FileProp {
    std::string_view Name;
    enum class Type { String, Number, Boolean } T;
};
using PT = FileProp::Type;
// The loader looks only at the names listed here and ignores others in the file. A setting that is
// applied in EnsureLoadedFromFile but missing here would never count as present, so its preference
// would be removed at each start that reads a file. The type must also match the one in
// SnapshotDefaults, as the loader reads values back by it.
constexpr FileProp FileProps[] = {
    {"DefaultMeshQuality", PT::String},      {"DefaultExportQuality", PT::String},
    {"DefaultHeightMm", PT::Number},         {"DefaultDiameterMm", PT::Number},
    {"DefaultWallThicknessMm", PT::Number},  {"DefaultBottomThicknessMm", PT::Number},
    {"DefaultClosedSolid", PT::Boolean},     {"DefaultOpenTop", PT::Boolean},
    {"DefaultPrinterPreset", PT::String},    {"DefaultSurfaceColorHex", PT::String},
    {"AutoConfirmExitWithUnsaved", PT::Boolean}, {"LibraryFolderPath", PT::String},
    {"UiTextScale", PT::Number},             {"ExperimentalPotteryWheel", PT::Boolean},
    {"ExperimentalPrinterSimulation", PT::Boolean}, {"ExperimentalMultiObjectLoft", PT::Boolean},
    {"ExperimentalVantrelImport", PT::Boolean}, {"EnabledStampPatterns", PT::String},
    {"EnabledRollerPatterns", PT::String},   {"EnabledProfileTemplates", PT::String},
    {"EnabledCrossSectionTemplates", PT::String}, {"AcceptedEulaVersion", PT::String},
    {"AcceptedEulaTimestamp", PT::String},   {"AcceptedEulaAppVersion", PT::String},
};

// The file's properties with the store's defaults (also the order the file is written in).
nlohmann::ordered_json SnapshotDefaults() {
    // An ordered object keeps keys where they were first inserted, so later assignments by
    // SnapshotJson or the loader change values without moving lines in the file.
    nlohmann::ordered_json j;
    j["DefaultMeshQuality"] = AppSettingsService::DefaultMeshQualityText;
    j["DefaultExportQuality"] = AppSettingsService::DefaultExportQualityText;
    j["DefaultHeightMm"] = HeightRange.Default;
    j["DefaultDiameterMm"] = DiameterRange.Default;
    j["DefaultWallThicknessMm"] = 2.5;
    j["DefaultBottomThicknessMm"] = 3.0;
    j["DefaultClosedSolid"] = true;
    j["DefaultOpenTop"] = true;
    j["DefaultPrinterPreset"] = DefaultPlate();
    j["DefaultSurfaceColorHex"] = AppSettingsService::DefaultSurfaceColor;
    j["AutoConfirmExitWithUnsaved"] = true;
    j["LibraryFolderPath"] = "";
    j["UiTextScale"] = 1.0;
    j["ExperimentalPotteryWheel"] = false;
    j["ExperimentalPrinterSimulation"] = false;
    j["ExperimentalMultiObjectLoft"] = false;
    j["ExperimentalVantrelImport"] = false;
    j["EnabledStampPatterns"] = "";
    j["EnabledRollerPatterns"] = "";
    // This empty text is a placeholder for the order of keys. SnapshotJson replaces it with the
    // set in force, and the loader does not apply it when the file lacks the property.
    j["EnabledProfileTemplates"] = "";
    j["EnabledCrossSectionTemplates"] = "";
    j["AcceptedEulaVersion"] = "";
    j["AcceptedEulaTimestamp"] = "";
    j["AcceptedEulaAppVersion"] = "";
    return j;
}

// Positions count from 1, so 4 picks table[3]. A position outside the table is skipped, which
// leaves the set smaller instead of reading past the end.
SettingsTextSet NamesAt(const auto& table, std::initializer_list<int> positions) {
    SettingsTextSet set;
    for (int p : positions)
        if (p >= 1 && static_cast<size_t>(p) <= table.size()) set.insert(table[static_cast<size_t>(p - 1)].Name);
    return set;
}

}  // namespace

// The preferences must not be null, as they are used without a test. Both paths must be settled
// before the load in the body. The load does not save, so a value brought into its range stays as
// written in the file until the next saving setter runs.
AppSettingsService::AppSettingsService(std::shared_ptr<Preferences> prefs, std::optional<std::filesystem::path> settingsFile,
                                       std::optional<std::filesystem::path> legacyFile)
    : prefs_(std::move(prefs)), settingsFile_(settingsFile ? *settingsFile : DefaultSettingsFilePath()),
      legacyFile_(legacyFile ? *legacyFile : DefaultLegacySettingsFilePath()) {
    EnsureLoadedFromFile();
}

// ---- generic access

std::string AppSettingsService::GetString(std::string_view key, std::string_view def) const {
    // A store that throws counts as one without the key: the caller gets its default. The other
    // two typed reads do the same, so getters can be used while drawing or saving without handling
    // store errors.
    try {
        return prefs_->GetString(key, def);
    } catch (...) {
        return std::string(def);
    }
}
double AppSettingsService::GetDouble(std::string_view key, double def) const {
    try {
        return prefs_->GetDouble(key, def);
    } catch (...) {
        return def;
    }
}
bool AppSettingsService::GetBool(std::string_view key, bool def) const {
    try {
        return prefs_->GetBool(key, def);
    } catch (...) {
        return def;
    }
}
// A failed store is swallowed, and AfterWrite still runs. The file is then written from what the
// getters return, so it shows the value that is really in the preferences, not the one that was
// refused. The number and switch variants work alike.
void AppSettingsService::SetString(std::string_view key, std::string_view value, bool save) {
    try {
        prefs_->SetString(key, value);
    } catch (...) {
    }
    AfterWrite(save);
}
void AppSettingsService::SetDouble(std::string_view key, double value, bool save) {
    try {
        prefs_->SetDouble(key, value);
    } catch (...) {
    }
    AfterWrite(save);
}
void AppSettingsService::SetBool(std::string_view key, bool value, bool save) {
    try {
        prefs_->SetBool(key, value);
    } catch (...) {
    }
    AfterWrite(save);
}
// The file is written before Changed is raised, so a listener that reads the file finds the new
// state if the save worked. The reason for a failed save is dropped here; a caller that needs it
// calls SaveToFile itself. With save false only the signal is raised, as the loader and the live
// text scale need.
void AppSettingsService::AfterWrite(bool save) {
    if (save) {
        std::string ignored;
        SaveToFile(ignored);
    }
    Changed.Raise();
}

// ---- qualities

std::optional<MeshQuality> AppSettingsService::ParseQuality(std::string_view text) {
    // Names are matched with their exact case; "high" matches nothing and is not a number either,
    // so it gives none.
    for (size_t i = 0; i < std::size(QualityNames); ++i)
        if (text == QualityNames[i]) return static_cast<MeshQuality>(i);
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be used up and lie within the table: "3" gives the fourth entry,
    // VeryHigh, while "3x" stops early, "5" is too large and "-1" too small.
    if (ec == std::errc() && p == text.data() + text.size() && !text.empty() && n >= 0 && n <= 4)
        return static_cast<MeshQuality>(n);
    return std::nullopt;
}

// A value outside the table is written as its number. ParseQuality refuses such a number, so the
// setting then reads as its default.
std::string AppSettingsService::QualityName(MeshQuality q) {
    auto i = static_cast<size_t>(q);
    return i < std::size(QualityNames) ? std::string(QualityNames[i]) : std::to_string(static_cast<int>(q));
}

MeshQuality AppSettingsService::DefaultMeshQuality() const {
    return ParseQuality(GetString(K::DefaultMeshQuality, DefaultMeshQualityText)).value_or(MeshQuality::Medium);
}
void AppSettingsService::SetDefaultMeshQuality(MeshQuality q) { SetString(K::DefaultMeshQuality, QualityName(q), true); }
MeshQuality AppSettingsService::DefaultExportQuality() const {
    return ParseQuality(GetString(K::DefaultExportQuality, DefaultExportQualityText)).value_or(MeshQuality::High);
}
void AppSettingsService::SetDefaultExportQuality(MeshQuality q) { SetString(K::DefaultExportQuality, QualityName(q), true); }

// ---- design defaults

double AppSettingsService::DefaultHeightMm() const { return InRange(GetDouble(K::DefaultHeightMm, HeightRange.Default), HeightRange); }
// All number setters follow this pattern: bring the value into its range, store it, save and
// announce. The matching getters check again, since a preference may hold a number that did not
// come through here.
void AppSettingsService::SetDefaultHeightMm(double v) { SetDouble(K::DefaultHeightMm, Clamp(v, HeightRange.Lo, HeightRange.Hi), true); }
double AppSettingsService::DefaultDiameterMm() const {
    return InRange(GetDouble(K::DefaultDiameterMm, DiameterRange.Default), DiameterRange);
}
void AppSettingsService::SetDefaultDiameterMm(double v) {
    SetDouble(K::DefaultDiameterMm, Clamp(v, DiameterRange.Lo, DiameterRange.Hi), true);
}
double AppSettingsService::DefaultWallThicknessMm() const {
    return InRange(GetDouble(K::DefaultWallThicknessMm, WallRange.Default), WallRange);
}
void AppSettingsService::SetDefaultWallThicknessMm(double v) {
    SetDouble(K::DefaultWallThicknessMm, Clamp(v, WallRange.Lo, WallRange.Hi), true);
}
double AppSettingsService::DefaultBottomThicknessMm() const {
    return InRange(GetDouble(K::DefaultBottomThicknessMm, BottomRange.Default), BottomRange);
}
void AppSettingsService::SetDefaultBottomThicknessMm(double v) {
    SetDouble(K::DefaultBottomThicknessMm, Clamp(v, BottomRange.Lo, BottomRange.Hi), true);
}
bool AppSettingsService::DefaultClosedSolid() const { return GetBool(K::DefaultClosedSolid, true); }
void AppSettingsService::SetDefaultClosedSolid(bool v) { SetBool(K::DefaultClosedSolid, v, true); }
bool AppSettingsService::DefaultOpenTop() const { return GetBool(K::DefaultOpenTop, true); }
void AppSettingsService::SetDefaultOpenTop(bool v) { SetBool(K::DefaultOpenTop, v, true); }
std::string AppSettingsService::DefaultPrinterPreset() const { return GetString(K::DefaultPrinterPreset, DefaultPlate()); }
// No key stores the default plate. The key is not looked up here; an unknown one is stored as it
// stands and has no effect in ApplyDefaultsToNewModel.
void AppSettingsService::SetDefaultPrinterPreset(const std::optional<std::string>& key) {
    SetString(K::DefaultPrinterPreset, key ? *key : DefaultPlate(), true);
}

// Accepts only # and six hexadecimal digits in either case: "#c8a27a" passes, "#abc" and "c8a27a"
// do not. The ranges are spelled out so that the answer does not depend on the locale or on the
// sign of char.
bool AppSettingsService::IsValidHexColor(std::string_view t) {
    if (t.size() != 7 || t[0] != '#') return false;
    return std::all_of(t.begin() + 1, t.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}
std::string AppSettingsService::DefaultSurfaceColorHex() const {
    std::string v = GetString(K::DefaultSurfaceColorHex, DefaultSurfaceColor);
    // The loader stores the file's colour without this test, so the check on reading is what keeps
    // a malformed text from callers and from the next saved file.
    return IsValidHexColor(v) ? v : std::string(DefaultSurfaceColor);
}
void AppSettingsService::SetDefaultSurfaceColorHex(const std::optional<std::string>& hex) {
    // A missing or malformed colour resets the setting to the default; it does not keep the
    // previous one.
    SetString(K::DefaultSurfaceColorHex, hex && IsValidHexColor(*hex) ? *hex : std::string(DefaultSurfaceColor), true);
}
bool AppSettingsService::AutoConfirmExitWithUnsaved() const { return GetBool(K::AutoConfirmExitWithUnsaved, true); }
void AppSettingsService::SetAutoConfirmExitWithUnsaved(bool v) { SetBool(K::AutoConfirmExitWithUnsaved, v, true); }

double AppSettingsService::UiTextScale() const { return InRange(GetDouble(K::UiTextScale, TextScaleRange.Default), TextScaleRange); }
void AppSettingsService::SetUiTextScale(double v) { SetDouble(K::UiTextScale, Clamp(v, TextScaleRange.Lo, TextScaleRange.Hi), true); }
void AppSettingsService::SetUiTextScaleLive(double v) {
    // With a deferred saver the file is not written for each slider step. The value is stored
    // before the saver is called, because a save builds its text from the preferences. Without a
    // saver this behaves like SetUiTextScale.
    SetDouble(K::UiTextScale, Clamp(v, TextScaleRange.Lo, TextScaleRange.Hi), deferredSaver_ == nullptr);
    if (deferredSaver_) deferredSaver_();
}

// ---- library folder

std::string AppSettingsService::LibraryFolderPath() const {
    // Reading this setting touches the disk: a missing folder is created, the stored one first and
    // otherwise the default one. The stored preference itself is left as it is.
    std::string stored(TrimWhite(GetString(K::LibraryFolderPath, "")));
    std::filesystem::path folder(stored);
    std::error_code ec;
    if (!stored.empty() && folder.is_absolute()) {
        std::filesystem::create_directories(folder, ec);
        // This test decides, not the error of the creation before it: a folder that already exists
        // passes, and a plain file at that path or a folder that could not be made falls through
        // to the default.
        if (std::filesystem::is_directory(folder, ec)) return stored;
    }
    std::string def = DefaultLibraryFolderPath();
    std::filesystem::create_directories(def, ec);
    return def;
}

// Stricter than the getter: a folder that does not exist yet is refused, not created. In the blank
// and refused cases the full default path is stored, not an empty text.
void AppSettingsService::SetLibraryFolderPath(std::string_view value) {
    std::string v(TrimWhite(value));
    std::error_code ec;
    if (v.empty()) {
        libraryProblem_.clear();
        v = DefaultLibraryFolderPath();
    } else if (!std::filesystem::path(v).is_absolute() || !std::filesystem::is_directory(v, ec)) {
        // The problem text is settled before SetString, so a listener of Changed can already ask
        // LibraryFolderProblem about this very assignment.
        libraryProblem_ = v;
        v = DefaultLibraryFolderPath();
    } else {
        libraryProblem_.clear();
    }
    SetString(K::LibraryFolderPath, v, true);
}
std::string AppSettingsService::LibraryFolderProblem() const { return libraryProblem_; }

std::optional<std::string> AppSettingsService::RejectedStoredLibraryFolder() const {
    std::string stored(TrimWhite(GetString(K::LibraryFolderPath, "")));
    // LibraryFolderPath returns the trimmed stored text unchanged when it accepts it, so any other
    // answer means the default stepped in. The call may create folders, as described there.
    if (stored.empty() || LibraryFolderPath() == stored) return std::nullopt;
    return stored;
}

// ---- switches and sets

bool AppSettingsService::ExperimentalPotteryWheel() const { return GetBool(K::ExperimentalPotteryWheel, false); }
void AppSettingsService::SetExperimentalPotteryWheel(bool v) { SetBool(K::ExperimentalPotteryWheel, v, true); }
bool AppSettingsService::ExperimentalPrinterSimulation() const { return GetBool(K::ExperimentalPrinterSimulation, false); }
void AppSettingsService::SetExperimentalPrinterSimulation(bool v) { SetBool(K::ExperimentalPrinterSimulation, v, true); }
bool AppSettingsService::ExperimentalVantrelImport() const { return GetBool(K::ExperimentalVantrelImport, false); }
void AppSettingsService::SetExperimentalVantrelImport(bool v) { SetBool(K::ExperimentalVantrelImport, v, true); }
bool AppSettingsService::ExperimentalMultiObjectLoft() const { return GetBool(K::ExperimentalMultiObjectLoft, false); }
void AppSettingsService::SetExperimentalMultiObjectLoft(bool v) { SetBool(K::ExperimentalMultiObjectLoft, v, true); }

SettingsTextSet AppSettingsService::EnabledStampPatterns() const { return ParseCsvSet(GetString(K::EnabledStampPatterns, "")); }
void AppSettingsService::SetEnabledStampPatterns(const SettingsTextSet& n) { SetString(K::EnabledStampPatterns, JoinCsvSet(n), true); }
SettingsTextSet AppSettingsService::EnabledRollerPatterns() const { return ParseCsvSet(GetString(K::EnabledRollerPatterns, "")); }
void AppSettingsService::SetEnabledRollerPatterns(const SettingsTextSet& n) { SetString(K::EnabledRollerPatterns, JoinCsvSet(n), true); }
SettingsTextSet AppSettingsService::EnabledProfileTemplates() const {
    // The sentinel is only passed as the fallback, so getting it back means that no value is
    // stored. That keeps a user who never chose, and gets the default set, apart from one who
    // cleared every template, whose stored text is empty. The patterns need no such mark, because
    // their default is the empty text itself.
    std::string v = GetString(K::EnabledProfileTemplates, NeverSetSentinel);
    return v == NeverSetSentinel ? DefaultProfileTemplateSet() : ParseCsvSet(v);
}
void AppSettingsService::SetEnabledProfileTemplates(const SettingsTextSet& n) {
    SetString(K::EnabledProfileTemplates, JoinCsvSet(n), true);
}
SettingsTextSet AppSettingsService::EnabledCrossSectionTemplates() const {
    std::string v = GetString(K::EnabledCrossSectionTemplates, NeverSetSentinel);
    return v == NeverSetSentinel ? DefaultCrossSectionTemplateSet() : ParseCsvSet(v);
}
void AppSettingsService::SetEnabledCrossSectionTemplates(const SettingsTextSet& n) {
    SetString(K::EnabledCrossSectionTemplates, JoinCsvSet(n), true);
}
// The numbers are positions in the template table, counted from 1, so inserting or reordering
// templates there changes which ones are on by default. Once a file has been saved it lists these
// names in full, and the next start stores them as an explicit choice; a later change of this list
// does not alter that choice.
SettingsTextSet AppSettingsService::DefaultProfileTemplateSet() {
    return NamesAt(ProfileTemplates::All(), {1, 2, 3, 4, 6, 7, 12, 14, 15, 18});
}
SettingsTextSet AppSettingsService::DefaultCrossSectionTemplateSet() {
    return NamesAt(CrossSectionTemplates::All(), {1, 2, 3, 4, 6, 8, 9, 10, 12});
}

// ---- agreement

std::string AppSettingsService::AcceptedEulaVersion() const { return GetString(K::AcceptedEulaVersion, ""); }
// No version is stored as an empty text, which reads the same as an agreement never accepted. The
// time stamp and the application version are treated alike.
void AppSettingsService::SetAcceptedEulaVersion(const std::optional<std::string>& v) {
    SetString(K::AcceptedEulaVersion, v.value_or(""), true);
}
std::string AppSettingsService::AcceptedEulaTimestamp() const { return GetString(K::AcceptedEulaTimestamp, ""); }
void AppSettingsService::SetAcceptedEulaTimestamp(const std::optional<std::string>& v) {
    SetString(K::AcceptedEulaTimestamp, v.value_or(""), true);
}
std::string AppSettingsService::AcceptedEulaAppVersion() const { return GetString(K::AcceptedEulaAppVersion, ""); }
void AppSettingsService::SetAcceptedEulaAppVersion(const std::optional<std::string>& v) {
    SetString(K::AcceptedEulaAppVersion, v.value_or(""), true);
}
// Each of the three assignments raises Changed on its own, so a listener can see the new version
// while the time stamp and application version are still the old ones. The last signal comes when
// all three are stored.
void AppSettingsService::RecordEulaAcceptance(const std::optional<std::string>& eulaVersion,
                                              const std::optional<std::string>& appVersion) {
    SetAcceptedEulaVersion(eulaVersion);
    Models::DateTime now;
    // The clock's time is cut to the resolution of DateTime. The test clock is used when one is
    // set, the system clock otherwise.
    now.Time = std::chrono::time_point_cast<Models::DateTime::Ticks>(utcNow_ ? utcNow_() : std::chrono::system_clock::now());
    now.Kind = Models::DateTimeKind::Utc;
    SetAcceptedEulaTimestamp(now.ToIsoString());
    SetAcceptedEulaAppVersion(appVersion);
}

// ---- the file

std::filesystem::path AppSettingsService::DefaultSettingsFilePath() {
    auto folder = AppFolders::UserFolder();
    if (!folder) folder = AppFolders::PrivateTempFolder();
    return (folder ? *folder : std::filesystem::path("/tmp")) / std::string(SettingsFileName);
}
std::filesystem::path AppSettingsService::DefaultLegacySettingsFilePath() {
    auto data = AppFolders::DataBaseFolder();
    // An empty path stands for no legacy file; MaybeMigrateLegacySettings tests for it.
    return data ? *data / std::string(SettingsFileName) : std::filesystem::path();
}
// Asking for the path also tries to create its folder. A failure is not reported here; SaveToFile
// checks the folder again and gives the reason.
std::filesystem::path AppSettingsService::SettingsFilePath() const {
    std::error_code ec;
    std::filesystem::create_directories(settingsFile_.parent_path(), ec);
    return settingsFile_;
}
std::string AppSettingsService::GetSettingsFilePathDisplay() const {
    try {
        return SettingsFilePath().string();
    } catch (...) {
        return std::string(PathPlaceholder);
    }
}

// Values come from the getters, not straight from the preferences, so the file holds cleaned ones:
// a stored quality of "3" is written as "VeryHigh", and a wall of 80 as 50. A new setting needs a
// line here as well, or the file would keep showing its default.
std::string AppSettingsService::SnapshotJson() const {
    nlohmann::ordered_json j = SnapshotDefaults();
    j["DefaultMeshQuality"] = QualityName(DefaultMeshQuality());
    j["DefaultExportQuality"] = QualityName(DefaultExportQuality());
    j["DefaultHeightMm"] = DefaultHeightMm();
    j["DefaultDiameterMm"] = DefaultDiameterMm();
    j["DefaultWallThicknessMm"] = DefaultWallThicknessMm();
    j["DefaultBottomThicknessMm"] = DefaultBottomThicknessMm();
    j["DefaultClosedSolid"] = DefaultClosedSolid();
    j["DefaultOpenTop"] = DefaultOpenTop();
    j["DefaultPrinterPreset"] = DefaultPrinterPreset();
    j["DefaultSurfaceColorHex"] = DefaultSurfaceColorHex();
    j["AutoConfirmExitWithUnsaved"] = AutoConfirmExitWithUnsaved();
    j["LibraryFolderPath"] = LibraryFolderPath();
    j["UiTextScale"] = UiTextScale();
    j["ExperimentalPotteryWheel"] = ExperimentalPotteryWheel();
    j["ExperimentalPrinterSimulation"] = ExperimentalPrinterSimulation();
    j["ExperimentalMultiObjectLoft"] = ExperimentalMultiObjectLoft();
    j["ExperimentalVantrelImport"] = ExperimentalVantrelImport();
    j["EnabledStampPatterns"] = JoinCsvSet(EnabledStampPatterns());
    j["EnabledRollerPatterns"] = JoinCsvSet(EnabledRollerPatterns());
    j["EnabledProfileTemplates"] = JoinCsvSet(EnabledProfileTemplates());
    j["EnabledCrossSectionTemplates"] = JoinCsvSet(EnabledCrossSectionTemplates());
    // The agreement lives in the preferences only: its three texts stay empty here.
    return j.dump(2);
}

bool AppSettingsService::SaveToFile(std::string& error) {
    error.clear();
    try {
        // The text is complete before the settings file is touched. The JSON library throws on
        // text that is not valid UTF-8, and the file then stays as it was, with the reason in
        // error.
        std::string text = SnapshotJson();
        std::filesystem::path path = SettingsFilePath();
        if (auto made = UserFolders::Ensure(path.parent_path()); !made) {
            error = made.Message();
            return false;
        }
        Status w = WriteFileAtomic(path, text + "\n");
        if (!w) {
            error = w.Message();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Copies the legacy file only when there is no settings file yet, so current settings are never
// replaced by old ones. The legacy file is left in place. The result is true only if a copy was
// made; the loader does not need it, because it then either finds a file or reports none.
bool AppSettingsService::MaybeMigrateLegacySettings() {
    try {
        std::error_code ec;
        if (std::filesystem::exists(settingsFile_, ec)) return false;
        if (legacyFile_.empty() || !std::filesystem::is_regular_file(legacyFile_, ec)) return false;
        std::filesystem::create_directories(settingsFile_.parent_path(), ec);
        return std::filesystem::copy_file(legacyFile_, settingsFile_, std::filesystem::copy_options::skip_existing, ec) && !ec;
    } catch (...) {
        return false;
    }
}

void AppSettingsService::EnsureLoadedFromFile() {
    if (loaded_) return;
    // Set before the work, so a load that fails is not tried again and a call made while loading
    // returns at once.
    loaded_ = true;
    try {
        MaybeMigrateLegacySettings();
        BoundedJsonRead r = ReadBoundedJson(settingsFile_, {std::uint64_t(1) << 20, 8});
        // A missing file is no issue: the preferences stay as they are and nothing is reported. A
        // file holding only null is treated the same way below.
        if (r.Missing) return;
        if (!r.Value) {
            loadIssue_ = {SettingsLoadIssue::Kind::Unreadable, r.Error};
            return;
        }
        const nlohmann::json& file = *r.Value;
        if (file.is_null()) return;
        if (!file.is_object()) {
            loadIssue_ = {SettingsLoadIssue::Kind::Unreadable, "The file does not hold a JSON object."};
            return;
        }
        // Read the whole snapshot first: a property of the wrong type refuses the file as a whole.
        nlohmann::ordered_json snap = SnapshotDefaults();
        std::set<std::string_view> present;
        std::string odd;
        for (const FileProp& p : FileProps) {
            auto it = file.find(std::string(p.Name));
            if (it == file.end()) continue;
            const nlohmann::json& v = *it;
            // Whole numbers and fractions both count as numbers, so 200 and 200.0 are equally good
            // heights. The agreement's texts are checked too, though they are not applied later.
            bool ok = (p.T == PT::String && v.is_string()) || (p.T == PT::Boolean && v.is_boolean()) ||
                      (p.T == PT::Number && v.is_number());
            if (!ok) {
                loadIssue_ = {SettingsLoadIssue::Kind::Unreadable,
                              "The value of " + std::string(p.Name) + " has the wrong type."};
                // Leaves before any preference has been written, so a refused file changes nothing
                // and the preferences of the last run stay in force.
                return;
            }
            present.insert(p.Name);
            snap[std::string(p.Name)] = v;
            if (p.T != PT::Number) continue;
            // A number outside its range is brought to the nearest end of it, as the dialog would.
            for (const NumberRange* r : NumberRanges) {
                if (r->FileName != p.Name) continue;
                const double given = v.get<double>();
                if (r == &TextScaleRange && !(given > 0)) break;  // not applied, see below
                const double kept = InRange(given, *r);
                // Only a changed number is reported. A height of 5000 becomes 3000 in the snapshot
                // and is added to the detail text as given and kept value; a height of 200 passes
                // silently. Several entries are joined with commas.
                if (kept != given) {
                    if (!odd.empty()) odd += ", ";
                    odd += std::string(p.Name) + " " + FormatShortest(given) + " \u2192 " + FormatShortest(kept);
                    snap[std::string(p.Name)] = kept;
                }
            }
        }
        if (!odd.empty()) loadIssue_ = {SettingsLoadIssue::Kind::OddValues, odd};

        // These readers rely on the type check above: every value in the snapshot is either a
        // default or a checked value from the file, so the conversions fit.
        auto str = [&](const char* n) { return snap[n].get<std::string>(); };
        auto num = [&](const char* n) { return snap[n].get<double>(); };
        auto flag = [&](const char* n) { return snap[n].get<bool>(); };
        // A property the file lacks reads as the store's own default.
        auto has = [&](std::string_view key, const char* n) {
            // Not a pure test: when the file lacks the property, the stored preference is removed
            // so that the getter falls back to its default. It must therefore stand first in each
            // condition below, before the test of the value.
            if (present.count(n)) return true;
            try {
                prefs_->Remove(key);
            } catch (...) {
            }
            return false;
        };
        // An empty text is present but not applied, and the preference keeps its earlier value.
        // That differs from a property left out of the file, which resets the setting. All writes
        // here pass false, as saving halfway would write a file from partly loaded preferences.
        if (has(K::DefaultMeshQuality, "DefaultMeshQuality") && !str("DefaultMeshQuality").empty())
            SetString(K::DefaultMeshQuality, str("DefaultMeshQuality"), false);
        if (has(K::DefaultExportQuality, "DefaultExportQuality") && !str("DefaultExportQuality").empty())
            SetString(K::DefaultExportQuality, str("DefaultExportQuality"), false);
        if (has(K::DefaultHeightMm, "DefaultHeightMm")) SetDouble(K::DefaultHeightMm, num("DefaultHeightMm"), false);
        if (has(K::DefaultDiameterMm, "DefaultDiameterMm")) SetDouble(K::DefaultDiameterMm, num("DefaultDiameterMm"), false);
        if (has(K::DefaultWallThicknessMm, "DefaultWallThicknessMm"))
            SetDouble(K::DefaultWallThicknessMm, num("DefaultWallThicknessMm"), false);
        if (has(K::DefaultBottomThicknessMm, "DefaultBottomThicknessMm"))
            SetDouble(K::DefaultBottomThicknessMm, num("DefaultBottomThicknessMm"), false);
        if (has(K::DefaultClosedSolid, "DefaultClosedSolid")) SetBool(K::DefaultClosedSolid, flag("DefaultClosedSolid"), false);
        if (has(K::DefaultOpenTop, "DefaultOpenTop")) SetBool(K::DefaultOpenTop, flag("DefaultOpenTop"), false);
        if (has(K::DefaultPrinterPreset, "DefaultPrinterPreset") && !str("DefaultPrinterPreset").empty())
            SetString(K::DefaultPrinterPreset, str("DefaultPrinterPreset"), false);
        if (has(K::DefaultSurfaceColorHex, "DefaultSurfaceColorHex") && !str("DefaultSurfaceColorHex").empty())
            SetString(K::DefaultSurfaceColorHex, str("DefaultSurfaceColorHex"), false);
        if (has(K::AutoConfirmExitWithUnsaved, "AutoConfirmExitWithUnsaved"))
            SetBool(K::AutoConfirmExitWithUnsaved, flag("AutoConfirmExitWithUnsaved"), false);
        if (has(K::LibraryFolderPath, "LibraryFolderPath") && !str("LibraryFolderPath").empty())
            SetString(K::LibraryFolderPath, str("LibraryFolderPath"), false);
        // Zero or a negative scale leaves the stored preference alone. A positive one was already
        // brought into range above: 0.5 arrives here as 0.85.
        if (has(K::UiTextScale, "UiTextScale") && num("UiTextScale") > 0) SetDouble(K::UiTextScale, num("UiTextScale"), false);
        if (has(K::ExperimentalPotteryWheel, "ExperimentalPotteryWheel"))
            SetBool(K::ExperimentalPotteryWheel, flag("ExperimentalPotteryWheel"), false);
        if (has(K::ExperimentalPrinterSimulation, "ExperimentalPrinterSimulation"))
            SetBool(K::ExperimentalPrinterSimulation, flag("ExperimentalPrinterSimulation"), false);
        if (has(K::ExperimentalMultiObjectLoft, "ExperimentalMultiObjectLoft"))
            SetBool(K::ExperimentalMultiObjectLoft, flag("ExperimentalMultiObjectLoft"), false);
        if (has(K::ExperimentalVantrelImport, "ExperimentalVantrelImport"))
            SetBool(K::ExperimentalVantrelImport, flag("ExperimentalVantrelImport"), false);
        // The pattern and template sets are applied even when empty, because an empty text is a
        // real choice here: nothing enabled.
        if (has(K::EnabledStampPatterns, "EnabledStampPatterns"))
            SetString(K::EnabledStampPatterns, str("EnabledStampPatterns"), false);
        if (has(K::EnabledRollerPatterns, "EnabledRollerPatterns"))
            SetString(K::EnabledRollerPatterns, str("EnabledRollerPatterns"), false);
        if (has(K::EnabledProfileTemplates, "EnabledProfileTemplates"))
            SetString(K::EnabledProfileTemplates, str("EnabledProfileTemplates"), false);
        if (has(K::EnabledCrossSectionTemplates, "EnabledCrossSectionTemplates"))
            SetString(K::EnabledCrossSectionTemplates, str("EnabledCrossSectionTemplates"), false);
    } catch (const std::exception& e) {
        loadIssue_ = {SettingsLoadIssue::Kind::Unreadable, e.what()};
    }
}

// Reads through the getters, so a new model receives only numbers within their ranges. Without a
// model it does nothing.
void AppSettingsService::ApplyDefaultsToNewModel(Models::CeramicModel* model) const {
    if (!model) return;
    model->Height = DefaultHeightMm();
    model->Diameter = DefaultDiameterMm();
    model->WallThickness = DefaultWallThicknessMm();
    model->BottomThickness = DefaultBottomThicknessMm();
    model->ClosedSolid = DefaultClosedSolid();
    model->OpenTop = DefaultOpenTop();
    // A plate key that is not among the presets leaves the model's own build plate as it was.
    if (const Models::BuildPlatePreset* p = Models::BuildPlatePresets::Find(DefaultPrinterPreset()))
        Models::BuildPlatePresets::ApplyTo(model->BuildPlate, *p);
}

}  // namespace Kelmora::Services
