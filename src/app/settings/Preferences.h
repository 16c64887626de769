#pragma once
// The preference store: typed values (text, number, flag) under keys. The program keeps one
// JSON file of them in its configuration folder; tests use the memory store. Safe to use from
// any thread (the window's geometry is saved from the window's own thread).
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Kelmora::Services {

class Preferences {
public:
    using Value = std::variant<std::string, double, bool>;
    virtual ~Preferences() = default;

    // The stored value of that type, or def when the key is missing or holds another type.
    std::string GetString(std::string_view key, std::string_view def) const;
    double GetDouble(std::string_view key, double def) const;
    bool GetBool(std::string_view key, bool def) const;
    bool Contains(std::string_view key) const;

    // Stores the value; false when the store could not keep it (the value is then not stored).
    bool SetString(std::string_view key, std::string_view value) { return Set(key, Value(std::string(value))); }
    bool SetDouble(std::string_view key, double value) { return Set(key, Value(value)); }
    bool SetBool(std::string_view key, bool value) { return Set(key, Value(value)); }
    void Remove(std::string_view key);

protected:
    virtual bool Set(std::string_view key, Value value);
    // Called with the lock held after a change; false when the change could not be kept.
    virtual bool Persist(const std::map<std::string, Value, std::less<>>&) { return true; }

    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
};

// In memory only; a test can make it fail like a broken store.
class MemoryPreferences final : public Preferences {
public:
    void FailWrites(bool fail) { failWrites_ = fail; }

protected:
    bool Persist(const std::map<std::string, Value, std::less<>>&) override { return !failWrites_; }

private:
    bool failWrites_ = false;
};

// Kept in one JSON object file, rewritten atomically on each change. A file that cannot be read
// (too large, not JSON, too deep) is left as it is until the first change, and LoadError says why.
class FilePreferences final : public Preferences {
public:
    explicit FilePreferences(std::filesystem::path file);
    // <config>/Kelmora/preferences.json, or the private temporary folder.
    static std::filesystem::path DefaultPath();
    const std::filesystem::path& Path() const { return file_; }
    const std::string& LoadError() const { return loadError_; }

protected:
    bool Persist(const std::map<std::string, Value, std::less<>>& values) override;

private:
    std::filesystem::path file_;
    std::string loadError_;
};

}  // namespace Kelmora::Services
