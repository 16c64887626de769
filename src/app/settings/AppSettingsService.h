#pragma once
// The user's application settings: design defaults, qualities, surface colour, library folder,
// text scale, experimental switches, enabled patterns and templates, and the accepted agreement.
// Each setting is a preference; all but the agreement are mirrored in the settings file in the
// user folder, rewritten on every assignment and read back once when the store is made.
#include "app/common/Signal.h"
#include "app/settings/Preferences.h"
#include "files/LibrarySettings.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "model/TypedNumber.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

// The preference keys (stored; never change them).
namespace SettingsKeys {
inline constexpr std::string_view DefaultMeshQuality = "settings.defaultMeshQuality";
inline constexpr std::string_view DefaultExportQuality = "settings.defaultExportQuality";
inline constexpr std::string_view DefaultHeightMm = "settings.defaultHeightMm";
inline constexpr std::string_view DefaultDiameterMm = "settings.defaultDiameterMm";
inline constexpr std::string_view DefaultWallThicknessMm = "settings.defaultWallThicknessMm";
inline constexpr std::string_view DefaultBottomThicknessMm = "settings.defaultBottomThicknessMm";
inline constexpr std::string_view DefaultClosedSolid = "settings.defaultClosedSolid";
inline constexpr std::string_view DefaultOpenTop = "settings.defaultOpenTop";
inline constexpr std::string_view DefaultPrinterPreset = "settings.defaultPrinterPreset";
inline constexpr std::string_view DefaultSurfaceColorHex = "settings.defaultSurfaceColorHex";
inline constexpr std::string_view AutoConfirmExitWithUnsaved = "settings.autoConfirmExitWithUnsaved";
inline constexpr std::string_view UiTextScale = "settings.uiTextScale";
inline constexpr std::string_view LibraryFolderPath = "settings.libraryFolderPath";
inline constexpr std::string_view ExperimentalPotteryWheel = "settings.experimentalPotteryWheel";
inline constexpr std::string_view ExperimentalPrinterSimulation = "settings.experimentalPrinterSimulation";
inline constexpr std::string_view ExperimentalVantrelImport = "settings.experimentalVantrelImport";
inline constexpr std::string_view ExperimentalMultiObjectLoft = "settings.experimentalMultiObjectLoft";
inline constexpr std::string_view EnabledStampPatterns = "settings.enabledStampPatterns";
inline constexpr std::string_view EnabledRollerPatterns = "settings.enabledRollerPatterns";
inline constexpr std::string_view EnabledProfileTemplates = "settings.enabledProfileTemplates";
inline constexpr std::string_view EnabledCrossSectionTemplates = "settings.enabledCrossSectionTemplates";
inline constexpr std::string_view AcceptedEulaVersion = "settings.acceptedEulaVersion";
inline constexpr std::string_view AcceptedEulaTimestamp = "settings.acceptedEulaTimestamp";
inline constexpr std::string_view AcceptedEulaAppVersion = "settings.acceptedEulaAppVersion";
}  // namespace SettingsKeys

// The ranges of the number settings (the setters keep a value inside them; the dialog's fields
// declare them).
namespace SettingsLimits {
inline constexpr NumberLimits DefaultHeightMm{10, 3000, 1};
inline constexpr NumberLimits DefaultDiameterMm{10, 2000, 1};
inline constexpr NumberLimits DefaultWallThicknessMm{0.5, 50, 0.1};
inline constexpr NumberLimits DefaultBottomThicknessMm{0, 100, 0.1};
}  // namespace SettingsLimits

// What went wrong when the settings file was read at start (shown as a status text).
struct SettingsLoadIssue {
    enum class Kind { None, Unreadable, OddValues } What = Kind::None;
    std::string Detail;  // the reason, or the numbers brought into their ranges ("name given → kept")
};

class AppSettingsService final : public LibrarySettings {
public:
    static constexpr std::string_view DefaultMeshQualityText = "Medium";
    static constexpr std::string_view DefaultExportQualityText = "High";
    // The same colour a new window starts with.
    static constexpr std::string_view DefaultSurfaceColor = "#c8a27a";
    static constexpr std::string_view SettingsFileName = "settings.json";
    static constexpr std::string_view PathPlaceholder = "(settings file path unavailable)";
    static constexpr std::string_view NeverSetSentinel = "\x01never-set";

    // The store reads the settings file (migrating a legacy one first) once, here.
    explicit AppSettingsService(std::shared_ptr<Preferences> prefs,
                                std::optional<std::filesystem::path> settingsFile = std::nullopt,
                                std::optional<std::filesystem::path> legacyFile = std::nullopt);

    // Raised after every write of a setting, on the writer's thread.
    Signal Changed;

