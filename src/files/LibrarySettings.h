#pragma once
// What the model library, the pattern library and the pattern pick dialog read
// and write of the settings store: the library folder and the two sets of
// enabled stamp and roller patterns. The settings store implements this
// interface; MemoryLibrarySettings keeps the values in memory meanwhile (and
// in tests).
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace Kelmora::Services {

// The one text comparer of the settings' sets: ordinal, ASCII letters
// compared without case. Also orders the pattern library by display name.
struct SettingsTextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
bool SettingsTextEquals(std::string_view a, std::string_view b);

using SettingsTextSet = std::set<std::string, SettingsTextLess>;

// A stored comma-separated text as a set: entries trimmed, blank ones dropped.
SettingsTextSet ParseSettingsTextSet(std::string_view stored);
// The set joined by commas (in the set's order).
std::string JoinSettingsTextSet(const SettingsTextSet& set);

class LibrarySettings {
public:
    virtual ~LibrarySettings() = default;

    // The stored folder, or DefaultLibraryFolderPath() when it is blank; the
    // folder is created with its parents when missing (a failure is ignored).
    // Never blank.
    virtual std::string LibraryFolderPath() const = 0;
    // Trims the value and stores DefaultLibraryFolderPath() for a blank one.
    virtual void SetLibraryFolderPath(std::string_view value) = 0;

    // Every read returns a new set; an empty set means every pattern is enabled.
    virtual SettingsTextSet EnabledStampPatterns() const = 0;
    virtual void SetEnabledStampPatterns(const SettingsTextSet& names) = 0;
    virtual SettingsTextSet EnabledRollerPatterns() const = 0;
    virtual void SetEnabledRollerPatterns(const SettingsTextSet& names) = 0;

    // <documents>/Kelmora/Library, or the same two names under the system's
    // temporary folder when the documents folder cannot be resolved.
    static std::string DefaultLibraryFolderPath();
};

// The values as stored texts in memory; safe to share between threads.
class MemoryLibrarySettings final : public LibrarySettings {
public:
    std::string LibraryFolderPath() const override;
    void SetLibraryFolderPath(std::string_view value) override;
    SettingsTextSet EnabledStampPatterns() const override;
    void SetEnabledStampPatterns(const SettingsTextSet& names) override;
    SettingsTextSet EnabledRollerPatterns() const override;
    void SetEnabledRollerPatterns(const SettingsTextSet& names) override;

    // The stored texts as they are (tests set odd values through these).
    void SetStoredLibraryFolder(std::string value);
    std::string StoredStampPatterns() const;
    void SetStoredStampPatterns(std::string value);
    std::string StoredRollerPatterns() const;

private:
    mutable std::mutex mutex_;
    std::string folder_;
    std::string stamps_;
    std::string rollers_;
};

}  // namespace Kelmora::Services
