/*
 * Holds a library folder and two sets of pattern names as plain texts, and defines the order in
 * which those sets compare names. Each set is stored as one comma-separated string: a read parses
 * it into a new set and a write joins the set again. The mutex covers single calls, so a read, a
 * change and a write back are not one atomic step.
 */
#include "files/LibrarySettings.h"

#include <filesystem>
#include <system_error>

#include "files/FileNames.h"
#include "files/UserFolders.h"
#include "model/AsciiCase.h"

namespace Kelmora::Services {

bool SettingsTextLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes of 0x80 and above sort after ASCII even where plain char
        // is signed.
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb;
    }
    // With equal beginnings the shorter text comes first: "clay" before "Clay2".
    return a.size() < b.size();
}

bool SettingsTextEquals(std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); }

SettingsTextSet ParseSettingsTextSet(std::string_view stored) {
    SettingsTextSet set;
    while (true) {
        const size_t comma = stored.find(',');
        // When no comma is left, substr takes the whole rest, so the last item is handled before
        // the loop ends.
        std::string_view item = TrimWhite(stored.substr(0, comma));
        // The set ignores ASCII case and keeps the spelling it met first: "Dots,dots" gives just
        // "Dots".
        if (!item.empty()) set.emplace(item);
        if (comma == std::string_view::npos) break;
        stored.remove_prefix(comma + 1);
    }
    return set;
}

std::string JoinSettingsTextSet(const SettingsTextSet& set) {
    std::string out;
    for (const auto& s : set) {
        if (!out.empty()) out += ',';
        out += s;
    }
    return out;
}

std::string LibrarySettings::DefaultLibraryFolderPath() {
    std::filesystem::path base;
    if (FolderResult docs = UserFolders::DocumentsFolder()) {
        base = *docs;
    } else if (FolderResult tmp = UserFolders::PrivateTempFolder()) {
        base = *tmp;
    } else {
        base = "/tmp";
    }
    return (base / std::string(UserFolders::ApplicationFolderName) / std::string(UserFolders::LibraryFolderName))
        .string();
}

std::string MemoryLibrarySettings::LibraryFolderPath() const {
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        // Only the copy is made under the lock; resolving the default and creating directories
        // touch the disk and run after it is released.
        folder = std::string(TrimWhite(folder_));
    }
    if (folder.empty()) folder = DefaultLibraryFolderPath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void MemoryLibrarySettings::SetLibraryFolderPath(std::string_view value) {
    std::string v(TrimWhite(value));
    if (v.empty()) v = DefaultLibraryFolderPath();
    std::lock_guard lock(mutex_);
    folder_ = std::move(v);
}

SettingsTextSet MemoryLibrarySettings::EnabledStampPatterns() const {
    std::lock_guard lock(mutex_);
    return ParseSettingsTextSet(stamps_);
}
void MemoryLibrarySettings::SetEnabledStampPatterns(const SettingsTextSet& names) {
    std::lock_guard lock(mutex_);
    stamps_ = JoinSettingsTextSet(names);
}
SettingsTextSet MemoryLibrarySettings::EnabledRollerPatterns() const {
    std::lock_guard lock(mutex_);
    return ParseSettingsTextSet(rollers_);
}
void MemoryLibrarySettings::SetEnabledRollerPatterns(const SettingsTextSet& names) {
    std::lock_guard lock(mutex_);
    rollers_ = JoinSettingsTextSet(names);
}

// Kept exactly as given; LibraryFolderPath trims it and puts the default in place of a blank value
// when it reads.
void MemoryLibrarySettings::SetStoredLibraryFolder(std::string value) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(value);
}
std::string MemoryLibrarySettings::StoredStampPatterns() const {
    std::lock_guard lock(mutex_);
    return stamps_;
}
void MemoryLibrarySettings::SetStoredStampPatterns(std::string value) {
    std::lock_guard lock(mutex_);
    stamps_ = std::move(value);
}
std::string MemoryLibrarySettings::StoredRollerPatterns() const {
    std::lock_guard lock(mutex_);
    return rollers_;
}

}  // namespace Kelmora::Services