    Models::MeshQuality DefaultMeshQuality() const;
    void SetDefaultMeshQuality(Models::MeshQuality q);
    Models::MeshQuality DefaultExportQuality() const;
    void SetDefaultExportQuality(Models::MeshQuality q);
    double DefaultHeightMm() const;
    void SetDefaultHeightMm(double v);
    double DefaultDiameterMm() const;
    void SetDefaultDiameterMm(double v);
    double DefaultWallThicknessMm() const;
    void SetDefaultWallThicknessMm(double v);
    double DefaultBottomThicknessMm() const;
    void SetDefaultBottomThicknessMm(double v);
    bool DefaultClosedSolid() const;
    void SetDefaultClosedSolid(bool v);
    bool DefaultOpenTop() const;
    void SetDefaultOpenTop(bool v);
    std::string DefaultPrinterPreset() const;
    void SetDefaultPrinterPreset(const std::optional<std::string>& key);
    std::string DefaultSurfaceColorHex() const;
    void SetDefaultSurfaceColorHex(const std::optional<std::string>& hex);
    bool AutoConfirmExitWithUnsaved() const;
    void SetAutoConfirmExitWithUnsaved(bool v);
    double UiTextScale() const;
    void SetUiTextScale(double v);
    // For a slider: stores and announces at once, writes the file through the deferred saver.
    void SetUiTextScaleLive(double v);

    // Library folder: a stored absolute folder that exists (or can be made); otherwise the default.
    std::string LibraryFolderPath() const override;
    // A blank text stores the default folder; so does a text that is not an absolute path of an
    // existing folder, and LibraryFolderProblem() then holds that text (empty after a good one).
    void SetLibraryFolderPath(std::string_view value) override;
    std::string LibraryFolderProblem() const;
    // The stored library folder when it cannot serve (not absolute, not a folder); none otherwise.
    std::optional<std::string> RejectedStoredLibraryFolder() const;

    bool ExperimentalPotteryWheel() const;
    void SetExperimentalPotteryWheel(bool v);
    bool ExperimentalPrinterSimulation() const;
    void SetExperimentalPrinterSimulation(bool v);
    bool ExperimentalVantrelImport() const;
    void SetExperimentalVantrelImport(bool v);
    bool ExperimentalMultiObjectLoft() const;
    void SetExperimentalMultiObjectLoft(bool v);

    SettingsTextSet EnabledStampPatterns() const override;
    void SetEnabledStampPatterns(const SettingsTextSet& names) override;
    SettingsTextSet EnabledRollerPatterns() const override;
    void SetEnabledRollerPatterns(const SettingsTextSet& names) override;
    SettingsTextSet EnabledProfileTemplates() const;
    void SetEnabledProfileTemplates(const SettingsTextSet& names);
    SettingsTextSet EnabledCrossSectionTemplates() const;
    void SetEnabledCrossSectionTemplates(const SettingsTextSet& names);

    std::string AcceptedEulaVersion() const;
    void SetAcceptedEulaVersion(const std::optional<std::string>& v);
    std::string AcceptedEulaTimestamp() const;
    void SetAcceptedEulaTimestamp(const std::optional<std::string>& v);
    std::string AcceptedEulaAppVersion() const;
    void SetAcceptedEulaAppVersion(const std::optional<std::string>& v);
    // Version, UTC time stamp, application version: three assignments.
    void RecordEulaAcceptance(const std::optional<std::string>& eulaVersion, const std::optional<std::string>& appVersion);

    // The settings file.
    std::filesystem::path SettingsFilePath() const;
    std::string GetSettingsFilePathDisplay() const;
    // Writes the whole file atomically; false with the reason in error.
    bool SaveToFile(std::string& error);
    // The file as SaveToFile writes it.
    std::string SnapshotJson() const;
    const SettingsLoadIssue& LoadIssue() const { return loadIssue_; }

    void ApplyDefaultsToNewModel(Models::CeramicModel* model) const;

    static bool IsValidHexColor(std::string_view text);
    static SettingsTextSet ParseCsvSet(std::string_view text) { return ParseSettingsTextSet(text); }
    static std::string JoinCsvSet(const SettingsTextSet& set) { return JoinSettingsTextSet(set); }
    static SettingsTextSet DefaultProfileTemplateSet();
    static SettingsTextSet DefaultCrossSectionTemplateSet();
    // <documents>/Kelmora/settings.json; <data>/settings.json.
    static std::filesystem::path DefaultSettingsFilePath();
    static std::filesystem::path DefaultLegacySettingsFilePath();
    // A member name ("Medium") or a number 0..4; none otherwise.
    static std::optional<Models::MeshQuality> ParseQuality(std::string_view text);
    static std::string QualityName(Models::MeshQuality q);

    // Where deferred saves go (the program coalesces them on its dispatcher); none saves at once.
    void SetDeferredSaver(std::function<void()> saver) { deferredSaver_ = std::move(saver); }
    // The clock of the acceptance time stamp (tests fix it).
    void SetUtcClock(std::function<std::chrono::system_clock::time_point()> clock) { utcNow_ = std::move(clock); }

private:
    std::string GetString(std::string_view key, std::string_view def) const;
    double GetDouble(std::string_view key, double def) const;
    bool GetBool(std::string_view key, bool def) const;
    void SetString(std::string_view key, std::string_view value, bool save);
    void SetDouble(std::string_view key, double value, bool save);
    void SetBool(std::string_view key, bool value, bool save);
    void AfterWrite(bool save);
    bool MaybeMigrateLegacySettings();
    void EnsureLoadedFromFile();

    std::shared_ptr<Preferences> prefs_;
    std::filesystem::path settingsFile_;
    std::filesystem::path legacyFile_;
    bool loaded_ = false;
    SettingsLoadIssue loadIssue_;
    std::string libraryProblem_;
    std::function<void()> deferredSaver_;
    std::function<std::chrono::system_clock::time_point()> utcNow_;
};

}  // namespace Kelmora::Services
